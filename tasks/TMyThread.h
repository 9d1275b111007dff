// The surface test worker: walks a range block by block with one verify, read
// or write command per block, times each command, and feeds the test window,
// the ring buffer and the task list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "disk/IDisk.h"
#include "platform/AlignedBuffer.h"
#include "tasks/BlockClock.h"
#include "tasks/ISurfaceTestView.h"
#include "tasks/Sleep.h"
#include "tasks/SurfaceMath.h"
#include "tasks/TTaskThread.h"
#include "tasks/TaskTypes.h"

namespace kv {

class TTestTaskItem;

TSurfaceMode SurfaceModeOf(const std::string& taskType);

// What the worker reports when it ends (for front ends and tests).
struct TSurfaceResult {
    TTimeClassCounts classes{};
    int64_t Bad = 0;
    int64_t blocksDone = 0;     // blocks processed, the partial one included
    int64_t lbasDone = 0;       // LBAs in the blocks processed
    int64_t commandMicros = 0;  // time spent in the block commands
    int64_t loopMicros = 0;     // wall time of the block loop, first command to last
    bool completed = false;     // reached "100%"
    bool stopped = false;       // stop button or stop request
    std::string error;          // the test could not start (erase refused) or go on (disk gone)
};

class TMyThread final : public TTaskThread {
public:
    TMyThread(TTestTaskItem& owner, std::shared_ptr<IBlockClock> clock, SleepFn sleep);
    ~TMyThread() override;

    TTestTaskItem& Owner() const { return fOwner; }
    // Valid once the thread has ended.
    const TSurfaceResult& Result() const { return fResult; }
    // Times the worker found the ring buffer full and waited for the map drawer.
    uint64_t RingWaits() const { return fRingWaits.load(std::memory_order_relaxed); }

    void ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2, const std::string& m3,
                      const std::string& m4, uint8_t s, int64_t Bads);
    void PutDevInfo();

protected:
    void Execute() override;

private:
    struct Run;  // state of one run
    // The run's steps: check the range and make the block buffer (an error text
    // when the test cannot start); set up the window, priorities and counters
    // (false when stopped already); the whole blocks and the partial last one
    // (false when the run ended early); the completion.
    std::string Prepare(Run& r);
    bool Begin(Run& r);
    bool RunWholeBlocks(Run& r);
    bool RunPartialBlock(Run& r);
    void Complete(Run& r);
    // Counters, progress and log lines of a finished command; the block's kind.
    char Classify(Run& r, bool ok, int64_t blockStart);
    bool ProcessBlock(Run& r, int64_t startLBA, int64_t sectors);
    void SyncParams(Run& r);
    void SyncGraphPoint(Run& r);
    void AddLogLine(const std::string& text);
    void WriteKind(char kind);
    // After a failed command: whether the disk has left the system.
    bool DiskGone(Run& r);
    void EndAsGone(Run& r, int64_t blockStart);
    // Between blocks: false when the loop must end (stop button, stop request).
    bool HonourButtons(Run& r);
    void EndSequence(Run& r);

    TTestTaskItem& fOwner;
    std::shared_ptr<IBlockClock> fClock;
    SleepFn fSleep;
    TThreadStatus FStatus;
    TSurfaceResult fResult;
    std::atomic<uint64_t> fRingWaits{0};
};

}  // namespace kv
