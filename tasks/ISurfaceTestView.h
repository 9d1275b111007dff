// What a surface test's worker and map drawer need of the test window. The
// desktop window implements it; tests and the terminal front end implement it
// headless (THeadlessSurfaceView).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/IDisk.h"
#include "tasks/SurfaceMath.h"
#include "tasks/TaskTypes.h"

namespace kv {

class TTestTaskItem;

// The slow-block log's threshold in milliseconds when a test starts (the window's slider moves it).
inline constexpr int32_t kStartCriticalTime = 51;

// One window update: counters and progress.
struct TUpdParams {
    int64_t lT5 = 0, lT10 = 0, lT20 = 0, lT50 = 0, lT150 = 0, lT500 = 0, lT1000 = 0;
    int64_t tBad = 0;
    int64_t lCurLBA = 0;
    int64_t lLBAOff = 0;  // LBAs done since the previous update
    int64_t offTime = 0;  // microseconds of command time since the previous update
    long double lCntPercnt = 0;
    bool UpdSpeed = false;  // the window computes and shows the speed
    bool isDone = false;    // the test has ended and the map is complete

    TTimeClassCounts Classes() const { return {lT5, lT10, lT20, lT50, lT150, lT500, lT1000}; }
    void SetClasses(const TTimeClassCounts& c) {
        lT5 = c[0], lT10 = c[1], lT20 = c[2], lT50 = c[3], lT150 = c[4], lT500 = c[5], lT1000 = c[6];
    }
};

// What the window sets up when the test starts: the graph's horizontal axis
// StartLBA..EndLBA, vertical axis from 0 with automatic maximum, a first point
// (0, 0), the progress gauge at 0, and the map's block size and first LBA.
struct TSurfaceTestSetup {
    int64_t StartLBA = 0;
    int64_t EndLBA = 0;
    int64_t BlockSize = 0;                       // GridBlockSize
    TSurfaceMode Mode = TSurfaceMode::smVerify;  // the order of the blocks
    int64_t SectorSize = 512;                    // bytes, for the speed
};

// Device information of a task for the window's log header.
struct PARAM {
    std::string wo;  // the Task ID
    DiskRef tp;
    TTestTaskItem* tsk = nullptr;
};

// Button states polled by the worker.
inline constexpr int32_t kPauseOn = 1;  // btPauseModalResult while paused
inline constexpr int32_t kStopOn = 3;   // btStopModalResult once stop was pressed

class ISurfaceTestView {
public:
    virtual ~ISurfaceTestView() = default;

    // Synchronous calls: each runs on the user interface thread and returns when
    // done. They may come from the worker, the map drawer or (ReportTaskStatus,
    // PutDevInfo) the task list updater, which already runs on that thread.
    virtual void PrepareTest(const TSurfaceTestSetup& setup) = 0;
    virtual void ASynParams(const TUpdParams& upd) = 0;
    // A speed point at LBA AX (the window keeps the last value when the change is 0.1 % or less).
    virtual void ADrawGraph(int64_t AX, int64_t AY) = 0;
    // Boxes for blocks firstBlock .. firstBlock+count-1 (in processing order), all that
    // the map drawer took out of the ring buffer at once; bufPos is the buffer's fill
    // level in percent when they were taken. The task's block map already holds them.
    virtual void ADrawGrid(int64_t firstBlock, const char* kinds, size_t count, uint32_t bufPos) = 0;
    // Slow-block and bad-block lines.
    virtual void AddLogLine(const std::string& line) = 0;
    // Appends st.Status.Msgs[4] to the log.
    virtual void ReportTaskStatus(const TTaskStatus& st) = 0;
    // Appends "Test : " + p.wo and two empty lines to the log.
    virtual void PutDevInfo(const PARAM& p) = 0;

    // Read by the worker between blocks from its own thread: must be cheap and
    // thread-safe (atomics), never a round trip to the user interface thread.
    virtual int32_t CriticalTime() const = 0;        // log threshold in ms (kStartCriticalTime at start)
    virtual int32_t btPauseModalResult() const = 0;  // kPauseOn while paused, else 0
    virtual int32_t btStopModalResult() const = 0;   // kStopOn once stop was pressed, else 0
};

}  // namespace kv
