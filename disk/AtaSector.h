// The data sector of ATA's identity, SMART and log commands: 512 bytes,
// whatever the sector size of the medium.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::ata {

inline constexpr size_t kSectorBytes = 512;
using Sector = std::array<uint8_t, kSectorBytes>;

}  // namespace kv::ata
