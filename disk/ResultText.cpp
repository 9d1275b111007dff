#include "disk/ResultText.h"

#include <cstdio>

#include "disk/DiskResult.h"
#include "disk/DiskTypes.h"
#include "platform/Device.h"

namespace kv {

std::string ResultText(uint32_t result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", result);
    if (result == kResultNotCarried)
        return "the disk's transport cannot carry this command, or the drive reported failure (code 1)";
    if (result == kResultScsiTimeout) return "the command timed out or failed without sense data (code 0xFFFFFFFF)";
    // Packed sense: key << 16 | additional sense code << 8 | qualifier.
    if (result >= 0x10000 && result <= 0xFFFFF) return SenseText(result) + " (code " + code + ")";
    return platform::ErrorText(result) + " (code " + code + ")";
}

std::string ResultText(const IDisk& disk, uint32_t result) {
    char code[24];
    std::snprintf(code, sizeof code, " (code 0x%X)", result);
    const TDiskResult last = disk.LastResult();
    // Every operation records its result; a code that is not the last one has no known reason.
    if (last.Code() != result) return std::string("the operation failed") + code;
    return ResultReason(last) + code;
}

}  // namespace kv
