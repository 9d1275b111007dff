// The surface test worker end to end on simulated drives: block layout,
// timing classes, log lines, progress, butterfly order, erase pattern, bad
// and slow blocks, pause and stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "TaskTestSupport.h"
#include "tasks/TBlockMap.h"

namespace kv {
namespace {

using test::Command;
using test::SimDrive;
using test::SurfaceRun;
using test::TimedDisk;

// The drive advances run's clock by reference, so run has to outlive its commands. Identify takes
// the length from the active provider, which means a SimDrive must be set up before this call.
std::shared_ptr<TimedDisk> MakeDisk(SurfaceRun& run, int64_t sectorSize = 512) {
    auto disk = std::make_shared<TimedDisk>("sim:d0", sectorSize, run.clock);
    disk->Identify();
    return disk;
}

// Counts whole-string matches, so a status such as "Stopped" is not confused with a log line that
// begins with it.
int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

TEST(SurfaceWorker, PartialLastBlockOf1000LbasInBlocksOf256) {
    // Both sector sizes run, because the task counts in LBAs while the drive is addressed in
    // bytes: the second block starts at LBA 5256, which is byte 2691072 with 512-byte sectors and
    // 21528576 with 4096-byte ones.
    for (int64_t sectorSize : {512, 4096}) {
        SimDrive sim("sectors = 20000\nsector_size = " + std::to_string(sectorSize) + "\n");
        SurfaceRun run;
        auto disk = MakeDisk(run, sectorSize);
        ASSERT_TRUE(run.Add(disk, 1, 5000, 1000, 256));
        ASSERT_TRUE(run.WaitEnd());
        const std::vector<Command> expected = {{'R', 5000 * sectorSize, uint32_t(256 * sectorSize)},
                                               {'R', 5256 * sectorSize, uint32_t(256 * sectorSize)},
                                               {'R', 5512 * sectorSize, uint32_t(256 * sectorSize)},
                                               {'R', 5768 * sectorSize, uint32_t(232 * sectorSize)}};
        const auto got = disk->Commands();
        // Stops here on a wrong count, since the loop below indexes both lists by the same k.
        ASSERT_EQ(got.size(), expected.size()) << sectorSize;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].op, expected[k].op);
            EXPECT_EQ(got[k].offset, expected[k].offset) << k;
            EXPECT_EQ(got[k].length, expected[k].length) << k;
        }
        // A command takes 100 microseconds unless durationOf is replaced, so all four blocks, the
        // short one included, fall into class '0'.
        EXPECT_EQ(run.Kinds(), (std::vector<char>{'0', '0', '0', '0'}));
        EXPECT_EQ(run.task->BlockMap()->Count(), 4);
        const TUpdParams last = run.view->LastUpdate();
        EXPECT_TRUE(last.isDone);
        EXPECT_EQ(last.lCurLBA, 5999);
        EXPECT_EQ(last.lT5, 4);
        EXPECT_EQ(run.view->Setup().BlockSize, 256);
    }
}

