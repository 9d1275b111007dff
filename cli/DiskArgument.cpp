/*
 * Turns the device named on a command line into an open disk, or into a printed reason and an
 * empty result. ParseDeviceAndFlag checks the arguments first; StartAndFind then starts the
 * session and tests the disk.
 */
#include "cli/DiskArgument.h"

#include <iostream>

#include "platform/Device.h"
#include "platform/Process.h"

namespace kv::cli {

FoundDisk StartAndFind(Session& session, const SessionOptions& options, const std::string& command,
                       const std::string& dev) {
    FoundDisk found;
    if (!session.StartOne(options, dev)) {
        std::cerr << "kelvora-cli: " << session.error << "\n";
        return found;
    }
    if (DiskList.Count() != 1) {
        std::cerr << command << ": no disk " << dev << " (see 'kelvora-cli list')\n";
        return found;
    }
    const DiskRef& disk = DiskList.GetItem(0);
    if (!disk->DevHandle()->isOpen()) {
        std::cerr << command << ": cannot open " << dev << ": " << platform::ErrorText(disk->DevHandle()->openError())
                  << (platform::RunsAsAdministrator() ? "" : " (run as root to reach the drives)") << "\n";
        return found;
    }
    // Filled in only after every check has passed, so callers need to test just the disk. The
    // second field points into the session's enumeration, so the session must outlive the result.
    found.disk = disk;
    found.how = &session.core.Enumerated()[0];
    found.index = 0;
    return found;
}

bool ParseDeviceAndFlag(const std::vector<std::string>& args, const std::string& command, const std::string& flag,
                        std::string& dev, bool& flagGiven) {
    flagGiven = false;
    for (const auto& a : args) {
        if (a == flag) {
            flagGiven = true;
        } else if (dev.empty() && a.rfind("--", 0) != 0) {
            // The first argument without leading dashes is the device; a second one falls through
            // to the error.
            dev = a;
        } else {
            std::cerr << command << ": unexpected argument " << a << "\n";
            return false;
        }
    }
    if (dev.empty()) {
        std::cerr << command << ": name a device (see 'kelvora-cli list')\n";
        return false;
    }
    return true;
}

}  // namespace kv::cli
