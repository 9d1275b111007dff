// What every command of kelvora-cli starts with: the drive source (the
// machine or a simulated set), the settings file, the engines and the disk list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/DiskRegistry.h"
#include "disk/Enumeration.h"

namespace kv::cli {

struct SessionOptions {
    std::string simFile;       // empty: the machine's own disks
    std::string settingsFile;  // empty: res/main.ini beside the program
    bool includeLoop = false;
    bool verbose = false;      // start-up statuses on standard error
};

struct Session {
    std::vector<EnumeratedDisk> enumerated;  // parallel to DiskList
    std::string error;                       // set when the drive source could not be used

    // Starts the disk layer; returns false (with error set) when the sim file is unusable.
    bool Start(const SessionOptions& options);
};

// Removes the common options (--sim FILE, --settings FILE, --loop, --verbose) from args.
SessionOptions TakeSessionOptions(std::vector<std::string>& args);

}  // namespace kv::cli
