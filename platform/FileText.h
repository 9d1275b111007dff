// A whole file from outside (settings, drive descriptions, captured drives) as
// bytes. A path naming a folder, or a file that fails while being read, gives
// nothing: the stream would otherwise throw out of the reading.
#pragma once

#include <optional>
#include <string>

namespace kv::platform {

std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace kv::platform
