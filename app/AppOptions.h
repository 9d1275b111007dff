// What the program is started with: the simulated drive set (--sim FILE or the
// KELVORA_SIM variable), which is not a command line of its own, and the
// arguments the command-line mode works on.
#pragma once

#include <string>
#include <vector>

namespace kv::app {

inline constexpr const char* kSimEnvironment = "KELVORA_SIM";

struct TAppOptions {
    std::string simFile;            // empty: the machine's own disks
    std::string programDir;         // empty: the folder of the program file
    std::vector<std::string> args;  // arguments for the command-line mode
    // The command-line mode's messages also open message boxes. Off where no one
    // could answer a box (no screen); the terminal gets every message either way.
    bool commandLineBoxes = true;
};

// argv[0] is the program; "--sim FILE" is taken out, everything else stays in args.
TAppOptions ParseAppOptions(int argc, const char* const* argv);

}  // namespace kv::app
