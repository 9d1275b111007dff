/*
 * Runs one surface test on its own thread, sending a command per block of an LBA range and
 * reporting progress, bad blocks and speed as it goes. Execute prepares and begins the run, then
 * takes the whole blocks, the partial last block and the completion step; EndSequence follows on
 * every path, failed or stopped ones included. The steps share a Run object for working state and
 * fResult for the outcome. Each block goes from ProcessBlock through Classify to WriteKind, which
 * puts its kind in the ring buffer that TGridThread empties into the block map and the window.
 */
#include "tasks/TMyThread.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <thread>

#include "platform/Device.h"
#include "platform/Process.h"
#include "tasks/BlockKinds.h"
#include "tasks/TBlockMap.h"
#include "tasks/TGridThread.h"
#include "tasks/TRingBuffer.h"
#include "tasks/TSystemCritical.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/WorkerReports.h"

namespace kv {

// An unlisted code gives smUnknown, for which ProcessBlock sends no command and requests a stop.
TSurfaceMode SurfaceModeOf(const std::string& taskType) {
    if (taskType == kCodeVerify) return TSurfaceMode::smVerify;
    if (taskType == kCodeRead) return TSurfaceMode::smRead;
    if (taskType == kCodeButterfly) return TSurfaceMode::smButterfly;
    if (taskType == kCodeErase) return TSurfaceMode::smErase;
    return TSurfaceMode::smUnknown;
}

// Working state of one run. It lives on Execute's stack, so nothing here carries over to another
// run.
struct TMyThread::Run {
    std::shared_ptr<ISurfaceTestView> view;
    TRingBuffer* ring = nullptr;
    DiskRef disk;
    TSurfaceMode mode = TSurfaceMode::smUnknown;
    TBlockLayout L;
    int64_t SectorSize = 512;
    platform::AlignedBuffer buffer;
    std::unique_ptr<platform::IDevice> eraseGuard;  // held open exclusively while an erase runs
    std::optional<TButterfly> butterfly;

    // i counts blocks from 1, CLBA is the number of LBAs covered, CurLBA the position shown, and
    // OldLBA the CLBA of the last window update.
    int64_t i = 0, CLBA = 0, CurLBA = 0, OldLBA = 0;
    TTimeClassCounts t{};
    int64_t Bad = 0;
    long double Percent = 0, CountPercent = 0;
    long double nextWholePercent = 1;  // the percentage whose reach is reported next
    // X and OldX count graph steps, not LBAs; PerX is the LBAs in one step and Y the speed of the
    // last point.
    int64_t X = 0, OldX = 0, PerX = 1, Y = 0;
    int64_t mks = 0;
    uint64_t commandTicks = 0;    // every command's time unrounded: a fast device's blocks take under 1 us
    uint32_t result = kResultOk;  // of the last command
    uint64_t lengthAtStart = 0;   // the device's length in bytes when the test began; 0 when it tells none
    bool looped = false;          // the block loop began
    // Command microseconds since the last graph point and since the last window update. They run
    // apart because the two events come at different moments.
    int64_t speedAcc = 0, updAcc = 0;
    int32_t fCriticalTime = kStartCriticalTime;
    bool UpdateSpeed = true;

    TSystemCritical awake;
    bool raised = false;
    platform::PriorityLevel savedProcess = platform::PriorityLevel::Normal;
    platform::ThreadPriority savedThread = platform::ThreadPriority::Normal;
};

TMyThread::TMyThread(TTestTaskItem& owner, std::shared_ptr<IBlockClock> clock, SleepFn sleep)
    : fOwner(owner), fClock(std::move(clock)), fSleep(std::move(sleep)) {}

// Shutdown is called here, not left to the base class, because Execute uses members that are
// destroyed once this body ends.
TMyThread::~TMyThread() { Shutdown(); }

void TMyThread::ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2, const std::string& m3,
                             const std::string& m4, uint8_t s, int64_t Bads) {
    FStatus.Msgs = {m0, m1, m2, m3, m4};
    FStatus.Status = s;
    FStatus.Bads = Bads;
    SendStatus(fOwner, FStatus);
}

