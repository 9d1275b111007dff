// kelvora-cli scan: a run that covered its range and one stopped with Ctrl+C
// tell themselves apart in the summary and in the exit code.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <regex>
#include <thread>

#include "cli/Commands.h"
#include "platform/Device.h"
#include "support/TempDir.h"

// Ctrl+C is a signal raised on the process only on POSIX systems; Windows
// delivers it to a console handler thread, which this test cannot stand in for.
#ifdef __linux__
namespace kv::cli {
namespace {

extern "C" void IgnoreInterrupt(int) {}

struct ScanCase {
    const char* name;
    const char* bad;  // "bad = ..." line of the drive, or ""
    bool interrupt;   // Ctrl+C while the scan runs
    int code;
    const char* summary;  // start of the summary line
};

class ScanCommandTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCommandTest, SummaryAndExitCode) {
    const ScanCase& c = GetParam();
    test::TempDir dir;
    // 2 ms a block: a stop always comes long before the end of the 782 blocks.
    SessionOptions options;
    options.simFile = dir.Write("drives.ini", std::string("[g]\npath = sim:g\nbus = NVM\nkind = generic\n"
                                                          "sectors = 200000\nslow = 0-199999:2000\n") +
                                                  c.bad);
    options.settingsFile = dir.Write("main.ini", "");

    // Between scans the signal is ignored.
    const auto previous = std::signal(SIGINT, IgnoreInterrupt);
    std::atomic<bool> done{false};
    // One Ctrl+C (a second ends the program at once), once the scan listens for it
    // and the worker is past its start-up pauses (0.3 s), so that it lands mid-run.
    std::thread presser([&] {
        if (!c.interrupt) return;
        struct sigaction now {};
        while (!done && (sigaction(SIGINT, nullptr, &now), now.sa_handler == IgnoreInterrupt))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!done) std::raise(SIGINT);
    });
    ::testing::internal::CaptureStdout();
    const int code = RunScan({"sim:g", "--mode", "verify", "--block", "256"}, options);
    const std::string out = ::testing::internal::GetCapturedStdout();
    done = true;
    presser.join();
    std::signal(SIGINT, previous);
    platform::SetActiveProvider(platform::MachineProvider());

    // A stop before any bad block was read says only "stopped".
    std::smatch bads;
    ASSERT_TRUE(std::regex_search(out, bads, std::regex(R"(\n  Bads (\d+)\n)"))) << out;
    const bool found = std::stoi(bads[1].str()) > 0;
    EXPECT_EQ(code, c.code == 6 && !found ? 5 : c.code) << out;
    if (c.code == 4) {
        EXPECT_TRUE(found);
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(\n(Completed|Stopped at (\d+)%): (\d+) blocks)"))) << out;
    EXPECT_EQ(m[1].str().substr(0, std::string(c.summary).size()), c.summary) << out;
    if (c.interrupt) {
        // Honest percentage: short of the end, and the progress line does not claim 100 %.
        EXPECT_LT(std::stoi(m[2].str()), 99) << out;
        EXPECT_LT(std::stoi(m[3].str()), 782) << out;
        EXPECT_EQ(out.find("100%"), std::string::npos) << out;
    } else {
        EXPECT_EQ(m[3].str(), "782");
        EXPECT_NE(out.find("100%"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanCommandTest,
                         ::testing::Values(ScanCase{"Clean", "", false, 0, "Completed"},
                                           ScanCase{"BadBlocks", "bad = 1000\n", false, 4, "Completed"},
                                           ScanCase{"Stopped", "", true, 5, "Stopped at "},
                                           ScanCase{"StoppedAfterBadBlocks", "bad = 0\n", true, 6, "Stopped at "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::cli
#endif  // __linux__
