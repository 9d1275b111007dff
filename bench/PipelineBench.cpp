// Worker, ring buffer and map drawer against a zero-latency simulated drive
// (no image: verify answers at once), one sector per block. Prints blocks per
// second, CPU per block, how often the worker found the buffer full, how many
// calls the window got, and resident memory from the first to the last block.
//
//   kv_bench_pipeline [blocks]    (default 20,000,000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "disk/engines/TGenericDisk.h"
#include "disk/engines/TSectorOnlyDisk.h"
#include "platform/sim/SimProvider.h"
#include "tasks/TGridThread.h"
#include "tasks/THeadlessSurfaceView.h"
#include "tasks/TMyThread.h"
#include "tasks/TRingBuffer.h"
#include "tasks/TBlockMap.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"

namespace {

using namespace kv;

// The common sector access of every engine, without an engine's extras.
class BareDisk final : public TSectorOnlyDisk {
public:
    using TSectorOnlyDisk::TSectorOnlyDisk;
    void Identify() override {
        fSectorSize = 512;
        ReadLengthFromPlatform(512);
    }
};

// A window that counts boxes, as cheap as a window can be.
class CountingView final : public THeadlessSurfaceView {
public:
    void ADrawGrid(int64_t, const char*, size_t count, uint32_t) override { boxes += count, ++calls; }
    uint64_t boxes = 0, calls = 0;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

template <class Disk>
void Run(const char* name, int64_t blocks) {
    auto disk = std::make_shared<Disk>("sim:d0", "SIM", 0, ctUnknown);
    disk->Identify();
    disk->SetDataStartLBA(0);
    disk->SetDataEndLBA(blocks - 1);
    disk->SetBlockSize(1);

    TTaskManagerOptions options;
    // The start-up waits of the worker are left out; the drawer's 1 ms naps stay.
    options.sleep = [](uint32_t ms) {
        if (ms < 100) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    TTaskManager manager(options);
    std::shared_ptr<CountingView> view;
    manager.SetSurfaceViewFactory([&](TTestTaskItem&) { return view = std::make_shared<CountingView>(); });
    manager.SetupTaskQueue(1);
    TTestTaskItem* task = manager.AddTask("VR-Verify", "SIM", disk, false, nullptr, 0, "VR");

    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (task->TaskStatus() == tksInited) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double cpu0 = CpuSeconds();
    long rssFirst = 0, rssPeakBeyondMap = 0;
    while (!task->WorkThread()->Ended()) {
        const long rss = RssKiB();
        const int64_t mapKiB = task->BlockMap()->Count() / 1024;
        if (!rssFirst && task->BlockMap()->Count() > 0) rssFirst = rss;
        if (rssFirst) rssPeakBeyondMap = std::max(rssPeakBeyondMap, rss - static_cast<long>(mapKiB));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    task->WaitForThreads();
    const double cpu = CpuSeconds() - cpu0;
    const auto* worker = static_cast<const TMyThread*>(task->WorkThread());
    const TSurfaceResult& r = worker->Result();
    const double seconds = r.loopMicros / 1e6;
    std::printf("%s: %lld blocks in %.3f s = %.0f blocks/s; CPU %.1f ns/block (all threads)\n", name,
                static_cast<long long>(r.blocksDone), seconds, r.blocksDone / seconds, cpu * 1e9 / r.blocksDone);
    std::printf("  worker waited for a full buffer %llu times; window got %llu draw calls for %llu boxes\n",
                static_cast<unsigned long long>(worker->RingWaits()), static_cast<unsigned long long>(view->calls),
                static_cast<unsigned long long>(view->boxes));
    std::printf("  resident: %ld KiB at the first block, at most %ld KiB beyond the kept map (%lld KiB) later\n",
                rssFirst, rssPeakBeyondMap, static_cast<long long>(task->BlockMap()->Count() / 1024));
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t blocks = argc > 1 ? std::atoll(argv[1]) : 20'000'000;
    const auto dir = std::filesystem::temp_directory_path() / "kv-bench-pipeline";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "sim.ini") << "[d0]\npath = sim:d0\nsectors = " << blocks << "\n";
    auto provider = std::make_shared<platform::sim::SimProvider>((dir / "sim.ini").string());
    platform::SetActiveProvider(provider);
    Run<BareDisk>("common sector access", blocks);
    Run<TGenericDisk>("generic engine", blocks);
    std::filesystem::remove_all(dir);
    return 0;
}