void TMyThread::PutDevInfo() {
    if (!Terminated()) SendDevInfo(fOwner);
}

namespace {
// Drops the fraction: 42.9 gives "42%".
std::string Percentage(long double p) { return std::to_string(static_cast<int64_t>(p)) + "%"; }
}  // namespace

// Sends one command and times it; true means it succeeded. Offset and length are in bytes, so
// 2,048 sectors of 512 become 1,048,576. The length fits 32 bits because Prepare refuses larger
// blocks. The erase pattern is built by the callers beforehand and so stays out of the measured
// time.
bool TMyThread::ProcessBlock(Run& r, int64_t startLBA, int64_t sectors) {
    int64_t Pos64 = startLBA * r.SectorSize;
    const auto len = static_cast<uint32_t>(sectors * r.SectorSize);
    uint32_t dwReturned = 0;
    uint32_t rc = kResultNotCarried;
    const uint64_t t0 = fClock->Ticks();
    switch (r.mode) {
        case TSurfaceMode::smVerify: {
            TVerifyBlock vb;
            vb.StartingOffset = Pos64;
            vb.Length = len;
            rc = r.disk->VerifyDisk(vb);
            break;
        }
        case TSurfaceMode::smRead:
        case TSurfaceMode::smButterfly: rc = r.disk->ReadDisk(r.buffer.data(), Pos64, len, dwReturned); break;
        case TSurfaceMode::smErase: rc = r.disk->WriteDisk(r.buffer.data(), Pos64, len, dwReturned); break;
        case TSurfaceMode::smUnknown: RequestStop(); break;
    }
    const uint64_t t1 = fClock->Ticks();
    r.commandTicks += t1 - t0;
    r.mks = static_cast<int64_t>((t1 - t0) / fClock->TicksPerMicrosecond());
    // A command under a microsecond counts as one, so each block moves speedAcc and updAcc
    // forward. commandTicks keeps the exact time for the totals.
    if (r.mks == 0) r.mks = 1;
    r.result = rc;
    return rc == kResultOk;
}

// Asked only after a failed command, to tell a bad block from a disk that has left. The checks go
// from the code already at hand to the device's length and last to a probe command, which is sent
// only after a plain I/O error.
bool TMyThread::DiskGone(Run& r) {
    if (platform::IsDeviceGone(r.result)) return true;
    const auto device = r.disk->DevHandle();
    if (!device) return false;
    // A removed disk may still answer plain I/O errors: its device then has no length any more,
    uint64_t bytes = 0;
    // A device that told no length at the start proves nothing by telling none now, so it skips
    // this check.
    if (r.lengthAtStart != 0 && (device->lengthBytes(bytes) != 0 || bytes == 0)) return true;
    // or, before the system has noticed the pull, the bus answers that no target is there.
    if (r.result != platform::kErrorIo) return false;
    const uint32_t probe = platform::TestUnitReady(*device);
    if (!platform::IsDeviceGone(probe)) return false;
    // The probe's code replaces the plain I/O error so that the text made by EndAsGone gives the
    // real reason.
    r.result = probe;
    return true;
}

// Setting the error makes EndSequence report the run as failed rather than stopped.
void TMyThread::EndAsGone(Run& r, int64_t blockStart) {
    fResult.error = DiskGoneLine(blockStart, platform::ErrorText(r.result));
    AddLogLine(fResult.error);
}

