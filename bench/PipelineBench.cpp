// The surface-test pipeline (worker, ring buffer, map drawer, kept block map,
// task list) against zero-latency simulated drives (no image: every command
// answers at once), one sector per block.
//
//   kv_bench_pipeline speed [blocks]   every engine and the bare sector access:
//                                      blocks per second, CPU per block
//   kv_bench_pipeline memory           resident memory against the number of
//                                      blocks, on a healthy drive and on a drive
//                                      whose every block fails
//   kv_bench_pipeline fail [blocks]    one drive whose every block fails
//                                      (default 10,000,000): memory over the run
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "disk/DiskRegistry.h"
#include "disk/Enumeration.h"
#include "disk/Startup.h"
#include "disk/engines/TSectorOnlyDisk.h"
#include "platform/IniFile.h"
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

namespace {

using namespace kv;

// The common sector access of every engine, without an engine's extras.
class BareDisk final : public TSectorOnlyDisk {
public:
    using TSectorOnlyDisk::TSectorOnlyDisk;
    // Takes a fixed 512-byte sector and leaves the length to the platform, so no identity data is
    // parsed here. Speed has to call this by hand, because it builds the disk itself instead of
    // getting it from EnumerateDisks.
    void Identify() override {
        fSectorSize = 512;
        ReadLengthFromPlatform(512);
    }
};

// User plus system time of the whole process, so the worker, the drawer and the polling main
// thread all count. The microsecond parts are added before the division: 1 s and 2 s with 600000
// and 700000 us give 3 + 1.3 = 4.3 s.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The second number in statm is the resident page count; the first is read only to step over it.
// With 4096-byte pages, 2560 resident pages give 2560 * 4 = 10240 KiB. If the file cannot be read,
// the result is 0.
long RssKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The figures of one run. Memory is in KiB, and rssPeak is the highest value sampled while the
// test ran, to be read against rssBefore.
struct Outcome {
    int64_t blocks = 0;
    double seconds = 0, cpuNsPerBlock = 0;
    long rssBefore = 0, rssPeak = 0;
    size_t mapBytes = 0;
    uint64_t ringWaits = 0, drawCalls = 0, logLines = 0;
};

// One verify test over the whole disk through the task manager, as a front end runs it.
Outcome RunTest(const DiskRef& disk, int64_t blocks) {
    TTaskManagerOptions options;
    // The start-up waits of the worker are left out; the drawer's 1 ms naps stay.
    options.sleep = [](uint32_t ms) {
        if (ms < 100) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    Outcome o;
    // Sampled before the manager, the list and the block map exist, so the growth reported later
    // includes them.
    o.rssBefore = RssKiB();
    TTaskManager manager(options);
    std::shared_ptr<THeadlessSurfaceView> view;
    // The view the factory makes is also kept in the local pointer, because its log line count is
    // read after the run has ended.
    manager.SetSurfaceViewFactory([&](TTestTaskItem&) { return view = std::make_shared<THeadlessSurfaceView>(); });
    THeadlessTaskList list;
    TTaskUpdater updater(&list, manager);
    manager.SetupTaskQueue(1);
    if (!AddSurfaceTestTask(disk, 0, 0, 0, blocks, 1, &updater)) {
        std::fprintf(stderr, "the task could not be added\n");
        std::exit(1);
    }
    // The status is polled every 100 us until the task leaves tksInited. Only then is its work
    // thread asked for, and only then does the CPU count begin, so the set-up is not charged to
    // the blocks.
    TTestTaskItem* task = manager.GetItem(0);
    while (task->TaskStatus() == tksInited) std::this_thread::sleep_for(std::chrono::microseconds(100));
    // The 20 ms limit of the wait below is also the sampling period for memory: a run of 2 s gives
    // about 100 samples.
    const double cpu0 = CpuSeconds();
    while (!task->WorkThread()->WaitEnded(std::chrono::milliseconds(20))) o.rssPeak = std::max(o.rssPeak, RssKiB());
    // The loop above watched the worker alone. This waits for the task's threads before the map
    // size and the draw and ring counters are read.
    task->WaitForThreads();
    // A run that ends within its first 20 ms takes no sample in the loop; without this one its
    // rssPeak would stay 0.
    o.rssPeak = std::max(o.rssPeak, RssKiB());
    // The cast is not checked at run time: it relies on AddSurfaceTestTask giving the task a
    // TMyThread as its worker.
    const auto* worker = static_cast<const TMyThread*>(task->WorkThread());
    const TSurfaceResult& r = worker->Result();
    o.blocks = r.blocksDone;
    // Time the worker measured around its own loop, so thread start and the waiting here do not
    // lower the blocks per second.
    o.seconds = r.loopMicros / 1e6;
    // CPU seconds become nanoseconds per block: 2 s over 5,000,000 blocks is 400 ns. The lower
    // bound of 1 avoids a division by zero when no block was done.
    o.cpuNsPerBlock = (CpuSeconds() - cpu0) * 1e9 / static_cast<double>(std::max<int64_t>(r.blocksDone, 1));
    o.mapBytes = task->BlockMap()->StorageBytes();
    o.ringWaits = worker->RingWaits();
    o.drawCalls = task->GridThread()->DrawCalls();
    o.logLines = view->LogLineCount();
    return o;
}

// A simulated drive set: one section per drive, all without an image.
class SimSet {
public:
    // Replaces the contents of the global disk list and engine registry, so only one set may be
    // alive at a time. The process id in the directory name keeps two benches running at once out
    // of each other's files.
    explicit SimSet(const std::string& sections) {
        dir_ = std::filesystem::temp_directory_path() / ("kv-bench-pipeline-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before SimProvider reads it.
        std::ofstream(dir_ / "sim.ini") << sections;
        std::ofstream(dir_ / "main.ini");
        provider_ = std::make_shared<platform::sim::SimProvider>((dir_ / "sim.ini").string());
        if (!provider_->error().empty()) {
            std::fprintf(stderr, "%s\n", provider_->error().c_str());
            std::exit(1);
        }
        // The order matters: the provider is active and the engines are registered before
        // enumeration picks an engine for each drive. Clearing the registry first keeps a second
        // set from adding the engines again.
        platform::SetActiveProvider(provider_);
        DiskList.Clear();
        EngineRegistry.Clear();
        RegisterDiskEngines();
        EnumerateDisks(*provider_, platform::IniFile((dir_ / "main.ini").string()));
    }
    // The list lets go of its disks before the files they were described by are removed.
    ~SimSet() {
        DiskList.Clear();
        std::filesystem::remove_all(dir_);
    }
    // Exact match on the device path. A missing path ends the program, so callers use the result
    // without a null check.
    DiskRef Disk(const std::string& path) const {
        for (int i = 0; i < DiskList.Count(); ++i)
            if (DiskList.GetItem(i)->DevID() == path) return DiskList.GetItem(i);
        std::fprintf(stderr, "no disk %s\n", path.c_str());
        std::exit(1);
    }

private:
    std::filesystem::path dir_;
    std::shared_ptr<platform::sim::SimProvider> provider_;
};

std::string Blob() { return std::string(KELVORA_FIXTURES) + "/smart-blobs/ST320410A--3.39"; }

// Five drives of equal size, tested one after another. The bare disk runs first as the baseline:
// what a later row costs above it is the share of that engine.
void Speed(int64_t blocks) {
    const std::string n = std::to_string(blocks);
    const SimSet set("[ata]\npath = sim:ata\nbus = IDE\nkind = ata\nsectors = " + n + "\nata_data = " + Blob() +
                     "\n[usb]\npath = sim:usb\nbus = USB\nkind = bridge-sat\nsectors = " + n + "\nata_data = " +
                     Blob() + "\n[firewire]\npath = sim:firewire\nbus = SBP\nkind = bridge-sat\nsectors = " + n +
                     "\nata_data = " + Blob() + "\n[scsi]\npath = sim:scsi\nbus = SCS\nkind = scsi\nsectors = " + n +
                     "\n[generic]\npath = sim:generic\nbus = NVM\nkind = generic\nsectors = " + n + "\n");
    // Uses the same simulated device as the generic engine's row, so those two rows differ only in
    // the disk class. It must come after the set, which makes the provider active.
    auto bare = std::make_shared<BareDisk>("sim:generic", "SIM", 0, ctUnknown);
    bare->Identify();
    struct Entry {
        const char* name;
        DiskRef disk;
    };
    const Entry entries[] = {{"common sector access", bare},        {"ATA engine", set.Disk("sim:ata")},
                             {"USB engine", set.Disk("sim:usb")},   {"FireWire engine", set.Disk("sim:firewire")},
                             {"SCSI engine", set.Disk("sim:scsi")}, {"generic engine", set.Disk("sim:generic")}};
    std::printf("%-22s %12s %10s %14s %12s %10s %12s\n", "path", "blocks", "seconds", "blocks/s", "CPU ns/blk",
                "ring waits", "draw calls");
    for (const Entry& e : entries) {
        const Outcome o = RunTest(e.disk, blocks);
        std::printf("%-22s %12lld %10.3f %14.0f %12.1f %10llu %12llu   (%s, DiskType %X)\n", e.name,
                    static_cast<long long>(o.blocks), o.seconds, o.blocks / o.seconds, o.cpuNsPerBlock,
                    static_cast<unsigned long long>(o.ringWaits), static_cast<unsigned long long>(o.drawCalls),
                    e.disk->DevID().c_str(), e.disk->DiskType());
    }
}

void PrintMemoryHeader() {
    std::printf("%-10s %12s %10s %12s %12s %12s %14s %12s\n", "drive", "blocks", "seconds", "RSS before", "RSS peak",
                "peak-before", "bytes/block", "map bytes");
}

void PrintMemory(const char* drive, const Outcome& o) {
    // Growth is spread over the blocks: 65536 KiB over 1,048,576 blocks is 64 bytes per block. The
    // type is signed, as a process can also shrink.
    const long grown = o.rssPeak - o.rssBefore;
    std::printf("%-10s %12lld %10.2f %9ld KiB %9ld KiB %9ld KiB %14.4f %12zu   (log lines %llu)\n", drive,
                static_cast<long long>(o.blocks), o.seconds, o.rssBefore, o.rssPeak, grown,
                grown * 1024.0 / static_cast<double>(std::max<int64_t>(o.blocks, 1)), o.mapBytes,
                static_cast<unsigned long long>(o.logLines));
    // Shows each row as soon as its run ends, even when the output goes to a pipe and would
    // otherwise be buffered.
    std::fflush(stdout);
}

void Memory() {
    PrintMemoryHeader();
    // Each size is four times the last, so memory that depends on the block count grows fourfold
    // while a fixed cost stays level.
    for (const int64_t blocks : {int64_t(1) << 20, int64_t(1) << 22, int64_t(1) << 24, int64_t(1) << 26}) {
        const std::string n = std::to_string(blocks);
        // The bad range includes both ends: for 1,048,576 sectors it is 0-1048575, the whole
        // drive. The set is rebuilt for each size and removed at the end of the loop body.
        const SimSet set("[ok]\npath = sim:ok\nbus = NVM\nkind = generic\nsectors = " + n +
                         "\n[fail]\npath = sim:fail\nbus = NVM\nkind = generic\nsectors = " + n + "\nbad = 0-" +
                         std::to_string(blocks - 1) + "\n");
        PrintMemory("healthy", RunTest(set.Disk("sim:ok"), blocks));
        PrintMemory("all fail", RunTest(set.Disk("sim:fail"), blocks));
    }
}

void AllFail(int64_t blocks) {
    const SimSet set("[fail]\npath = sim:fail\nbus = NVM\nkind = generic\nsectors = " + std::to_string(blocks) +
                     "\nbad = 0-" + std::to_string(blocks - 1) + "\n");
    PrintMemoryHeader();
    PrintMemory("all fail", RunTest(set.Disk("sim:fail"), blocks));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "speed";
    // Text that is not a number gives 0, and 0 or less selects the default of the mode. The memory
    // mode ignores this argument.
    const int64_t blocks = argc > 2 ? std::atoll(argv[2]) : 0;
    if (what == "speed") {
        Speed(blocks > 0 ? blocks : 5'000'000);
    } else if (what == "memory") {
        Memory();
    } else if (what == "fail") {
        AllFail(blocks > 0 ? blocks : 10'000'000);
    } else {
        std::fprintf(stderr, "usage: kv_bench_pipeline speed|memory|fail [blocks]\n");
        return 2;
    }
    return 0;
}