TEST(SurfaceWorker, TimeClassesAndSlowBlockLines) {
    SimDrive sim("sectors = 100\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    // Block k (one LBA each) takes durations[k] microseconds.
    const std::vector<int64_t> durations = {4999,   5000,   9999,   10000,  19999, 20000, 49999, 50000,
                                            149999, 150000, 499999, 500000, 51000, 51999, 52000};
    // With one LBA per block, the byte offset divided by 512 is the block number and so the index
    // into durations. The worker thread calls this, so durations must live until WaitEnd has
    // returned.
    disk->durationOf = [&](int64_t offset) { return durations[static_cast<size_t>(offset / 512)]; };
    ASSERT_TRUE(run.Add(disk, 0, 0, static_cast<int64_t>(durations.size()), 1));
    ASSERT_TRUE(run.WaitEnd());
    EXPECT_EQ(run.Kinds(),
              (std::vector<char>{'0', '1', '1', '2', '2', '3', '3', '4', '4', '5', '5', '6', '4', '4', '4'}));
    const TUpdParams last = run.view->LastUpdate();
    // The counters add up to the 15 blocks. lT150 holds five: 50000, 149999, 51000, 51999 and
    // 52000.
    EXPECT_EQ(last.lT5, 1);
    EXPECT_EQ(last.lT10, 2);
    EXPECT_EQ(last.lT20, 2);
    EXPECT_EQ(last.lT50, 2);
    EXPECT_EQ(last.lT150, 5);
    EXPECT_EQ(last.lT500, 2);
    EXPECT_EQ(last.lT1000, 1);
    EXPECT_EQ(last.tBad, 0);
    // Above 51 ms: blocks 7 to 11 and 14; 51.000 and 51.999 ms are not logged.
    std::vector<std::string> slow;
    // The log also carries the header and state texts, so the slow-block lines are picked out by
    // their prefix. Times are cut to whole milliseconds before the comparison: 51999 becomes 51,
    // which is not above the limit of 51, while 52000 becomes 52 and is logged.
    for (const auto& line : run.view->Log())
        if (line.rfind("Block start at ", 0) == 0) slow.push_back(line);
    EXPECT_EQ(slow, (std::vector<std::string>{"Block start at 8 time 149ms", "Block start at 9 time 150ms",
                                              "Block start at 10 time 499ms", "Block start at 11 time 500ms",
                                              "Block start at 14 time 52ms"}));
}

TEST(SurfaceWorker, ThresholdFromTheWindowAppliesFromTheNextUpdate) {
    SimDrive sim("sectors = 10\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    // Every block 950 ms: every block is slow against 51 ms and triggers an update.
    disk->durationOf = [](int64_t) { return 950000; };
    // The hook runs on the worker's thread inside command 0, before its time has passed. The new
    // threshold is therefore already in the window when block 0 is judged, yet block 0 is still
    // logged: the worker goes by its own copy until it next updates the window.
    disk->beforeCommand = [&](size_t n) {
        if (n == 0) run.view->SetCriticalTime(2000);
    };
    ASSERT_TRUE(run.Add(disk, 0, 0, 4, 1));
    ASSERT_TRUE(run.WaitEnd());
    std::vector<std::string> slow;
    for (const auto& line : run.view->Log())
        if (line.rfind("Block start at ", 0) == 0) slow.push_back(line);
    // Block 0 under 51 ms threshold; the update after block 0 reads 2000 ms.
    EXPECT_EQ(slow, (std::vector<std::string>{"Block start at 0 time 950ms"}));
}

#ifdef __linux__
// The process's mapped bytes now.
size_t MappedBytes() {
    // The first number in statm is the total mapped size in pages. It is turned into bytes because
    // RLIMIT_AS counts bytes of address space, not memory in use.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A block buffer the system will not give: the test ends with "Error", the program goes on.
TEST(SurfaceWorker, BlockBufferThatCannotBeHadEndsWithError) {
    // The drive has 4 GiB, so that a block of 4194304 sectors, 2 GiB, fits in its range and the
    // request fails for want of memory and not for its bounds.
    SimDrive sim("sectors = 8388608\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    // Lowering just the soft limit lets the process raise it again without privileges.
    tight.rlim_cur = MappedBytes() + (512u << 20);  // room for the threads, not for 2 GiB
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // The outcome is kept in variables and checked after the limit is restored. An ASSERT here
    // would leave the test function at once and keep the tight limit for the tests that follow.
    // WaitEnd is skipped when Add fails, as run.task is then still null.
    const bool added = run.Add(disk, 1, 0, 8388608, 4194304);
    const bool ended = added && run.WaitEnd();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.Result().error, "Not enough memory for a block of 2147483648 bytes");
    const auto statuses = run.Statuses();
    EXPECT_EQ(Count(statuses, "Error"), 2);  // the state, then the row's last word
    EXPECT_EQ(statuses.back(), "Error");
    // The buffer is obtained before the first command, so a failed allocation leaves the drive
    // untouched.
    EXPECT_TRUE(disk->Commands().empty());
    EXPECT_EQ(run.task->TaskStatus(), tksFinished);
}
#endif  // __linux__

// One whole block and a partial one: the partial block never takes the progress past 99.
TEST(SurfaceWorker, PartialBlockKeepsTheProgressAt99) {
    SimDrive sim("sectors = 100\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    ASSERT_TRUE(run.Add(disk, 1, 0, 15, 10));
    ASSERT_TRUE(run.WaitEnd());
    // The whole block is worth 99/1 = 99 percent, and the 5 LBAs after it add nothing, so no
    // second percentage appears before "100%".
    EXPECT_EQ(run.Statuses(), (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "99%", "100%",
                                                        "Close Disk", "Finished"}));
    // The status list alone would look the same if the partial block were skipped; the second
    // command shows that it was read.
    EXPECT_EQ(disk->Commands().size(), 2u);
}

TEST(SurfaceWorker, OneBlockProgressAndTheEndSequence) {
    for (const bool bad : {false, true}) {
        // Sector 10 lies inside the single block of 100, so in the bad case the whole test
        // consists of one failed block.
        SimDrive sim(bad ? "sectors = 100\nbad = 10\n" : "sectors = 100\n");
        SurfaceRun run;
        auto disk = MakeDisk(run);
        ASSERT_TRUE(run.Add(disk, 0, 0, 100, 100));
        ASSERT_TRUE(run.WaitEnd());
        const auto statuses = run.Statuses();
        // A bad block adds nothing to the percentage, hence "0%" where a good one gives "99%". The
        // run still goes on to "100%" and "Finished", because bad blocks are a finding and not a
        // failure of the test.
        const std::vector<std::string> expected = {"In Queue", "Open Disk",  "Executing", bad ? "0%" : "99%",
                                                   "100%",     "Close Disk", "Finished"};
        EXPECT_EQ(statuses, expected) << bad;
        const auto rows = run.list.Rows();
        // Without bad blocks the cell stays empty and does not show "0".
        EXPECT_EQ(rows[0].sub[kSubBads], bad ? "1" : "");
        EXPECT_EQ(rows[0].caption, "VR-Verify");
        EXPECT_FALSE(rows[0].sub[kSubStartTime].empty());
        EXPECT_FALSE(rows[0].sub[kSubEndTime].empty());
        EXPECT_EQ(run.task->TaskStatus(), tksFinished);
        EXPECT_EQ(run.task->ThreadStatus(), tsTerminated);
        EXPECT_FALSE(run.manager->DevBusy(0));
        EXPECT_FALSE(run.manager->CriticalTestStarted());
        // The window's log: header, the state texts (no percentages, no Close Disk/Finished).
        const auto log = run.view->Log();
        std::vector<std::string> expectedLog = {"Open Disk", "Test : VR-Verify", "", "", "Executing"};
        // The line names the start of the block, 0, and not the bad sector, 10.
        if (bad) expectedLog.push_back("Bad block found, start LBA : 0");
        expectedLog.push_back("100%");
        EXPECT_EQ(log, expectedLog);
        EXPECT_EQ(run.Kinds(), (std::vector<char>{bad ? 'B' : '0'}));
    }
}

TEST(SurfaceWorker, ButterflyOrderOverTenBlocks) {
    SimDrive sim("sectors = 2000\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    ASSERT_TRUE(run.Add(disk, 2, 0, 1000, 100));
    ASSERT_TRUE(run.WaitEnd());
    std::vector<int64_t> starts;
    // Commands are recorded in the order they were issued, so this compares the order of the reads
    // and not just the set of blocks.
    for (const auto& c : disk->Commands()) {
        EXPECT_EQ(c.op, 'R');
        starts.push_back(c.offset / 512);
    }
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 900, 100, 800, 200, 700, 300, 600, 400, 500}));
    EXPECT_EQ(run.task->BlockMap()->Count(), 10);
}

TEST(SurfaceWorker, ButterflyPartialBlockFillsTheMiddleGap) {
    SimDrive sim("sectors = 2000\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    ASSERT_TRUE(run.Add(disk, 2, 0, 1050, 100));  // 10 blocks and 50 LBAs
    ASSERT_TRUE(run.WaitEnd());
    // Two checks together show that the range is covered exactly once: the EXPECT_FALSE in the
    // loop catches overlaps, the count after it catches gaps. The front blocks end at 499 and the
    // back ones begin at 550, which leaves 500 to 549 for the partial block.
    std::vector<bool> covered(1050, false);
    for (const auto& c : disk->Commands())
        for (int64_t l = c.offset / 512; l < (c.offset + c.length) / 512; ++l) {
            EXPECT_FALSE(covered[static_cast<size_t>(l)]) << "LBA read twice: " << l;
            covered[static_cast<size_t>(l)] = true;
        }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), true), 1050);
}

