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
        return found;
    }
    std::cerr << command << ": no disk " << dev << " (see 'kelvora-cli list')\n";
    return found;
}

}  // namespace kv::cli
