// kelvora-cli scan on real block devices and simulated drives: ranges on disks
// with 4 KiB logical blocks, what it says about numbers that do not fit, and
// the exit codes a script relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "support/TempDir.h"

#ifdef __linux__
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/LoopDevice.h"
#endif

namespace kv::cli {
namespace {

Outcome Scan(std::vector<std::string> args, const SessionOptions& options) {
    return RunCommand(RunScan, std::move(args), options);
}

#ifdef __linux__
// Every 512-byte piece starts with its own number, so a misplaced byte shows.
std::string Pattern(size_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>((i / 512 * 7 + i) & 0xFF);
    return data;
}

// A range that neither starts nor ends on a 4 KiB logical block: every mode
// finds it good, and an erase writes its sectors and nothing around them.
TEST(ScanOnDevices, FourKiBLogicalBlocksEveryModeAgrees) {
    test::TempDir dir;
    constexpr size_t kBytes = 8 << 20;
    const std::string original = Pattern(kBytes);
    const std::string image = dir.Write("4k.img", original);
    test::LoopDevice loop(image, 4096);
    KV_REQUIRE_LOOP(loop);
    SessionOptions options;
    options.includeLoop = true;
    options.settingsFile = dir.Write("main.ini", "");

    for (const char* mode : {"verify", "read", "butterfly"}) {
        SCOPED_TRACE(mode);
        const Outcome r = Scan({loop.path(), "--mode", mode, "--start", "1", "--count", "64", "--block", "1"}, options);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Bads 0"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("64 blocks of 1 sectors from LBA 1"), std::string::npos) << r.out;
    }
    const Outcome erase = Scan({loop.path(), "--mode", "erase", "--start", "1", "--count", "64", "--block", "3",
                                "--yes-erase-all-data-on", loop.path()},
                               options);
    EXPECT_EQ(erase.code, 0) << erase.out << erase.err;
    EXPECT_NE(erase.out.find("Bads 0"), std::string::npos) << erase.out;

    const std::string after = test::ReadFile(image);
    ASSERT_EQ(after.size(), kBytes);
    for (size_t sector = 0; sector < kBytes / 512; ++sector) {
        const std::string_view got(after.data() + sector * 512, 512);
        const std::string_view before(original.data() + sector * 512, 512);
        if (sector >= 1 && sector <= 64) {
            ASSERT_EQ(static_cast<uint8_t>(got[0]), 0x23) << "sector " << sector << " not erased";
            ASSERT_EQ(got[240], std::to_string(sector)[0]) << "sector " << sector << " carries another LBA";
        } else {
            ASSERT_EQ(got, before) << "sector " << sector << " changed";
        }
    }
}

#endif

// Numbers too large for the disk are named as the user typed them, and no sum
// of them is printed.
TEST(ScanOnDevices, RangesOffTheDiskSayWhichNumberIsWrong) {
    test::TempDir dir;
    SessionOptions options;
    options.simFile = dir.Write("d.ini", "[d]\npath=sim:d\nsectors=2048\n");
    options.settingsFile = dir.Write("main.ini", "");
    struct Case {
        std::vector<std::string> range;
        const char* message;
    };
    const Case cases[] = {
        {{"--start", "9223372036854775807", "--count", "9223372036854775807"},
         "--start 9223372036854775807 lies past the end of the disk (2048 LBAs, last LBA 2047)"},
        {{"--start", "2048"}, "--start 2048 lies past the end of the disk (2048 LBAs, last LBA 2047)"},
        {{"--start", "100", "--count", "9223372036854775807"},
         "--count 9223372036854775807 from LBA 100 does not fit on the disk (2048 LBAs: 1 to 1948 sectors from there)"},
        {{"--start", "0", "--count", "0"}, "--count 0 from LBA 0 does not fit on the disk"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"sim:d", "--mode", "read"};
        args.insert(args.end(), c.range.begin(), c.range.end());
        const Outcome r = Scan(args, options);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('-' + std::string("9223372036")), std::string::npos) << "a negative count: " << r.err;
    }
}

TEST(ScanOnDevices, ReportThatCannotBeWrittenFailsTheCommand) {
    test::TempDir dir;
    SessionOptions options;
    options.simFile = dir.Write("d.ini", "[d]\npath=sim:d\nsectors=64\n");
    options.settingsFile = dir.Write("main.ini", "");
    const std::string blocked = dir.Write("not-a-folder", "x") + "/TEST.xml";
    const Outcome failed = Scan({"sim:d", "--mode", "read", "--report", blocked}, options);
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("cannot write " + blocked), std::string::npos) << failed.err;

    const std::string good = dir / "TEST.xml";
    const Outcome written = Scan({"sim:d", "--mode", "read", "--report", good}, options);
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_FALSE(test::ReadFile(good).empty());
}

#ifdef __linux__
// The first Ctrl+C asks the test to stop after the current block; while that
// block's command is still outstanding, a second one ends the program.
TEST(ScanOnDevices, SecondInterruptEndsTheProgramAtOnce) {
    test::TempDir dir;
    // Every command takes 60 s: the first stop request cannot end the run for a minute.
    const std::string sim = dir.Write("slow.ini", "[d]\npath=sim:d\nsectors=4096\nslow=0-4095:60000000\n");
    const std::string settings = dir.Write("main.ini", "");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string cli = std::string(KELVORA_BINARY_DIR) + "/cli/kelvora-cli";
        execl(cli.c_str(), cli.c_str(), "scan", "sim:d", "--mode", "read", "--sim", sim.c_str(), "--settings",
              settings.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The test has started once its first line is out.
    std::string seen;
    char buf[256];
    while (seen.find("Test :") == std::string::npos) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(seen.find("Test :"), std::string::npos) << seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the first block's command begin
    kill(child, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the first Ctrl+C must not end the program";
    kill(child, SIGINT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
}

// A drive that holds its command (here for a minute) does not hold the stop:
// the program ends without the command, says so, and the report keeps what
// was measured, closed as a whole document.
TEST(ScanOnDevices, StopWhileTheDriveHoldsItsCommandEndsWithTheReport) {
    test::TempDir dir;
    const std::string sim = dir.Write("slow.ini", "[d]\npath=sim:d\nsectors=4096\nbad=0-255\nslow=256-4095:60000000\n");
    const std::string settings = dir.Write("main.ini", "");
    const std::string report = dir / "TEST.xml";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string cli = std::string(KELVORA_BINARY_DIR) + "/cli/kelvora-cli";
        execl(cli.c_str(), cli.c_str(), "scan", "sim:d", "--mode", "read", "--report", report.c_str(), "--sim",
              sim.c_str(), "--settings", settings.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The first block is bad at once; the second one's command is then outstanding.
    std::string seen;
    char buf[256];
    while (seen.find("Bad block found, start LBA : 0") == std::string::npos) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(seen.find("Bad block found, start LBA : 0"), std::string::npos) << seen;
    kill(child, SIGINT);
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<size_t>(n));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 6) << seen;  // stopped, with a bad block
    EXPECT_NE(seen.find("%: the drive has not answered its command for "), std::string::npos) << seen;
    EXPECT_NE(seen.find("Bads 1"), std::string::npos) << seen;
    const std::string xml = test::ReadFile(report);
    EXPECT_NE(xml.find("Bad block found, start LBA : 0"), std::string::npos) << xml;
    EXPECT_NE(xml.find("the test ends without it"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</KelvoraReport>"), std::string::npos) << xml;
}
#endif

}  // namespace
}  // namespace kv::cli
