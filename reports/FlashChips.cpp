#include "reports/FlashChips.h"

#include "platform/IniFile.h"

namespace kv::reports {

TFlashRec LookupFlashChip(const std::string& tablePath, const std::string& id) {
    const platform::IniFile table(tablePath);
    TFlashRec rec;
    // The INI reader compares section names without letter case; identifiers do not.
    for (const std::string& section : table.SectionNames()) {
        if (section != id) continue;
        rec.fID = id;
        rec.fVendor = table.ReadString(section, "Vendor", "Unknown");
        rec.fType = table.ReadString(section, "Type", "Unknown");
        rec.fChips = table.ReadString(section, "Chips", "Unknown");
        break;
    }
    return rec;
}

}  // namespace kv::reports
