// Display names of SMART attribute identifiers, by drive kind, model vendor and
// SSD controller.
#pragma once

#include <cstdint>
#include <string>

namespace kv::reports {

inline constexpr const char* kUnknownAttribute = "Unknown Attribute";

std::string AttributeName(uint8_t id, const std::string& modelVendor, const std::string& ssdController, bool isSSD);

}  // namespace kv::reports