TEST(SurfaceWorker, BadAndSlowBlocksOnASimulatedDrive) {
    // In blocks of 256, sector 300 falls into block 1 (256 to 511), sectors 2000 and 2001 both
    // into block 7 (1792 to 2047), and the slow sectors into block 4 (1024 to 1279).
    SimDrive sim("sectors = 4096\nbad = 300, 2000-2001\nslow = 1024-1030:60000\n");
    SurfaceRun run;
    auto disk = std::make_shared<TimedDisk>("sim:d0", 512, run.clock);
    disk->Identify();
    // Real time of the slow sectors stands for drive time here: 60 ms each.
    disk->durationOf = [](int64_t offset) { return offset / 512 / 256 == 4 ? 60000 : 100; };
    ASSERT_TRUE(run.Add(disk, 1, 0, 4096, 256));
    ASSERT_TRUE(run.WaitEnd());
    const auto log = run.view->Log();
    EXPECT_EQ(Count(log, "Bad block found, start LBA : 256"), 1);
    EXPECT_EQ(Count(log, "Bad block found, start LBA : 1792"), 1);
    EXPECT_EQ(Count(log, "Block start at 1024 time 60ms"), 1);
    const auto kinds = run.Kinds();
    ASSERT_EQ(kinds.size(), 16u);
    EXPECT_EQ(kinds[1], 'B');
    EXPECT_EQ(kinds[7], 'B');
    EXPECT_EQ(kinds[4], '4');
    // Blocks are counted, not sectors: three bad sectors in two blocks give 2.
    EXPECT_EQ(run.view->LastUpdate().tBad, 2);
    EXPECT_EQ(run.list.Rows()[0].sub[kSubBads], "2");
    EXPECT_GE(run.list.Rows()[0].stateChanges, 2);
    EXPECT_TRUE(run.Result().completed);
}

