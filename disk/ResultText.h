// Words for the result of a disk operation: the platform's text for its own
// error codes, and what the disk layer's own codes mean.
#pragma once

#include <cstdint>
#include <string>

#include "disk/IDisk.h"

namespace kv {

// The code alone, where no disk is at hand.
std::string ResultText(uint32_t result);

// "Operation not permitted (system error 1) (code 0x1)": the disk's recorded
// reason for its last result, which tells code 1 and EPERM apart.
std::string ResultText(const IDisk& disk, uint32_t result);

}  // namespace kv
