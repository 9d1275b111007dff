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
struct TestKind {
    const char* word;
    uint8_t subcommand;
    const char* what;
};

constexpr TestKind kKinds[] = {
    {"short", 1, "short self-test"},
    {"extended", 2, "extended self-test"},
    {"conveyance", 3, "conveyance self-test"},
    {"abort", 127, "self-test abort"},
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
    if (const uint32_t rc = found.disk->SMARTTest(kind->subcommand)) {
        std::cerr << "selftest: " << kind->what << " failed on " << dev << ": " << ResultText(rc) << "\n";
        return 1;
    }
    std::cout << kind->what << (kind->subcommand == 127 ? ": done\n" : ": started\n");
    return 0;
}

}  // namespace kv::cli
