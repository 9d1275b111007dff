// features DEV [--aam N] [--apm N] [--pm N] [--spindown] [--spinup]: sets the
// acoustic level, the power level and the standby timer, and stops or starts
// the spindle, in the order given.
#include <charconv>
#include <functional>
#include <iostream>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "disk/DriveFeatures.h"
#include "disk/ResultText.h"

namespace kv::cli {

namespace {

// One requested action, kept until the whole command line has been checked. The text serves both
// the success and the failure message, and a result other than 0 means failure.
struct Step {
    std::string what;
    std::function<uint32_t(IDisk&)> run;
};

bool ParseByte(const std::string& text, unsigned max, uint8_t& value) {
    unsigned v = 0;
    // Takes plain decimal digits only: a sign, a space or an empty text fails. Comparing the end
    // pointer rejects 12x, and the limit rejects 300, which parses but does not fit. The caller's
    // value is left alone on failure.
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v > max) return false;
    value = static_cast<uint8_t>(v);
    return true;
}

}  // namespace

int RunFeatures(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    std::string dev;
    std::vector<Step> steps;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--aam" || a == "--apm" || a == "--pm") {
            uint8_t v = 0;
            // Standby timer values stop at 253; 254 and 255 have no meaning here.
            if (i + 1 >= args.size() || !ParseByte(args[i + 1], a == "--pm" ? 253 : 255, v)) {
                std::cerr << "features: " << a << " needs a number from 0 to " << (a == "--pm" ? 253 : 255) << "\n";
                return 2;
            }
            // Steps over the number so that it is not taken for the device. The reference to the
            // option name was bound before this and still names the option.
            ++i;
            if (a == "--aam") {
                // Level 0 is the request to switch the feature off, passed on as the second
                // argument. The finished word is captured by value, because the step runs after
                // this scope has ended.
                const uint16_t word = features::AamWord(v, v == 0);
                steps.push_back({v == 0 ? "AAM off" : "AAM level " + std::to_string(v),
                                 [word](IDisk& d) { return d.SetFeature(word); }});
            } else if (a == "--apm") {
                const uint16_t word = features::ApmWord(v, v == 0);
                steps.push_back({v == 0 ? "APM off" : "APM level " + std::to_string(v),
                                 [word](IDisk& d) { return d.SetFeature(word); }});
            } else {
                steps.push_back({"standby timer " + features::StandbyTimerText(v),
                                 [v](IDisk& d) { return d.SetFeature(features::StandbyTimerWord(v)); }});
            }
        } else if (a == "--spindown") {
            steps.push_back({"spin down", [](IDisk& d) { return d.SpinDown(); }});
        } else if (a == "--spinup") {
            steps.push_back({"spin up", [](IDisk& d) { return d.SpinUp(); }});
        } else if (dev.empty() && a.rfind("--", 0) != 0) {
            dev = a;
        } else {
            std::cerr << "features: unexpected argument " << a << "\n";
            return 2;
        }
    }
    if (dev.empty() || steps.empty()) {
        std::cerr << "features: name a device and at least one of --aam, --apm, --pm, --spindown, --spinup\n";
        return 2;
    }
    // Reached only when all arguments are valid, so a typing error at the end of the line sends
    // nothing to the drive.
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "features", dev);
    if (!found.disk) return 1;
    // Stops at the first failure. Steps already done stay in effect: if --aam 128 succeeds and
    // --spindown fails, the new level remains set and the exit code is 1.
    for (const auto& step : steps) {
        if (const uint32_t rc = step.run(*found.disk)) {
            std::cerr << "features: " << step.what << " failed on " << dev << ": " << ResultText(*found.disk, rc)
                      << "\n";
            return 1;
        }
        std::cout << step.what << ": done\n";
    }
    return 0;
}

}  // namespace kv::cli
