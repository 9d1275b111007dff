// SCSI status and sense data: what a target says about a command that did not
// simply succeed. Every reader of sense bytes goes through DecodeSense, so
// the formats and their bounds are known in one place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::platform {

// Status bytes of a SCSI reply.
inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kCheckCondition = 0x02;
inline constexpr uint8_t kConditionMet = 0x04;

// Sense keys that callers judge a reply by.
inline constexpr uint8_t kSenseNoSense = 0x00;
inline constexpr uint8_t kSenseRecoveredError = 0x01;
inline constexpr uint8_t kSenseIllegalRequest = 0x05;
inline constexpr uint8_t kSenseUnitAttention = 0x06;

enum class SenseFormat : uint8_t {
    None,        // nothing returned: no bytes, or a first byte of zero
    Fixed,       // response code 70h (current) or 71h (deferred)
    Descriptor,  // 72h (current) or 73h (deferred); libata and newer targets answer in it
    Unknown,     // a response code of no known format: no field is read
};

// What the command was: the fixed format carries the registers of an ATA
// PASS-THROUGH in its information fields, which otherwise hold an address.
enum class SenseOf : uint8_t { Command, AtaPassThrough };

struct DecodedSense {
    SenseFormat format = SenseFormat::None;
    bool deferred = false;
    uint8_t key = 0;                      // 0-15
    uint8_t asc = 0;                      // additional sense code
    uint8_t ascq = 0;                     // its qualifier
    std::optional<uint64_t> information;  // where the target marks it valid
    // Registers the drive returned, in the order of a task file: error,
    // sector count, LBA low, mid, high, device, status, 0.
    std::optional<std::array<uint8_t, 8>> ataRegisters;

    bool operator==(const DecodedSense&) const = default;
    bool Returned() const { return format != SenseFormat::None; }
    // Fixed or descriptor format: sense a target sent.
    bool Known() const { return format == SenseFormat::Fixed || format == SenseFormat::Descriptor; }
    // key << 16 | ASC << 8 | ASCQ.
    uint32_t Packed() const { return uint32_t(key) << 16 | uint32_t(asc) << 8 | ascq; }
};

// Reads sense bytes as received (the caller's zeroed buffer). No byte past
// the buffer, or past the length the sense gives itself, is read: a field
// that lies beyond either stays zero or absent.
DecodedSense DecodeSense(std::span<const uint8_t> sense, SenseOf of = SenseOf::Command);

// A CHECK CONDITION status, or sense in a known format without one (some
// platforms give the sense but no status byte).
bool IsCheckCondition(uint8_t status, const DecodedSense& sense);

}  // namespace kv::platform
