// temp DEV [--watch SECONDS]: the drive's temperatures as the temperature
// monitor reads them (SMART attributes, or a SCSI drive's log pages); with
// --watch, a timed line every SECONDS seconds until Ctrl+C.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/Terminal.h"
#include "tasks/TaskTypes.h"
#include "tasks/TemperatureReadings.h"

namespace kv::cli {

namespace {

// "HDA 40 C  Air 65 C": the last value of each label of the monitor's window.
std::string ReadingLine(const std::vector<TTemperatureShow>& shows) {
    // Empty means the label never appeared, which a plain number could not tell from a reading of
    // 0. Later entries overwrite earlier ones, so the last value of each label remains.
    std::optional<uint64_t> hda, air;
    for (const auto& s : shows) {
        if (s.target == TTemperatureTarget::HDA) hda = s.degrees;
        if (s.target == TTemperatureTarget::Air) air = s.degrees;
    }
    std::string line;
    if (hda) line += "HDA " + TemperatureText(*hda) + " C";
    if (air) line += (line.empty() ? "" : "  ") + std::string("Air ") + TemperatureText(*air) + " C";
    return line;
}

}  // namespace

int RunTemp(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    std::string dev;
    long watch = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        // A --watch with no value after it fails this test, and as it starts with a dash it ends
        // in the last branch as an unexpected argument.
        if (a == "--watch" && k + 1 < args.size()) {
            char* end = nullptr;
            watch = std::strtol(args[++k].c_str(), &end, 10);
            // "5s" leaves end on the "s" and is refused; an empty value parses as 0 with end on
            // the terminator, so the range test catches it.
            if (*end != 0 || watch < 1) {
                std::cerr << "temp: --watch takes a number of seconds, at least 1\n";
                return 2;
            }
        } else if (dev.empty() && a.rfind("-", 0) != 0) {
            dev = a;
        } else {
            std::cerr << "temp: unexpected argument " << a << "\n";
            return 2;
        }
    }
    if (dev.empty()) {
        std::cerr << "usage: kelvora-cli temp DEV [--watch SECONDS]\n";
        return 2;
    }
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "temp", dev);
    if (!found.disk) return 1;

    // Created once the disk is found, so only the reading loop below handles Ctrl+C this way.
    const InterruptCatcher ctrlC;
    int rc = 0;
    // Without --watch, watch stays 0 and the body runs once. Ctrl+C leaves the loop with rc still
    // 0, while a failed or empty reading ends even a watch with 1.
    do {
        const TTemperatureReading reading = ReadTemperatures(*found.disk);
        if (!reading.ok) {
            std::cerr << "temp: cannot read the temperatures of " << dev << "\n";
            rc = 1;
            break;
        }
        const std::string line = ReadingLine(reading.shows);
        if (line.empty()) {
            std::cerr << "temp: " << dev << " reports no temperature\n";
            rc = 1;
            break;
        }
        std::cout << (watch ? StatusTimeNow() + "  " : "") << line << "\n" << std::flush;
        // Sleeping in tenths lets Ctrl+C take effect within about 0.1 s: --watch 5 makes up to 50
        // short sleeps. The time a reading takes comes on top of the interval.
        for (long tenth = 0; watch && tenth < watch * 10 && !ctrlC.Interrupted(); ++tenth)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (watch && !ctrlC.Interrupted());
    return rc;
}

}  // namespace kv::cli
