// What the terminal commands' tests share: a command run as main runs it, with
// what it printed, and a fixture with a simulated drive set and an empty
// settings file in a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/Session.h"
#include "platform/Device.h"
#include "platform/sim/SimJournal.h"
#include "support/TempDir.h"

namespace kv::cli {

struct Outcome {
    int code;
    std::string out, err;
};

using Command = int (*)(std::vector<std::string>, const SessionOptions&);

// Runs one command and catches what it prints; the simulated drives' command
// journals start empty, and the machine's own drives are back afterwards.
inline Outcome RunCommand(Command command, std::vector<std::string> args, const SessionOptions& options) {
    platform::sim::ClearCommandJournals();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = command(std::move(args), options);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    platform::SetActiveProvider(platform::MachineProvider());
    return {code, std::move(out), std::move(err)};
}

class SimDrivesTest : public ::testing::Test {
protected:
    void UseDrives(const std::string& drives) {
        options_.simFile = dir_.Write("drives.ini", drives);
        options_.settingsFile = dir_.Write("main.ini", "");
    }
    Outcome Call(Command command, std::vector<std::string> args) {
        return RunCommand(command, std::move(args), options_);
    }

    kv::test::TempDir dir_;
    SessionOptions options_;
};

}  // namespace kv::cli
