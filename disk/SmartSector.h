// The SMART data and threshold sectors as the drive returns them: thirty
// twelve-byte attribute records from byte 2, the self-test execution status at
// byte 363. The one decoder of these bytes for reports, self-tests, the
// temperature monitor and the terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "disk/AtaSector.h"

namespace kv::smart {

using ata::kSectorBytes;
inline constexpr size_t kRecordCount = 30;
inline constexpr size_t kRecordBytes = 12;
inline constexpr size_t kFirstRecord = 2;
inline constexpr size_t kSelfTestStatusOffset = 363;

using ata::Sector;

// One attribute record; bytes is the whole record (b[0] .. b[11]).
struct Attribute {
    const uint8_t* bytes = nullptr;
    uint8_t Id() const { return bytes[0]; }
    uint16_t Flags() const { return uint16_t(bytes[1] | bytes[2] << 8); }
    uint8_t Value() const { return bytes[3]; }
    uint8_t Worst() const { return bytes[4]; }
    uint8_t RawByte(int n) const { return bytes[5 + n]; }  // n = 0..5, least significant first
    uint8_t VendorByte() const { return bytes[11]; }
    // The six raw bytes as one number.
    uint64_t Raw48() const;
    // The raw bytes b[high] .. b[low] of the record as one number, b[high] most significant.
    uint64_t RecordBytes(int high, int low) const;
};

// Record i (0..29) of a data sector; identifier 0 ends the list.
Attribute RecordAt(const uint8_t* sector, size_t i);

// Number of records before the first one whose identifier is 0.
size_t AttributeCount(const uint8_t* sector);

// Threshold byte of record i of a threshold sector (paired by index, not by identifier).
uint8_t ThresholdAt(const uint8_t* thresholds, size_t i);

// The record with this identifier among the listed ones, or an Attribute with bytes == nullptr.
Attribute FindAttribute(const uint8_t* sector, uint8_t id);

// Byte 363: status code in the upper four bits, remaining work in tenths in the lower four.
struct SelfTestExecution {
    uint8_t status = 0;           // 0x0 .. 0xF
    uint8_t remainingTenths = 0;  // 0 .. 15
};
SelfTestExecution SelfTestExecutionOf(const uint8_t* sector);

}  // namespace kv::smart
