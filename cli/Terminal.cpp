#include "cli/Terminal.h"

#ifdef _WIN32
#include <io.h>
#define KV_ISATTY _isatty
#define KV_FILENO _fileno
#else
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_FILENO fileno
#endif
#include <cstdio>

namespace kv::cli {

bool StdoutIsTerminal() { return KV_ISATTY(KV_FILENO(stdout)) != 0; }

}  // namespace kv::cli
