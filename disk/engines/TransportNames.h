// How a disk is reached, in words and as a fact, for the DiskType codes
// identification gives.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// "USB bridge, JMicron-style (0xDF)"; "unknown" for a code no engine gives.
std::string DiskTypeTransportText(uint32_t diskType);
// The same for a disk of the given engine: a USB or FireWire disk still at the
// creation code 0x101 has a bridge that answered nothing, and is said so.
std::string DiskTransportText(uint32_t diskType, uint32_t engineCode);
// The disk reaches an ATA drive: its code names an ATA transport, and it is not
// a USB or FireWire disk whose bridge found none (still at the creation code).
bool ReachesAtaDrive(uint32_t diskType, uint32_t engineCode);

}  // namespace kv
