/*
 * Turns the provider's list of disks into disk objects. For each disk, the controller kind comes
 * from its ancestors' identifiers, the bus code may be replaced from the settings, and the two
 * together with the hardware identifiers pick the engine and sub-kind. The engine's registered
 * creator then builds the object, which goes into the global DiskList. Engines must therefore be
 * registered before EnumerateDisks runs.
 */
#include "disk/Enumeration.h"

#include <array>
#include <utility>

#include "disk/DiskRegistry.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Patterns are searched as substrings, so an identifier with more digits still matches:
// "PCI\CC_010601" counts as SATA.
constexpr std::array<std::pair<const char*, TControllerType>, 12> kClassPatterns{{
    {"PCI\\CC_0100", ctSCSI},
    {"PCI\\CC_0107", ctSAS},
    {"PCI\\CC_0104", ctRAID},
    {"PCI\\CC_0C04", ctFiber},
    {"PCI\\CC_0106", ctSATA},
    {"PCI\\CC_0101", ctPATA},
    {"PCI\\CC_0105", ctPATA},
    {"PCI\\CC_0108", ctNVMe},
    {"PCI\\CC_0C00", ctFireWire},
    {"PCI\\CC_0C03", ctUSB},
    {"PCI\\CC_0C02", ctUSB},
    {"PCI\\CC_0C0A", ctThunderBolt},
}};

}  // namespace

TControllerType DetectControllerKind(const AncestorIds& ancestors) {
    for (size_t level = 0; level < 3 && level < ancestors.size(); ++level) {
        // An unreadable level ends the search even if a farther ancestor would match, so a kind is
        // not taken from past a gap.
        if (!ancestors[level]) return ctUnknown;
        for (const auto& raw : *ancestors[level]) {
            const std::string id = platform::Trim(raw);
            // A blank entry ends this ancestor's list only; the search goes on with the next
            // ancestor.
            if (id.empty()) break;
            for (const auto& [pattern, kind] : kClassPatterns)
                if (id.find(pattern) != std::string::npos) return kind;
        }
    }
    return ctUnknown;
}

EngineChoice ChooseEngine(const std::string& busCode, const std::vector<std::string>& hardwareIds,
                          TControllerType controller) {
    EngineChoice c;
    c.controller = controller;
    if (busCode == "USB") {
        c.engineCode = engine::Usb;
        // Fills in only an undetected kind; a detected one, such as ctThunderBolt, is kept.
        if (controller == ctUnknown) c.controller = ctUSB;
    } else if (busCode == "IDE") {
        c.engineCode = engine::Ata;
    } else if (busCode == "NVM" || (busCode == "SCS" && controller == ctNVMe)) {
        // Windows' own NVMe driver lists its disks on the SCSI bus; the controller's class tells them.
        c.engineCode = engine::Nvme;
    } else if (busCode == "SCS") {
        c.engineCode = engine::Scsi;
        // The marker outranks the controller kind: a "DiskATA" disk behind a SAS controller gets
        // sub-kind 1, not 2.
        bool ataMarker = false;
        for (const auto& id : hardwareIds)
            if (id.find("DiskATA") != std::string::npos) ataMarker = true;
        if (ataMarker)
            c.subKind = 1;
        else if (controller == ctSCSI || controller == ctSAS || controller == ctFiber || controller == ctRAID)
            c.subKind = 2;
        else
            c.subKind = 3;
    } else if (busCode == "SBP") {
        c.engineCode = engine::FireWire;
        if (controller == ctUnknown) c.controller = ctFireWire;
    } else {
        c.engineCode = engine::Generic;
    }
    return c;
}

std::string ApplyBusOverride(const platform::IniFile& settings, const std::string& path, const std::string& busCode) {
    for (const auto& section : settings.SectionNames()) {
        const std::string id = settings.ReadString(section, settings::kDeviceID, settings::kNone);
        if (id == settings::kNone || id != path) continue;
        const std::string type = settings.ReadString(section, settings::kType, settings::kNone);
        // The first matching section ends the search even without a type, so a later section for
        // the same path has no effect.
        return type == settings::kNone ? busCode : type;
    }
    return busCode;
}

std::vector<EnumeratedDisk> EnumerateDisks(platform::IDeviceProvider& provider, const platform::IniFile& settings,
                                           const platform::ListOptions& options, const std::string& onlyPath) {
    std::vector<EnumeratedDisk> decided;
    ShowStartupDetail("Loading Parameters");
    // Set ahead of the loop, so the value is in place before any disk object is created.
    UseDFP = settings::MainSection::Read(settings).UseDFPOn();

    ShowStartupDetail("Reading Drives List");
    const auto disks = provider.listDisks(options);
    int index = 0;
    for (const auto& d : disks) {
        const std::string name = d.displayName.empty() ? "Unknown" : d.displayName;
        ShowStartupDetail("Drive: " + name);
        const TControllerType controller = DetectControllerKind(d.ancestorCompatibleIds);
        // The override comes before the engine choice, so a type of "USB" moves the disk to the
        // USB engine, while the detected controller kind stays as it was.
        const std::string bus = ApplyBusOverride(settings, d.path, d.busCode);
        const EngineChoice choice = ChooseEngine(bus, d.hardwareIds, controller);
        const bool wanted = onlyPath.empty() || d.path == onlyPath;
        // A disk that is not wanted, or whose engine is not registered, is left out of both lists,
        // which keeps them in step. Nothing here clears DiskList, so equal indices need it to be
        // empty at the start.
        if (const auto* record = wanted ? EngineRegistry.Find(choice.engineCode) : nullptr) {
            DiskList.Add(record->DiskObjectCreator(d.path, name, choice.subKind, choice.controller));
            decided.push_back({bus, choice});
        }
        // Counts skipped disks too, so the status can show more than DiskList holds.
        ++index;
        ShowStartupStatus("Drives Detected: " + std::to_string(index));
    }
    return decided;
}

}  // namespace kv
