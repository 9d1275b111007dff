// The controller family a solid-state drive's set of SMART attribute
// identifiers betrays ("UNKNOWN" when no signature fits).
#pragma once

#include <cstdint>
#include <string>

namespace kv::reports {

std::string DetectSsdController(const uint8_t* smartData);

}  // namespace kv::reports
