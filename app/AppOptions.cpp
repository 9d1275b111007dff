/*
 * Sorts the start arguments into the simulation file and the rest; --sim overrides the environment
 * variable, and the last one given wins.
 */
#include "app/AppOptions.h"

#include <cstdlib>
#include <string_view>

namespace kv::app {

TAppOptions ParseAppOptions(int argc, const char* const* argv) {
    TAppOptions o;
    if (const char* env = std::getenv(kSimEnvironment)) o.simFile = env;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A final --sim with no value after it falls through to args.
        if (a == "--sim" && i + 1 < argc)
            o.simFile = argv[++i];
        else if (a.starts_with("--sim="))
            o.simFile = std::string(a.substr(6));
        else
            o.args.emplace_back(a);
    }
    return o;
}

}  // namespace kv::app
