/*
 * Reduces a typed disk result to the one number callers compare, and turns it into words for
 * messages. The number loses detail, so ResultReason switches on the kind instead.
 */
#include "disk/DiskResult.h"

#include <cstdio>

#include "disk/DiskTypes.h"
#include "platform/Device.h"

namespace kv {

uint32_t TDiskResult::Code() const {
    switch (kind) {
        case TResultKind::Ok: return kResultOk;
        case TResultKind::PlatformError: return code;
        case TResultKind::NotCarried:
        case TResultKind::DriveRefused:
        // All three kinds come out as 1, which a PlatformError with code 1 also returns.
        case TResultKind::NoData: return kResultNotCarried;
        case TResultKind::ScsiSense: return code;
        // A stored system error is dropped here; ResultReason still shows it.
        case TResultKind::ScsiNoSense: return kResultScsiTimeout;
    }
    return kResultNotCarried;
}

TDiskResult TDiskResult::Platform(uint32_t error) {
    // Zero becomes the default Ok result, so a PlatformError built here never carries code 0.
    return error == 0 ? TDiskResult{} : TDiskResult{TResultKind::PlatformError, error};
}

std::string ResultReason(const TDiskResult& result) {
    char text[128];
    switch (result.kind) {
        case TResultKind::Ok: return "done";
        case TResultKind::PlatformError:
            std::snprintf(text, sizeof text, " (system error %u)", result.code);
            return platform::ErrorText(result.code) + text;
        case TResultKind::NotCarried: return "this disk has no transport that carries the command";
        case TResultKind::DriveRefused: return "the drive reported failure";
        case TResultKind::NoData: return "the drive answered without data";
        case TResultKind::ScsiSense: return SenseText(result.code);
        case TResultKind::ScsiNoSense:
            if (result.code == 0) return "the command timed out or failed without sense data";
            std::snprintf(text, sizeof text, " (system error %u)", result.code);
            return "the system did not pass the command on: " + platform::ErrorText(result.code) + text;
    }
    return "unknown result";
}

std::string SenseText(uint32_t packed) {
    char text[64];
    // The packed value 0x052400 prints key 0x5 and additional sense 0x24/0x00.
    std::snprintf(text, sizeof text, "SCSI sense key 0x%X, additional sense 0x%02X/0x%02X", packed >> 16,
                  (packed >> 8) & 0xFF, packed & 0xFF);
    return text;
}

}  // namespace kv
