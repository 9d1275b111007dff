// How a disk is reached, in words, for the DiskType codes identification gives.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// "USB bridge, JMicron-style (0xDF)"; "unknown" for a code no engine gives.
std::string DiskTypeTransportText(uint32_t diskType);

}  // namespace kv
