#include "cli/Session.h"

#include <iostream>

#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/Process.h"
#include "platform/sim/SimProvider.h"

namespace kv::cli {

namespace {

class StderrStatusView final : public IStartupStatusView {
public:
    void ShowStatus(const std::string& text) override { std::cerr << text << "\n"; }
    void ShowDetail(const std::string& text) override {
        if (!text.empty()) std::cerr << "  " << text << "\n";
    }
};

}  // namespace

SessionOptions TakeSessionOptions(std::vector<std::string>& args) {
    SessionOptions o;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sim" && i + 1 < args.size()) {
            o.simFile = args[++i];
        } else if (args[i] == "--settings" && i + 1 < args.size()) {
            o.settingsFile = args[++i];
        } else if (args[i] == "--loop") {
            o.includeLoop = true;
        } else if (args[i] == "--verbose") {
            o.verbose = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    return o;
}

bool Session::Start(const SessionOptions& options) {
    static StderrStatusView statusView;
    if (options.verbose) SetStartupStatusView(&statusView);
    ProgramDir = platform::ProgramFolder();
    ReadProgramVersion();

    std::shared_ptr<platform::IDeviceProvider> provider = platform::MachineProvider();
    if (!options.simFile.empty()) {
        auto sim = std::make_shared<platform::sim::SimProvider>(options.simFile);
        if (!sim->error().empty()) {
            error = sim->error();
            return false;
        }
        provider = sim;
    }
    platform::SetActiveProvider(provider);

    platform::IniFile settings(options.settingsFile.empty() ? settings::SettingsPath(ProgramDir) : options.settingsFile);
    DiskList.Clear();
    EngineRegistry.Clear();
    RegisterDiskEngines();
    platform::ListOptions listOptions;
    listOptions.includeLoop = options.includeLoop;
    enumerated = EnumerateDisks(*provider, settings, listOptions);
    return true;
}

}  // namespace kv::cli