// A disk that leaves the system mid-test (unplugged, deleted): the blocks it
// no longer answers are not bad, the test ends there with its reason, and what
// was measured up to then stays. The read either says so itself, or fails as a
// plain I/O error while the bus already answers that no target is there.
TEST(SurfaceWorker, DiskGoneEndsTheTestWithoutMarkingBlocksBad) {
    for (const bool readSaysGone : {true, false}) {
        SCOPED_TRACE(readSaysGone ? "the read says gone" : "the bus says gone");
        // In the second case failWith stays unset and the simulated drive itself goes away at LBA
        // 1300, inside block 5 (1280 to 1535). Both cases thus fail at the same block. Sector 300
        // is bad in both, so an ordinary read error is seen to be still counted while the disk is
        // there.
        SimDrive sim(readSaysGone ? "sectors = 4096\nbad = 300\n" : "sectors = 4096\nbad = 300\npulled_at = 1300\n");
        SurfaceRun run;
        auto disk = MakeDisk(run);
        if (readSaysGone)
            disk->failWith = [](int64_t offset) { return offset >= 1280 * 512 ? platform::kErrorGone : 0u; };
        ASSERT_TRUE(run.Add(disk, 1, 0, 4096, 256));
        ASSERT_TRUE(run.WaitEnd());
        // A command is recorded before its result is known, so the failed sixth read counts here,
        // though it leaves no entry in the block map.
        EXPECT_EQ(disk->Commands().size(), 6u);  // blocks 0-4, then the one that found the disk gone
        const std::string gone =
            "Disk gone at LBA 1280 (" + platform::ErrorText(platform::kErrorGone) + "): the test ends";
        const auto log = run.view->Log();
        EXPECT_EQ(Count(log, "Bad block found, start LBA : 256"), 1);
        EXPECT_EQ(Count(log, gone), 1);
        // The bad block counts as tested but earns no percentage: four good blocks at 99/16 each
        // make 24.75, shown as 24.
        EXPECT_EQ(Count(log, "Stopped at 24%: 5 of 16 blocks tested"), 1);
        const auto& result = run.Result();
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.error, gone);
        EXPECT_EQ(result.Bad, 1);
        EXPECT_EQ(run.Kinds(), (std::vector<char>{'0', 'B', '0', '0', '0'}));
        const auto statuses = run.Statuses();
        // Guards the access to the last but one entry below.
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[statuses.size() - 2], kTextCloseDisk);
        EXPECT_EQ(statuses.back(), kTextError);
    }
}

