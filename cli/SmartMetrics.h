// smart --all --prometheus FILE: every drive's health in one metrics file for
// node_exporter's textfile collector.
#pragma once

#include <string>

#include "cli/Session.h"

namespace kv::cli {

// Reads every drive it can and writes FILE atomically. Exit 0 when the file
// was written (drives that could not be read are in it as such), 1 when not.
int WriteSmartMetrics(const SessionOptions& sessionOptions, const std::string& file);

}  // namespace kv::cli
