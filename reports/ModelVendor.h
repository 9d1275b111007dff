// The maker a drive's model string names ("DEFAULT", "HITACHI", ...; solid-state
// drives with " SSD" appended unless a solid-state maker rule replaces it).
#pragma once

#include <string>

namespace kv::reports {

std::string DetectModelVendor(const std::string& model, bool isSSD);

}  // namespace kv::reports
