// Words for the result of a disk operation: the true reason the disk recorded
// with it (a system error, no transport, the drive's refusal, SCSI sense).
#pragma once

#include <cstdint>
#include <string>

#include "disk/IDisk.h"

namespace kv::cli {

// "Operation not permitted (system error 1) (code 0x1)".
std::string ResultText(const IDisk& disk, uint32_t result);

}  // namespace kv::cli