TEST(SurfaceWorker, SpeedPointsPerGraphStep) {
    // 1,000,000 LBA/s: 500,000 KB/s of 512-byte sectors, 4,000,000 KB/s of 4096-byte ones.
    for (const auto& [sectorSize, speed] : {std::pair<int64_t, int64_t>{512, 500000}, {4096, 4000000}}) {
        SimDrive sim("sectors = 30000\nsector_size = " + std::to_string(sectorSize) + "\n");
        SurfaceRun run;
        auto disk = MakeDisk(run, sectorSize);
        disk->durationOf = [](int64_t) { return 1000; };  // 1,000 LBAs per ms of 1000-LBA blocks
        // A range of 20000 LBAs has a graph step of 5000, that is five blocks of 1000. Five blocks
        // take 5000 microseconds, and 5000 sectors of 512 bytes are 2500 KB, hence 500000 KB/s.
        ASSERT_TRUE(run.Add(disk, 0, 100, 20000, 1000));
        ASSERT_TRUE(run.WaitEnd());
        const auto points = run.view->GraphPoints();
        // (0,0), a point every 5,000 LBAs, and the last point once more.
        ASSERT_EQ(points.size(), 6u);
        EXPECT_EQ(points[0], (std::pair<int64_t, int64_t>{0, 0}));
        for (int k = 1; k <= 4; ++k) {
            // A point lies at the end of its step, counted from the start of the range: the first
            // at 5100, the last at 20100.
            EXPECT_EQ(points[static_cast<size_t>(k)].first, 100 + k * 5000);
            EXPECT_EQ(points[static_cast<size_t>(k)].second, speed) << sectorSize;
        }
        EXPECT_EQ(points[5], points[4]);
        EXPECT_EQ(run.view->Setup().SectorSize, sectorSize);
    }
}

TEST(SurfaceWorker, WindowUpdatesEveryPointNineSecondsOfCommandTime) {
    SimDrive sim("sectors = 100\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    disk->durationOf = [](int64_t) { return 300000; };
    ASSERT_TRUE(run.Add(disk, 0, 0, 9, 1));  // 2.7 s: updates after blocks 3, 6, 9, then 100% and the end
    ASSERT_TRUE(run.WaitEnd());
    // Three blocks of 300 ms make exactly 0.9 s and already trigger an update, so reaching the
    // interval is enough. If it had to be exceeded, updates would come after blocks 4 and 8, and
    // the total would be 4.
    EXPECT_EQ(run.view->UpdateCount(), 5);
    const TUpdParams last = run.view->LastUpdate();
    EXPECT_TRUE(last.isDone);
    EXPECT_FALSE(last.UpdSpeed);
    EXPECT_EQ(last.lCntPercnt, 100);
}

TEST(SurfaceWorker, EraseWritesMarkersAtLba123456789) {
    // Used for its temporary directory and the cleanup at the end. The image path is known once
    // that directory exists, so drives.ini is written again below and a new provider is made to
    // read it.
    SimDrive sim("");
    const auto image = sim.Path("image.bin");
    {
        // The simulated drive creates its missing image sparse, on every platform.
        std::ofstream f(sim.Path("drives.ini"));
        f << "[d0]\npath = sim:d0\nsectors = 123456800\nimage = " << image.string() << "\n";
    }
    platform::SetActiveProvider(std::make_shared<platform::sim::SimProvider>(sim.Path("drives.ini").string()));
    SurfaceRun run;
    auto disk = MakeDisk(run);
    // Confirms that the drive was identified through the new provider, before anything is written.
    ASSERT_EQ(disk->LBA(), 123456800);
    // The blocks start at 123456780, 784 and 788, the partial one at 792. Sector 123456789 is the
    // second of its block, so its marker is right only if the number advances with each sector and
    // not with each block.
    ASSERT_TRUE(run.Add(disk, 3, 123456780, 15, 4));  // three blocks of 4 and a partial block of 3
    ASSERT_TRUE(run.WaitEnd());
    EXPECT_EQ(run.Result().error, "");
    std::ifstream in(image.string(), std::ios::binary);
    std::vector<uint8_t> sector(512);
    in.seekg(static_cast<std::streamoff>(123456789ull * 512));
    in.read(reinterpret_cast<char*>(sector.data()), 512);
    std::string lba, name;
    // The texts are stored as 16-bit units, low byte first, so the characters sit at every second
    // byte.
    for (int k = 0; k < 16; ++k) {
        name.push_back(static_cast<char>(sector[16 + 2 * k]));
        lba.push_back(static_cast<char>(sector[240 + 2 * k]));
        EXPECT_EQ(sector[240 + 2 * k + 1], 0);
    }
    EXPECT_EQ(name, "Kelvora         ");
    EXPECT_EQ(lba, "123456789       ");
    EXPECT_EQ(sector[0], 0x23);
    EXPECT_EQ(sector[511], 0x23);
    // Nothing outside the range was written.
    in.seekg(static_cast<std::streamoff>(123456795ull * 512));
    // LBA 123456795 is the first one after the range; its 512 zeros show that the partial block
    // was not written at full length.
    in.read(reinterpret_cast<char*>(sector.data()), 512);
    EXPECT_EQ(std::count(sector.begin(), sector.end(), 0), 512);
    const auto writes = disk->Commands();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[3].offset, 123456792ll * 512);
    EXPECT_EQ(writes[3].length, 3u * 512);
}

