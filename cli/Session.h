// What every command of kelvora-cli starts with: the core (drive source,
// engines, disk list) set up from the common options, with every disk or only
// the one a command names.
#pragma once

#include <string>
#include <vector>

#include "disk/DiskCore.h"

namespace kv::cli {

struct SessionOptions {
    std::string simFile;       // empty: the machine's own disks
    std::string settingsFile;  // empty: res/main.ini beside the program
    bool includeLoop = false;
    bool verbose = false;  // start-up statuses on standard error
};

struct Session {
    TDiskCore core;
    std::string error;  // set when the drive source could not be used

    // Every disk created and identified. False (with error set) when the sim file is unusable.
    bool Start(const SessionOptions& options);
    // Only the disk at path created and identified; DiskList then holds it
    // alone. False with error set when the sim file is unusable; true with an
    // empty DiskList when no disk has that path.
    bool StartOne(const SessionOptions& options, const std::string& path);

private:
    bool StartCore(const SessionOptions& options);
};

// Removes the common options (--sim FILE, --settings FILE, --loop, --verbose) from args.
SessionOptions TakeSessionOptions(std::vector<std::string>& args);

}  // namespace kv::cli
