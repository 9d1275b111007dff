// The flash chip table "flash.ini": one section per flash identifier (ten
// upper-case hexadecimal digits) with the keys Vendor, Type and Chips.
#pragma once

#include <string>

namespace kv::reports {

inline constexpr const char* kFlashTableFile = "flash.ini";

struct TFlashRec {
    std::string fID;
    std::string fVendor;
    std::string fType;
    std::string fChips;
};

// The record of the section named exactly id (letter case included); an empty
// record when no section matches. A missing key reads "Unknown".
TFlashRec LookupFlashChip(const std::string& tablePath, const std::string& id);

}  // namespace kv::reports
