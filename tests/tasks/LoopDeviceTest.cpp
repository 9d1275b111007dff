// A read test on a real block device: a loop device over a file this test
// creates (Linux, root only).
#include <gtest/gtest.h>

#ifdef __linux__
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "TaskTestSupport.h"
#include "disk/engines/TGenericDisk.h"
#include "tasks/TBlockMap.h"

namespace kv {
namespace {

// Returns what the command printed, without trailing newlines and spaces, so the result can be
// used as a device path or compared directly. The exit status is not looked at: a command that
// fails without output gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST(LoopDevice, ReadTestCoversTheDeviceAndWritesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for losetup";
    const auto file = std::filesystem::temp_directory_path() / ("kv-loop-" + std::to_string(getpid()) + ".img");
    {
        std::vector<char> bytes(32 << 20);
        // Takes bits 24 to 31 of the product, so neighbouring bytes differ: k = 1 gives 0x9E, k =
        // 2 gives 0x3C.
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 24);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string sum = "sha256sum " + file.string() + " | cut -d' ' -f1";
    const std::string before = Shell(sum);
    const std::string loop = Shell("losetup --find --show " + file.string() + " 2>/dev/null");
    // rfind with position 0 tests for a prefix. When losetup fails its output is empty, and the
    // file is removed here because the skip returns before the cleanup at the end.
    if (loop.rfind("/dev/loop", 0) != 0) {
        std::filesystem::remove(file);
        GTEST_SKIP() << "no loop device available";
    }
    {
        // This inner scope drops the run, then the disk, before the loop device is detached below.
        platform::SetActiveProvider(platform::MachineProvider());
        auto disk = CreateDisk<TGenericDisk>(loop, "loop", 0, ctUnknown);
        ASSERT_TRUE(disk->DevHandle()->isOpen());
        // 32 MiB in sectors of 512 bytes is 65536.
        ASSERT_EQ(disk->LBA(), (32 << 20) / 512);
        test::SurfaceRun run;
        TTaskManagerOptions options;
        options.sleep = test::FastSleep();  // real clock: real block times
        run.manager = std::make_unique<TTaskManager>(options);
        run.manager->SetSurfaceViewFactory(
            [&](TTestTaskItem&) { return run.view = std::make_shared<THeadlessSurfaceView>(); });
        run.updater = std::make_unique<TTaskUpdater>(&run.list, *run.manager);
        run.manager->SetupTaskQueue(1);
        for (int mode : {1, 2}) {
            // Stopping 7 sectors early leaves 65529 sectors: 255 full blocks of 256 and a last one
            // of 249.
            ASSERT_TRUE(run.Add(disk, mode, 0, disk->LBA() - 7, 256));  // a partial last block too
            ASSERT_TRUE(run.WaitEnd());
            const TSurfaceResult& r = run.Result();
            EXPECT_TRUE(r.completed);
            EXPECT_EQ(r.Bad, 0);
            // Rounds up: (65529 + 255) / 256 = 256 blocks, and the block map must hold one kind
            // for each.
            EXPECT_EQ(r.blocksDone, (disk->LBA() - 7 + 255) / 256);
            EXPECT_EQ(run.task->BlockMap()->Count(), r.blocksDone);
            EXPECT_GT(r.commandMicros, 0);
        }
    }
    Shell("losetup -d " + loop);
    // The sum is taken again over the backing file, so a pass that altered any byte would show
    // here.
    EXPECT_EQ(Shell(sum), before);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace kv
#endif
