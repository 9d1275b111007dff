// Whether standard output is a terminal: live redraws only make sense there.
#pragma once

namespace kv::cli {

bool StdoutIsTerminal();

}  // namespace kv::cli