void TMyThread::SyncParams(Run& r) {
    // A deleted task's window hears no more; a stopped one still learns the run is over.
    if (Terminated() && fOwner.TaskStatus() == tksDeleted) return;
    // LBAs covered since the last update; the window gets them with updAcc, the command time they
    // took.
    const int64_t LBAOffset = std::max<int64_t>(r.CLBA - r.OldLBA, 0);
    r.OldLBA = r.CLBA;
    // The slow-block limit is read only here, so a change in the window takes effect from the next
    // update on.
    r.fCriticalTime = r.view->CriticalTime();
    TUpdParams p;
    p.SetClasses(r.t);
    p.tBad = r.Bad;
    p.lCurLBA = r.CurLBA;
    p.lLBAOff = LBAOffset;
    p.offTime = r.updAcc;
    p.UpdSpeed = r.UpdateSpeed;
    // A run that ended early keeps the percentage it reached.
    p.lCntPercnt = r.CountPercent;
    // True only in the last update, since EndSequence sets TaskFinish just before it; the update
    // sent by Complete still says false.
    p.isDone = r.ring->TaskFinish.load();
    r.view->ASynParams(p);
}

void TMyThread::SyncGraphPoint(Run& r) {
    if (Terminated()) return;
    // Turns the step number back into an LBA: step 3 of 500 LBAs in a range starting at 1,000 is
    // drawn at 2,500.
    r.view->ADrawGraph(r.X * r.PerX + r.L.StartLBA, r.Y);
}

// Lines are dropped once the thread is told to stop, which is why EndSequence writes its closing
// line to the view directly.
void TMyThread::AddLogLine(const std::string& text) {
    if (Terminated()) return;
    if (auto view = fOwner.TestsForm()) view->AddLogLine(text);
}

void TMyThread::WriteKind(char kind) {
    TRingBuffer& ring = *fOwner.RingBuffer();
    if (ring.TryWrite(kind)) return;
    // Full: the map drawer is behind. Wait for room, unless the drawer is gone.
    fRingWaits.fetch_add(1, std::memory_order_relaxed);
    const TGridThread* grid = fOwner.GridThread();
    while (!ring.TryWrite(kind)) {
        // With the drawer gone nobody empties the ring, so the kind is given up instead of waiting
        // forever.
        if (grid->Ended()) return;
        std::this_thread::yield();
    }
}

// Called between whole blocks, so a command under way is finished first. False ends the run. A
// pause can come from the window's button or from the thread itself, and both must be off before
// the test goes on; Stop also works during a pause.
bool TMyThread::HonourButtons(Run& r) {
    const auto stopPressed = [&] { return r.view->btStopModalResult() == kStopOn; };
    const auto paused = [&] { return r.view->btPauseModalResult() == kPauseOn || Paused(); };
    if (stopPressed()) {
        ReportStatus("", "", "", "", kTextStopped, kStatusState, r.Bad);
        fResult.stopped = true;
        return false;
    }
    if (!paused()) return true;
    ReportStatus("", "", "", "", kTextPaused, kStatusState, r.Bad);
    for (;;) {
        if (stopPressed()) {
            ReportStatus("", "", "", "", kTextStopped, kStatusState, r.Bad);
            fResult.stopped = true;
            return false;
        }
        fSleep(3);
        if (Terminated()) return false;
        if (!paused()) break;
    }
    ReportStatus("", "", "", "", kTextExecuting, kStatusState, r.Bad);
    return true;
}

void TMyThread::Execute() {
    Run r;
    r.view = fOwner.TestsForm();
    r.ring = fOwner.RingBuffer();
    r.disk = fOwner.DiskDev();
    r.mode = SurfaceModeOf(fOwner.TaskType());
    r.awake.SetIsCritical(true);
    r.fCriticalTime = kStartCriticalTime;
    r.UpdateSpeed = true;

    ReportStatus("", "", "", "", kTextOpenDisk, kStatusDisk, 0);
    fSleep(200);
    PutDevInfo();

    // An empty text means that the preparation succeeded.
    if (const std::string error = Prepare(r); !error.empty()) {
        fResult.error = error;
        ReportStatus("", "", StatusTimeNow(), "", kTextError, kStatusState, 0);
        AddLogLine(error);
    } else if (Begin(r)) {
        const uint64_t loopStart = fClock->Ticks();
        r.looped = true;
        // Complete runs only if both steps return true; a stop or a lost disk skips the rest.
        if (RunWholeBlocks(r) && RunPartialBlock(r)) Complete(r);
        // Loop time includes pauses, logging and waits for the ring; command time holds the
        // commands alone.
        fResult.loopMicros = static_cast<int64_t>((fClock->Ticks() - loopStart) / fClock->TicksPerMicrosecond());
        fResult.commandMicros = static_cast<int64_t>(r.commandTicks / fClock->TicksPerMicrosecond());
    }
    EndSequence(r);
}

