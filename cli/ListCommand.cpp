/*
 * Prints a row for each disk that the started session put into DiskList, as JSON or as a table,
 * and sends notes and errors to standard error. Both forms are printed from the same JSON array,
 * built once. A disk that could not be opened still gets its row and leaves the exit code at 0.
 */
#include "cli/Commands.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/DiskFacts.h"
#include "platform/Device.h"
#include "platform/Process.h"

namespace kv::cli {

int RunList(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            std::cerr << "list: unknown option " << a << "\n";
            return 2;
        }
    }
    Session session;
    if (!session.Start(sessionOptions)) {
        std::cerr << "kelvora-cli: " << session.error << "\n";
        return 1;
    }

    nlohmann::json rows = nlohmann::json::array();
    int unopened = 0;
    uint32_t firstOpenError = 0;
    for (int i = 0; i < DiskList.Count(); ++i) {
        const DiskRef& disk = DiskList.GetItem(i);
        // Enumerated() is read with DiskList's index, so the two must keep the same order and
        // length.
        rows.push_back(DiskFactsJson(*disk, session.core.Enumerated()[static_cast<size_t>(i)]));
        if (!disk->DevHandle()->isOpen()) {
            // With three unopened disks the note counts 3 but gives the first one's reason.
            if (!unopened) firstOpenError = disk->DevHandle()->openError();
            ++unopened;
        }
    }

    if (json) {
        std::cout << rows.dump(2) << "\n";
    } else {
        PrintDiskTable(std::cout, rows);
    }
    if (unopened) {
        std::cerr << "Note: " << unopened << " of " << DiskList.Count() << " disks could not be opened ("
                  << platform::ErrorText(firstOpenError) << "); they are listed with what the system tells of them."
                  << (platform::RunsAsAdministrator() ? "" : " Run as root to reach the drives.") << "\n";
    }
    return 0;
}

}  // namespace kv::cli
