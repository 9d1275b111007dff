// The commands of kelvora-cli. Each takes its own arguments (the common
// session options already removed) and returns the process exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Session.h"

namespace kv::cli {

int RunList(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunScan(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunIdentify(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunSmart(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunFeatures(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunSelfTest(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunDefects(std::vector<std::string> args, const SessionOptions& sessionOptions);
int RunTemp(std::vector<std::string> args, const SessionOptions& sessionOptions);

}  // namespace kv::cli