std::string TMyThread::Prepare(Run& r) {
    // The range this task was created with, not whatever the drive object holds now.
    const TSurfaceRange& range = fOwner.SurfaceRange();
    r.SectorSize = range.SectorSize;
    r.L = MakeBlockLayout(range.StartLBA, range.EndLBA, range.BlockSize);

    // At least one whole block is required, which also keeps Begin from dividing by zero.
    if (r.L.SecNum <= 0 || r.L.LBA < 1 || r.SectorSize <= 0 || r.L.StartLBA < 0) return "Invalid test range";
    // With 512-byte sectors, 8,388,607 per block pass, while 8,388,608 make 4,294,967,296 bytes,
    // one more than the limit.
    if (r.L.SecNum * r.SectorSize > kMaxBlockBytes) return "Block too large";
    if (r.mode == TSurfaceMode::smErase) {
        // Overwriting a drive in use (a mounted filesystem) is refused.
        platform::OpenOptions options;
        options.exclusive = true;
        // The handle stays in Run until EndSequence, so the exclusive hold lasts for the whole
        // erase and not just for this check.
        r.eraseGuard = platform::ActiveProvider().open(r.disk->DevID(), options);
        if (!r.eraseGuard->isOpen())
            return "Erase refused: " + r.disk->DevID() + " cannot be opened exclusively (in use or mounted?): " +
                   platform::ErrorText(r.eraseGuard->openError());
    }
    const auto bytes = static_cast<size_t>(r.L.SecNum * r.SectorSize);
    try {
        r.buffer = platform::AlignedBuffer(bytes);
    } catch (const std::bad_alloc&) {
        return "Not enough memory for a block of " + std::to_string(bytes) + " bytes";
    }
    return {};
}

bool TMyThread::Begin(Run& r) {
    if (!Terminated()) r.view->PrepareTest({r.L.StartLBA, r.L.EndLBA, r.L.SecNum, r.mode, r.SectorSize});
    r.PerX = GraphStepWidth(r.L.ShiftLBA);
    // Each good whole block adds an equal share of 99 percent: 0.495 for 200 blocks. Only Complete
    // sets 100.
    r.Percent = 99.0L / static_cast<long double>(r.L.LBA);
    r.CountPercent = 0;

    ReportStatus("", "", StatusTimeNow(), "", kTextExecuting, kStatusState, 0);
    if (Terminated()) return false;
    fSleep(100);
    // The first graph point covers the LBAs from the start, over the time from the start.
    r.OldX = 0;
    r.OldLBA = 0;
    r.speedAcc = r.updAcc = 0;

    // The old priorities must be read before they are raised. The raised flag tells EndSequence
    // that there is something to restore; a return above leaves both untouched.
    r.savedProcess = platform::GetProcessPriority();
    r.savedThread = platform::GetThreadPriority();
    platform::SetProcessPriority(platform::PriorityLevel::Realtime);
    platform::SetThreadPriority(platform::ThreadPriority::TimeCritical);
    r.raised = true;

    if (const auto device = r.disk->DevHandle(); !device || device->lengthBytes(r.lengthAtStart) != 0)
        r.lengthAtStart = 0;
    // RunWholeBlocks takes the presence of this object as its sign to use butterfly order.
    if (r.mode == TSurfaceMode::smButterfly) r.butterfly.emplace(r.L.StartLBA, r.L.EndLBA, r.L.SecNum);
    return true;
}