TEST(SurfaceWorker, PauseBetweenBlocksAndResume) {
    SimDrive sim("sectors = 100\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    // The hook is called on the worker's thread before the command goes to the device, so the
    // press falls within block 2.
    disk->beforeCommand = [&](size_t n) {
        if (n == 2) run.view->PressPause();  // pressed while block 2 runs
    };
    ASSERT_TRUE(run.Add(disk, 0, 0, 5, 1));
    ASSERT_TRUE(test::WaitFor([&] { return Count(run.Statuses(), "Paused") == 1; }));
    // Block 2 completed; no further command while paused.
    const size_t during = disk->Commands().size();
    EXPECT_EQ(during, 3u);
    // The task's sleeps are shortened fifty-fold, so 20 ms here stand for a full second of its
    // waiting, enough for a worker that ignored the pause to send another command.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(disk->Commands().size(), during);
    // The same button resumes a paused run.
    run.view->PressPause();
    ASSERT_TRUE(run.WaitEnd());
    EXPECT_EQ(disk->Commands().size(), 5u);
    const auto statuses = run.Statuses();
    const auto paused = std::find(statuses.begin(), statuses.end(), "Paused");
    ASSERT_NE(paused, statuses.end());
    EXPECT_EQ(*(paused + 1), "Executing");
    EXPECT_EQ(statuses.back(), "Finished");
}

// A stopped run never looks complete: the row ends "Stopped", the window keeps
// the percentage reached, and the log says how far the run got.
TEST(SurfaceWorker, StopWhilePausedEndsStoppedAtItsPercentage) {
    SimDrive sim("sectors = 100\n");
    SurfaceRun run;
    auto disk = MakeDisk(run);
    disk->beforeCommand = [&](size_t n) {
        if (n == 1) run.view->PressPause();
    };
    ASSERT_TRUE(run.Add(disk, 0, 0, 50, 1));
    ASSERT_TRUE(test::WaitFor([&] { return Count(run.Statuses(), "Paused") == 1; }));
    // Stop is pressed without resuming first, so the wait inside the pause has to notice it;
    // otherwise WaitEnd would run into its time limit.
    run.view->PressStop();
    ASSERT_TRUE(run.WaitEnd());
    const auto statuses = run.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(statuses.end() - 3, statuses.end()),
              (std::vector<std::string>{"Stopped", "Close Disk", "Stopped"}));
    EXPECT_EQ(Count(statuses, "100%"), 0);
    EXPECT_EQ(Count(statuses, "Finished"), 0);
    EXPECT_EQ(run.list.Rows()[0].sub[kSubStatus], "Stopped");
    EXPECT_EQ(run.task->TaskStatus(), tksFinished);  // ended for the scheduler all the same
    EXPECT_EQ(disk->Commands().size(), 2u);
    EXPECT_TRUE(run.Result().stopped);
    EXPECT_FALSE(run.Result().completed);
    EXPECT_TRUE(run.view->LastUpdate().isDone);  // the map was drained and the window told
    // Two of 50 blocks at 99/50 % each: 3 %.
    EXPECT_EQ(static_cast<int>(run.view->LastUpdate().lCntPercnt), 3);
    const auto log = run.view->Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Stopped");
    EXPECT_EQ(log.back(), "Stopped at 3%: 2 of 50 blocks tested");
    // The map holds the blocks that were measured, not the 50 that were planned.
    EXPECT_EQ(run.task->BlockMap()->Count(), 2);
}

