/*
 * Turns the common options into a started core with its disks enumerated. The options are first
 * stripped from the argument list, so a command parses just its own words. Start and StartOne
 * share StartCore and differ in what they enumerate afterwards; when the core does not start,
 * nothing is enumerated and the reason is kept in error.
 */
#include "cli/Session.h"

#include <iostream>

#include "disk/ProgramFolders.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/Process.h"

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
        // As the last word, --sim or --settings has no value and stays in args for the command to
        // judge.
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

bool Session::StartCore(const SessionOptions& options) {
    // Static, because its address is handed out and must stay valid after this function returns.
    static StderrStatusView statusView;
    if (options.verbose) SetStartupStatusView(&statusView);
    // Set before enumeration, since SettingsOf builds the default settings path from ProgramDir.
    ProgramDir = platform::ProgramFolder();
    ReadProgramVersion();
    if (core.Start(options.simFile)) return true;
    error = core.Error();
    return false;
}

namespace {

platform::IniFile SettingsOf(const SessionOptions& options) {
    return platform::IniFile(options.settingsFile.empty() ? folders::SettingsPath(ProgramDir) : options.settingsFile);
}

platform::ListOptions ListOptionsOf(const SessionOptions& options) {
    platform::ListOptions list;
    list.includeLoop = options.includeLoop;
    return list;
}

}  // namespace

bool Session::Start(const SessionOptions& options) {
    if (!StartCore(options)) return false;
    core.EnumerateAll(SettingsOf(options), ListOptionsOf(options));
    return true;
}

bool Session::StartOne(const SessionOptions& options, const std::string& path) {
    if (!StartCore(options)) return false;
    core.EnumerateOne(SettingsOf(options), path, ListOptionsOf(options));
    return true;
}

}  // namespace kv::cli