// Counts and reports a finished block and returns its kind for the map. A bad block adds to Bad
// but not to the percentage or the time classes.
char TMyThread::Classify(Run& r, bool ok, int64_t blockStart) {
    if (!ok) {
        AddLogLine(BadBlockLine(blockStart));
        ++r.Bad;
        ReportStatus("", "", "", "", Percentage(r.CountPercent), kStatusProgress, r.Bad);
        return kKindBad;
    }
    // The whole blocks make 99; the partial block adds nothing beyond that. The
    // progress only grows, so its integer part changes exactly when it reaches the
    // next whole percent: one comparison per block instead of two conversions.
    r.CountPercent = std::min(r.CountPercent + r.Percent, 99.0L);
    if (r.CountPercent >= r.nextWholePercent) {
        // With 200 blocks, the third reaches 1.485, reports "1%" and sets the next mark to 2. With
        // 10 blocks, the first reaches 9.9, reports "9%" and sets it to 10, skipping the
        // percentages between.
        r.nextWholePercent = std::floor(r.CountPercent) + 1;
        ReportStatus("", "", "", "", Percentage(r.CountPercent), kStatusProgress, r.Bad);
    }
    const int64_t ms = r.mks / 1000;
    // Whole milliseconds are compared, and only above the limit: 500,999 microseconds are 500 ms
    // and not logged at a limit of 500.
    if (ms > r.fCriticalTime) AddLogLine(SlowBlockLine(blockStart, ms));
    const char kind = TimeClassKind(r.mks);
    ++r.t[static_cast<size_t>(TimeClassOfKind(kind))];
    return kind;
}

bool TMyThread::RunWholeBlocks(Run& r) {
    for (r.i = 1; r.i <= r.L.LBA; ++r.i) {
        if (Terminated() || !HonourButtons(r)) return false;
        const int64_t blockStart = r.butterfly ? r.butterfly->Next() : r.L.StartLBA + (r.i - 1) * r.L.SecNum;
        if (r.mode == TSurfaceMode::smErase) BuildErasePattern(r.buffer.data(), r.L.SecNum, r.SectorSize, blockStart);
        // Checked again after the pattern is built, so that a stop arriving meanwhile prevents the
        // write.
        if (Terminated()) return false;

        const bool ok = ProcessBlock(r, blockStart, r.L.SecNum);
        fResult.lbasDone += r.L.SecNum;
        r.speedAcc += r.mks;
        r.updAcc += r.mks;
        // Must come before the DiskGone check, or a stopped command could be counted as a bad
        // block.
        if (!ok && Terminated()) return false;  // the failure came from the stop
        // Blocks of a disk that has left are not bad, only out of reach: the test ends.
        if (!ok && DiskGone(r)) {
            EndAsGone(r, blockStart);
            return false;
        }
        if (ok) {
            r.CLBA = r.i * r.L.SecNum;
            r.CurLBA = r.butterfly ? r.butterfly->Peek() : r.L.StartLBA + r.i * r.L.SecNum;
        }
        const char kind = Classify(r, ok, blockStart);
        ++fResult.blocksDone;

        if (r.updAcc >= 900000) {
            SyncParams(r);
            // The excess is kept for the next update: 950,000 leaves 50,000.
            r.updAcc -= 900000;
        }
        // A point is drawn only when a step boundary is crossed. With 2,048-LBA blocks and steps
        // of 5,000, blocks 1 and 2 give X = 0; block 3 reaches 6,144, so X = 1 and the speed is
        // 5,000 LBAs over the time of all three.
        r.X = r.i * r.L.SecNum / r.PerX;
        if (r.X > r.OldX) {
            r.Y = KilobytesPerSecond((r.X - r.OldX) * r.PerX, r.speedAcc, r.SectorSize);
            SyncGraphPoint(r);
            r.speedAcc = 0;
            r.OldX = r.X;
        }
        WriteKind(kind);
    }
    return true;
}

