#include "cli/DiskArgument.h"

#include <iostream>

namespace kv::cli {

FoundDisk StartAndFind(Session& session, const SessionOptions& options, const std::string& command,
                       const std::string& dev) {
    FoundDisk found;
    if (!session.Start(options)) {
        std::cerr << "kelvora-cli: " << session.error << "\n";
        return found;
    }
    for (int i = 0; i < DiskList.Count(); ++i) {
        if (DiskList.GetItem(i)->DevID() != dev) continue;
        found.disk = DiskList.GetItem(i);
        found.how = &session.enumerated[static_cast<size_t>(i)];
        found.index = i;
        return found;
    }
    std::cerr << command << ": no disk " << dev << " (see 'kelvora-cli list')\n";
    return found;
}

bool ParseDeviceAndFlag(const std::vector<std::string>& args, const std::string& command, const std::string& flag,
                        std::string& dev, bool& flagGiven) {
    flagGiven = false;
    for (const auto& a : args) {
        if (a == flag) {
            flagGiven = true;
        } else if (dev.empty() && a.rfind("--", 0) != 0) {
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
