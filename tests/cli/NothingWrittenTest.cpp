// Commands that must leave a disk's data alone: the surface tests that do not
// erase, and every identify, SMART, spin-up and self-test command. Each runs as
// its own kelvora-cli process on a loop device (no ATA pass-through there, so
// some of them fail); the device's bytes are compared before and after.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LoopDevice.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

constexpr size_t kBytes = 4 << 20;

// Every 512-byte piece starts differently, so a sector written anywhere shows.
std::string Pattern() {
    std::string data(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i) data[i] = static_cast<char>((i / 512 * 13 + i * 7 + 1) & 0xFF);
    return data;
}

// The device as a reader sees it now: through its own page cache, which holds
// any write made through the device, direct or not.
std::string ReadDevice(const std::string& path) { return test::ReadFile(path); }

// The first 512-byte sector where two images differ, or -1.
long FirstChangedSector(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return 0;
    for (size_t s = 0; s * 512 < a.size(); ++s)
        if (std::string_view(a).substr(s * 512, 512) != std::string_view(b).substr(s * 512, 512))
            return static_cast<long>(s);
    return -1;
}

struct Ran {
    bool exited = false;  // ended by exit, not killed by a signal
    int code = -1;        // exit status, or the signal number
};

// kelvora-cli with these arguments, its output thrown away.
Ran RunCli(const std::vector<std::string>& args) {
    const std::string cli = std::string(KELVORA_BINARY_DIR) + "/cli/kelvora-cli";
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(cli.c_str(), argv.data());
        _exit(127);
    }
    Ran r;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return r;
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return r;
}

TEST(NothingWritten, SurfaceTestsAndDriveCommandsLeaveTheDataAlone) {
    test::TempDir dir;
    const std::string original = Pattern();
    test::LoopDevice loop(dir.Write("disk.img", original));
    KV_REQUIRE_LOOP(loop);
    const std::string& dev = loop.path();
    const std::string settings = dir.Write("main.ini", "");
    ASSERT_EQ(ReadDevice(dev), original) << "the loop device does not show its file";

    // The exit status each documents: a loop device has no ATA or SCSI pass-through,
    // so the drive's own commands are refused (1) and only sector access works.
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"scan", dev, "--mode", "verify"}, 0},
        {{"scan", dev, "--mode", "read"}, 0},
        {{"scan", dev, "--mode", "butterfly"}, 0},
        {{"scan", dev, "--mode", "read", "--start", "3", "--count", "1001", "--block", "7"}, 0},
        {{"identify", dev}, 0},
        {{"identify", dev, "--json"}, 0},
        {{"identify", dev, "--xml", dir / "IDEID.xml"}, 1},  // no ATA identity to report
        {{"smart", dev}, 1},
        {{"smart", dev, "--raw"}, 1},
        {{"smart", dev, "--json"}, 1},
        {{"smart", dev, "--xml", dir / "SMART.xml"}, 1},
        {{"features", dev, "--spinup"}, 1},
        {{"selftest", dev, "--short"}, 1},
        {{"selftest", dev, "--extended"}, 1},
        {{"selftest", dev, "--conveyance"}, 1},
        {{"selftest", dev, "--abort"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--loop", "--settings", settings});
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Ran ran = RunCli(args);
        ASSERT_TRUE(ran.exited) << "killed by signal " << ran.code;
        EXPECT_EQ(ran.code, c.code);
        const std::string after = ReadDevice(dev);
        ASSERT_EQ(after.size(), original.size());
        ASSERT_EQ(FirstChangedSector(original, after), -1) << "sector changed";
    }
}

}  // namespace
}  // namespace kv::cli
#endif
