// Trimming text that comes from drives, the system and files: the one
// definition of what surrounds a value (bytes up to and including space).
#pragma once

#include <string>
#include <string_view>

namespace kv::platform {

// text without spaces, tabs, line ends and other control bytes at either end.
std::string Trim(std::string_view text);

// text without them at its end: the padding of fixed-width fields.
std::string TrimEnd(std::string_view text);

}  // namespace kv::platform
