// Words for the result of a disk operation: the platform's text for its own
// error codes, and what the disk layer's own codes mean.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

std::string ResultText(uint32_t result);

}  // namespace kv