bool TMyThread::RunPartialBlock(Run& r) {
    // No partial block still counts as success, so Complete follows.
    if (r.L.TruncLBA <= 0) return true;
    if (Terminated()) return false;
    // Linear modes: the LBAs after the last whole block. Butterfly: the LBAs left
    // between the front and the back halves.
    const int64_t partStart = BlockStartOf(r.L, r.mode, r.L.LBA);
    r.i = r.L.LBA;
    // The pattern fills the whole buffer, but the command below writes only its first TruncLBA
    // sectors.
    if (r.mode == TSurfaceMode::smErase) BuildErasePattern(r.buffer.data(), r.L.SecNum, r.SectorSize, partStart);
    const bool ok = ProcessBlock(r, partStart, r.L.TruncLBA);
    fResult.lbasDone += r.L.TruncLBA;
    if (!ok && Terminated()) return false;
    if (!ok && DiskGone(r)) {
        EndAsGone(r, partStart);
        return false;
    }
    if (ok) {
        r.updAcc += r.mks;
        r.CLBA = r.L.LBA * r.L.SecNum;
        r.CurLBA = partStart;
    }
    WriteKind(Classify(r, ok, partStart));
    ++fResult.blocksDone;
    if (r.updAcc >= 500000) {
        SyncParams(r);
        r.updAcc -= 500000;
    }
    return true;
}

// Reached when the whole range was covered, bad blocks or not.
void TMyThread::Complete(Run& r) {
    r.CountPercent = 100;
    ReportStatus("", "", "", "", kText100, kStatusState, r.Bad);
    r.CurLBA = r.L.EndLBA;
    SyncParams(r);
    fResult.completed = true;
}

void TMyThread::EndSequence(Run& r) {
    if (r.raised) {
        platform::SetThreadPriority(r.savedThread);
        platform::SetProcessPriority(r.savedProcess);
    }
    const bool failed = !fResult.error.empty();
    // A run that failed before its first block has no progress to tell, and a deleted task's
    // window is left alone. A disk lost during the loop does get this line.
    if (!fResult.completed && (r.looped || !failed) && !(Terminated() && fOwner.TaskStatus() == tksDeleted))
        r.view->AddLogLine(
            StoppedLine(static_cast<int>(r.CountPercent), fResult.blocksDone, fOwner.BlockMap()->Capacity()));
    ReportStatus("", "", "", StatusTimeNow(), kTextCloseDisk, kStatusDisk, r.Bad);
    ReportStatus("", "", "", "", EndStatusText(fResult.completed, failed), kStatusFinished, r.Bad);

    // The map is complete once the drawer has taken every kind out. A paused
    // drawer takes nothing until the finish below, after which it empties the ring.
    const TGridThread* grid = fOwner.GridThread();
    while (r.ring->Buffered_Bytes() > 0 && grid->Started() && !grid->Ended() && !grid->Paused()) fSleep(1);
    // TGridThread may leave its loop right after a batch once this is set, so setting it before
    // the ring is drained could lose kinds written since its last read.
    r.ring->TaskFinish.store(true);

    r.UpdateSpeed = false;
    SyncParams(r);
    SyncGraphPoint(r);
    r.awake.SetIsCritical(false);

    // Run lives until Execute returns, so the exclusive handle, the buffer and the view are
    // released by hand, before the manager hears that the worker has ended.
    r.eraseGuard.reset();
    r.buffer = platform::AlignedBuffer();
    fResult.classes = r.t;
    fResult.Bad = r.Bad;
    r.view.reset();
    // Comes last: the results must be in fResult by the time the manager is told.
    fOwner.Manager().WorkerEnded(fOwner, true);
}

}  // namespace kv
