#include "cli/ResultText.h"

#include <cstdio>

namespace kv::cli {

std::string ResultText(const IDisk& disk, uint32_t result) {
    char code[24];
    std::snprintf(code, sizeof code, " (code 0x%X)", result);
    const TDiskResult last = disk.LastResult();
    // Every operation records its result; a code that is not the last one has no known reason.
    if (last.Code() != result) return std::string("the operation failed") + code;
    return ResultReason(last) + code;
}

}  // namespace kv::cli
