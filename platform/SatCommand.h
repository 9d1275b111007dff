// ATA PASS-THROUGH (12) and (16): an ATA task file wrapped in a SCSI command
// block for a SCSI layer that translates ATA (SAT). Built here for every layer
// that sends one; the simulated SCSI layer unwraps them with the same offsets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kv::platform::sat {

inline constexpr uint8_t kOpcode12 = 0xA1;
inline constexpr uint8_t kOpcode16 = 0x85;

// Byte 1 carries the protocol in bits 1-4.
enum class Protocol : uint8_t { NonData = 3, PioDataIn = 4 };

// Byte 2.
inline constexpr uint8_t kCkCond = 0x20;             // return the registers as sense even on success
inline constexpr uint8_t kFromDevice = 0x08;         // T_DIR: data flows to the host
inline constexpr uint8_t kLengthInBlocks = 0x04;     // BYT_BLOK: the length counts blocks, not bytes
inline constexpr uint8_t kLengthInCount = 0x02;      // T_LENGTH: the length is the sector count register
inline constexpr uint8_t kLengthInTransport = 0x03;  // T_LENGTH: the transport gives the length

// Where each block carries features, sector count, LBA low, mid, high, device
// and command (the low bytes of the 16-byte form).
inline constexpr std::array<uint8_t, 7> kRegisterOffsets12{3, 4, 5, 6, 7, 8, 9};
inline constexpr std::array<uint8_t, 7> kRegisterOffsets16{4, 6, 8, 10, 12, 13, 14};

// registers: a task file in the order above (the eighth byte is not sent).
std::vector<uint8_t> Cdb12(std::span<const uint8_t, 8> registers, Protocol protocol, uint8_t flags);
std::vector<uint8_t> Cdb16(std::span<const uint8_t, 8> registers, Protocol protocol, uint8_t flags);

}  // namespace kv::platform::sat
