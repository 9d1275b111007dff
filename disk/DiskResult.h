// What the result of a disk operation means. The codes at the disk object's
// boundary are few and overlap: 1 is "the disk has no way to send this" and
// "the drive reported failure", and on Linux it is also EPERM. Inside, a
// result travels with its kind, so a user is told the true reason.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

enum class TResultKind : uint8_t {
    Ok,
    PlatformError,  // a system call failed; code is the platform's error code
    NotCarried,     // this disk has no transport that carries the command
    DriveRefused,   // the command reached the drive (or bridge), which reported failure
    NoData,         // the drive (or bridge) answered without the data asked for
    ScsiSense,      // CHECK CONDITION with sense data; code is key << 16 | ASC << 8 | ASCQ
    ScsiNoSense,    // time-out, or failure without usable sense data; code: the platform's error when
                    // the pass-through call itself failed, else 0
};

struct TDiskResult {
    TResultKind kind = TResultKind::Ok;
    uint32_t code = 0;  // the platform's error code or the packed sense, for the kinds that carry one

    // The result code the disk object's operations return.
    uint32_t Code() const;
    // Lets a result stand where a result code is expected (comparisons, returns).
    operator uint32_t() const { return Code(); }
    bool ok() const { return kind == TResultKind::Ok; }

    // 0 is success; anything else the platform's error.
    static TDiskResult Platform(uint32_t error);
    static TDiskResult Of(TResultKind kind, uint32_t code = 0) { return {kind, code}; }
};

// Words for a result, for messages: "Operation not permitted (system error 1)".
std::string ResultReason(const TDiskResult& result);
// Words for packed sense (key << 16 | ASC << 8 | ASCQ).
std::string SenseText(uint32_t packed);

}  // namespace kv