// Pause through the task manager (worker and map drawer), then delete or stop the task there.
TEST(SurfaceWorker, ManagerPauseThenDeleteOrStopWindsDown) {
    for (const bool deleteIt : {true, false}) {
        SimDrive sim("sectors = 100\n");
        SurfaceRun run;
        auto disk = MakeDisk(run);
        disk->beforeCommand = [&](size_t n) {
            // The pause is requested from the worker's own thread in the middle of a command, so
            // PauseTask must not wait for that worker to come to rest.
            if (n == 1) run.manager->PauseTask(0);
        };
        ASSERT_TRUE(run.Add(disk, 0, 0, 50, 1));
        ASSERT_TRUE(test::WaitFor([&] { return Count(run.Statuses(), "Paused") == 1; })) << deleteIt;
        if (deleteIt)
            run.manager->DeleteTask(0);
        else
            run.manager->StopTask(0);
        // WaitEnd still goes through run.task, so DeleteTask must leave the item and its threads
        // in place while they wind down.
        ASSERT_TRUE(run.WaitEnd()) << deleteIt;
        EXPECT_EQ(disk->Commands().size(), 2u) << deleteIt;
        EXPECT_FALSE(run.manager->DevBusy(0)) << deleteIt;
        // A stopped task's window still hears that the run is over, and where it stopped.
        if (!deleteIt) {
            EXPECT_TRUE(run.view->LastUpdate().isDone);
            EXPECT_LT(run.view->LastUpdate().lCntPercnt, 100);
            EXPECT_EQ(run.Statuses().back(), "Stopped");
            EXPECT_EQ(run.view->Log().back(), "Stopped at 3%: 2 of 50 blocks tested");
        }
    }
}

TEST(SurfaceWorker, ReadOnlyModesLeaveTheImageUntouched) {
    SimDrive sim("");
    const auto image = sim.Path("image.bin");
    {
        std::vector<char> bytes(4096 * 512);
        // Varied bytes let the checksum notice a sector overwritten with a fixed pattern or moved
        // elsewhere, which a uniform image could hide.
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 7919u) >> 3);
        std::ofstream(image.string(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto checksum = [&] {
        // Each byte is mixed in and the result multiplied, so the order of the bytes counts as
        // well as their values.
        std::ifstream in(image.string(), std::ios::binary);
        uint64_t h = 1469598103934665603ull;
        char c;
        while (in.get(c)) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        return h;
    };
    const uint64_t before = checksum();
    {
        // The braces close the file, and so flush it, before the provider reads it.
        std::ofstream f(sim.Path("drives.ini"));
        f << "[d0]\npath = sim:d0\nimage = " << image.string() << "\n";
    }
    platform::SetActiveProvider(std::make_shared<platform::sim::SimProvider>(sim.Path("drives.ini").string()));
    // Modes 0 to 2 are verify, read and butterfly; mode 3, which writes, is left out. All three
    // share one image, while each gets its own run and drive.
    for (int mode : {0, 1, 2}) {
        SurfaceRun run;
        auto disk = MakeDisk(run);
        // Blocks of 100 leave a partial block of 96, so its path is checked for writes too.
        ASSERT_TRUE(run.Add(disk, mode, 0, 4096, 100));
        ASSERT_TRUE(run.WaitEnd());
        // Looking at the commands catches a write that puts the same bytes back, which the
        // checksum at the end could not show.
        for (const auto& c : disk->Commands()) EXPECT_NE(c.op, 'W');
        EXPECT_TRUE(run.Result().completed);
    }
    EXPECT_EQ(checksum(), before);
}

}  // namespace
}  // namespace kv
