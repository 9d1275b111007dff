// The commands of kelvora-cli. Each takes its own arguments (the common
// session options already removed) and returns the process exit code.
#pragma once

#include <string>
#include <vector>

#include "cli/Session.h"

namespace kv::cli {

int RunList(std::vector<std::string> args, const SessionOptions& sessionOptions);

}  // namespace kv::cli
