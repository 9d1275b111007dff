// selftest DEV short|extended|conveyance|abort: starts or aborts a drive's
// own SMART self-test. The drive runs it in the background; this only asks.
#include <iostream>
#include <utility>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "disk/ResultText.h"

namespace kv::cli {

namespace {

// Subcommand of SMART EXECUTE OFF-LINE IMMEDIATE for each word, and what it does.
// The support flag the drive reports for it (none for the abort, which any
// drive with self-tests takes).
struct TestKind {
    const char* word;
    uint8_t subcommand;
    const char* what;
    bool (IDisk::*supported)() const;
};

constexpr TestKind kKinds[] = {
    {"short", 1, "short self-test", &IDisk::ShortTestSupport},
    {"extended", 2, "extended self-test", &IDisk::ExtTestSupport},
    {"conveyance", 3, "conveyance self-test", &IDisk::ConvTestSupport},
    {"abort", 127, "self-test abort", nullptr},
};

}  // namespace

int RunSelfTest(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    std::string dev;
    const TestKind* kind = nullptr;
    for (const auto& a : args) {
        const TestKind* named = nullptr;
        for (const auto& k : kKinds)
            if (a == k.word) named = &k;
        if (named && !kind && !dev.empty()) {
            kind = named;
        } else if (dev.empty() && a.rfind("--", 0) != 0) {
            dev = a;
        } else {
            std::cerr << "selftest: unexpected argument " << a << "\n";
            return 2;
        }
    }
    if (dev.empty() || !kind) {
        std::cerr << "selftest: name a device and one of short, extended, conveyance, abort\n";
        return 2;
    }
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "selftest", dev);
    if (!found.disk) return 1;
    const IDisk& disk = *found.disk;
    // As the desktop program greys the button: a test the drive does not offer is not sent.
    const bool anyTest = disk.ShortTestSupport() || disk.ExtTestSupport() || disk.ConvTestSupport();
    if (kind->supported ? !(disk.*kind->supported)() : !anyTest) {
        std::cerr << "selftest: " << dev << " reports no " << (kind->supported ? kind->what : "self-tests")
                  << "; nothing was sent\n";
        return 1;
    }
    if (const uint32_t rc = found.disk->SMARTTest(kind->subcommand)) {
        std::cerr << "selftest: " << kind->what << " failed on " << dev << ": " << ResultText(*found.disk, rc) << "\n";
        return 1;
    }
    std::cout << kind->what << (kind->subcommand == 127 ? ": done\n" : ": started\n");
    return 0;
}

}  // namespace kv::cli
