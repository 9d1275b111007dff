// Plain SCSI commands shared by the engines (no ATA wrapping), and the
// conversion of their outcome into a disk-operation result.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/DiskResult.h"
#include "platform/Device.h"

namespace kv::scsi {

enum class Outcome : uint8_t { Success, CheckCondition, TimedOut, Failed };

struct CommandResult {
    Outcome outcome = Outcome::Failed;
    uint32_t platformError = 0;
    uint8_t sense[32] = {};
};

inline constexpr uint8_t kPlainSenseLength = 24;

// Sends one command block with the plain framing (24 sense bytes). A check
// condition is sense data in fixed or descriptor format, or a CHECK CONDITION
// status without sense; the platform's time-out error is TimedOut.
CommandResult Send(platform::IDevice& dev, const std::vector<uint8_t>& cdb, platform::DataDirection dir, uint8_t* data,
                   uint32_t dataLength, uint32_t timeoutSeconds);

// Result convention: 0 success, 0xFFFFFFFF time-out or no usable sense,
// otherwise sense key << 16 | additional sense code << 8 | qualifier of the
// fixed or descriptor format sense.
uint32_t PackResult(const CommandResult& r);
// The same result with its kind: a failed pass-through call keeps the
// platform's error (its code is still 0xFFFFFFFF), sense keeps its fields.
TDiskResult TypedResult(const CommandResult& r);

// Command blocks.
std::vector<uint8_t> InquiryCdb(uint8_t allocationLength);  // 96 or 38 bytes
std::vector<uint8_t> ReadCapacity10Cdb();
std::vector<uint8_t> StartStopUnitCdb(bool start);

bool Inquiry(platform::IDevice& dev, uint8_t* buffer, uint8_t length);
// Last logical block address and block length.
bool ReadCapacity10(platform::IDevice& dev, uint32_t& lastLba, uint32_t& blockLength);
TDiskResult StartStopUnit(platform::IDevice& dev, bool start);

}  // namespace kv::scsi
