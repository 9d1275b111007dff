/*
 * Turns Ctrl+C into a process-wide flag: the handler does nothing but set an atomic, and a running
 * command polls it through its InterruptCatcher.
 */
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
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {
std::atomic<bool> gInterrupted{false};
}
extern "C" void KvCliNoteInterrupt(int) { gInterrupted = true; }

namespace kv::cli {

bool StdoutIsTerminal() { return KV_ISATTY(KV_FILENO(stdout)) != 0; }

// The flag outlives each catcher, so it is cleared here; otherwise an earlier Ctrl+C would stop
// the next command's loop.
InterruptCatcher::InterruptCatcher() : fPrevious(std::signal(SIGINT, KvCliNoteInterrupt)) { gInterrupted = false; }

InterruptCatcher::~InterruptCatcher() { std::signal(SIGINT, fPrevious); }

bool InterruptCatcher::Interrupted() const { return gInterrupted.load(); }

}  // namespace kv::cli
