// The start of every command that works on one disk: start the disk layer and
// find the disk named on the command line.
#pragma once

#include <string>
#include <vector>

#include "cli/Session.h"

namespace kv::cli {

struct FoundDisk {
    DiskRef disk;                         // null when the disk could not be found
    const EnumeratedDisk* how = nullptr;  // what enumeration decided for it
    int index = -1;                       // its place in DiskList (the drive number of the task queues)
};

// Starts the session with only the named disk created. Prints the reason to
// standard error (prefixed with the command's name) and gives no disk when the
// session cannot start, no disk has that device path or the device cannot be
// opened (with the system's reason).
FoundDisk StartAndFind(Session& session, const SessionOptions& options, const std::string& command,
                       const std::string& dev);

// Arguments of the form DEV [FLAG]. Prints the reason and returns false when
// they are not of that form.
bool ParseDeviceAndFlag(const std::vector<std::string>& args, const std::string& command, const std::string& flag,
                        std::string& dev, bool& flagGiven);

}  // namespace kv::cli
