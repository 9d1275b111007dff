// What the task tests share: fast sleeps, a clock the drive advances, a drive
// over a simulated device that records and times its commands, and a runner
// for one surface test through the task manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "disk/engines/TSectorOnlyDisk.h"
#include "platform/sim/SimProvider.h"
#include "tasks/TBlockMap.h"
#include "tasks/TGridThread.h"
#include "tasks/THeadlessSurfaceView.h"
#include "tasks/THeadlessTaskList.h"
#include "tasks/TMyThread.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TaskCreation.h"

namespace kv::test {

// Every sleep shortened fifty-fold: the rules stay, the waiting goes.
inline SleepFn FastSleep() {
    return [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms * 20)); };
}

// Waits (bounded) until pred holds; false when it never did.
inline bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Microseconds that move only when a drive command says so.
class FakeClock final : public IBlockClock {
public:
    uint64_t Ticks() override { return now.load(); }
    uint64_t TicksPerMicrosecond() const override { return 1; }
    std::atomic<uint64_t> now{1000};
};

struct Command {
    char op;  // 'V', 'R', 'W'
    int64_t offset;
    uint32_t length;
};

// A drive over a simulated device; each command takes durationOf(offset)
// microseconds of the fake clock and is recorded.
class TimedDisk final : public TSectorOnlyDisk {
public:
    TimedDisk(const std::string& path, int64_t sectorSize, FakeClock& clock)
        : TSectorOnlyDisk(path, "SIMDISK", 0, ctUnknown), fClock(clock) {
        fSectorSize = sectorSize;
        fModel = "SIMDISK";
        fSerial = "SN123";
        fFirmware = "1.0";
    }
    void Identify() override { ReadLengthFromPlatform(fSectorSize); }

    uint32_t ReadDisk(void* b, int64_t& pos, uint32_t len, uint32_t& ret) override {
        Record('R', pos, len);
        if (const uint32_t rc = failWith ? failWith(pos) : 0) return rc;
        return TCommonDisk::ReadDisk(b, pos, len, ret);
    }
    uint32_t VerifyDisk(const TVerifyBlock& vb) override {
        Record('V', vb.StartingOffset, vb.Length);
        return TCommonDisk::VerifyDisk(vb);
    }
    uint32_t WriteDisk(const void* b, int64_t& pos, uint32_t len, uint32_t& ret) override {
        Record('W', pos, len);
        return TCommonDisk::WriteDisk(b, pos, len, ret);
    }

    std::vector<Command> Commands() const {
        std::lock_guard lock(fMutex);
        return fCommands;
    }
    std::function<int64_t(int64_t offset)> durationOf = [](int64_t) { return 100; };
    // Called before each command (pause and stop tests press buttons here).
    std::function<void(size_t commandNumber)> beforeCommand;
    // A result other than 0 answers a read at this offset instead of the device.
    std::function<uint32_t(int64_t offset)> failWith;

private:
    void Record(char op, int64_t offset, uint32_t length) {
        size_t n;
        {
            std::lock_guard lock(fMutex);
            n = fCommands.size();
            fCommands.push_back({op, offset, length});
        }
        if (beforeCommand) beforeCommand(n);
        fClock.now += static_cast<uint64_t>(durationOf(offset));
    }
    FakeClock& fClock;
    mutable std::mutex fMutex;
    std::vector<Command> fCommands;
};

// A simulated drive set of one drive at "sim:d0"; keys as in a sim file.
class SimDrive {
public:
    explicit SimDrive(const std::string& keys) {
        dir_ = std::filesystem::temp_directory_path() /
               ("kv-tasks-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        const auto file = dir_ / "drives.ini";
        std::ofstream(file) << "[d0]\npath = sim:d0\n" << keys;
        auto provider = std::make_shared<platform::sim::SimProvider>(file.string());
        EXPECT_EQ(provider->error(), "");
        platform::SetActiveProvider(provider);
    }
    ~SimDrive() {
        platform::SetActiveProvider(platform::MachineProvider());
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
};

// One surface test run through the task manager, to its end.
struct SurfaceRun {
    FakeClock clock;
    THeadlessTaskList list;
    std::shared_ptr<THeadlessSurfaceView> view;
    std::unique_ptr<TTaskUpdater> updater;  // goes after the manager, whose workers use it
    std::unique_ptr<TTaskManager> manager;
    TTestTaskItem* task = nullptr;

    SurfaceRun() {
        TTaskManagerOptions options;
        options.sleep = FastSleep();
        options.clock = std::shared_ptr<IBlockClock>(&clock, [](IBlockClock*) {});
        manager = std::make_unique<TTaskManager>(options);
        manager->SetSurfaceViewFactory([this](TTestTaskItem&) {
            view = std::make_shared<THeadlessSurfaceView>();
            return view;
        });
        updater = std::make_unique<TTaskUpdater>(&list, *manager);
        manager->SetupTaskQueue(1);
    }
    // Adds the task; the scheduler starts it.
    bool Add(const DiskRef& disk, int mode, int64_t start, int64_t count, int64_t block) {
        if (!AddSurfaceTestTask(disk, 0, mode, start, count, block, updater.get())) return false;
        task = manager->GetItem(manager->Count() - 1);
        return true;
    }
    bool WaitEnd() {
        return WaitFor([&] { return task->WorkThread()->Ended() && task->GridThread()->Ended(); });
    }
    const TSurfaceResult& Result() const { return static_cast<TMyThread*>(task->WorkThread())->Result(); }
    std::vector<std::string> Statuses() const { return list.StatusHistory(0); }
    // The kinds of the whole test, from the task's block map.
    std::vector<char> Kinds() const {
        std::vector<char> kinds(static_cast<size_t>(task->BlockMap()->Count()));
        task->BlockMap()->CopyOut(0, kinds.size(), kinds.data());
        return kinds;
    }
};

}  // namespace kv::test
