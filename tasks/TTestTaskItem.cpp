/*
 * Holds the parts of one task together and drives its threads. For a surface test SetupTask copies
 * the drive's range, sizes the block map from it, then makes the ring buffer, window, map drawer
 * and worker; other types get a worker from the manager's factory. Start, Pause and Stop set the
 * threads' flags and record the matching states. Windows are handed out as shared copies under
 * fFormMutex, and the updater is used and detached under fUpdaterMutex.
 */
#include "tasks/TTestTaskItem.h"

#include <chrono>

#include "tasks/ISmartMonView.h"
#include "tasks/ISmartTestView.h"
#include "tasks/TBlockMap.h"
#include "tasks/TGridThread.h"
#include "tasks/THeadlessSurfaceView.h"
#include "tasks/TMyThread.h"
#include "tasks/TRingBuffer.h"
#include "tasks/TTaskManager.h"

namespace kv {

TTestTaskItem::TTestTaskItem(TTaskManager& manager, int index) : fManager(manager), fIndex(index) {}

// Only asks the worker to stop. The join comes as the members are destroyed, FWorkThread first
// because it is declared last.
TTestTaskItem::~TTestTaskItem() {
    if (FWorkThread) FWorkThread->RequestStop();
}

void TTestTaskItem::SetupTask(const std::string& tn, const std::string& two, DiskRef device, uint8_t devno,
                              TTaskUpdater* upd, bool ms, const std::string& TestType) {
    FTaskName = tn;
    FTaskWorkNumber = two;
    FTaskType = TestType;
    FStartTaskDate = 0;
    FComplishedTaskDate = 0;
    FManualStart = ms;
    FTaskStatus = tksInited;
    FThreadStatus = tsInited;
    FDiskDev = std::move(device);
    FDeviceNo = devno;
    FUpdater = upd;

    if (!SurfaceCodeIn(two).empty()) {
        if (FDiskDev) {
            fRange.StartLBA = FDiskDev->DataStartLBA();
            fRange.EndLBA = FDiskDev->DataEndLBA();
            fRange.BlockSize = FDiskDev->BlockSize();
            fRange.SectorSize = FDiskDev->SectorSize();
        }
        const TBlockLayout layout = MakeBlockLayout(fRange.StartLBA, fRange.EndLBA, fRange.BlockSize);
        // A remainder takes one more entry: LBA 10 with TruncLBA 5 gives 11, with TruncLBA 0 it
        // gives 10.
        fBlockMap = std::make_shared<TBlockMap>(layout.LBA + (layout.TruncLBA > 0 ? 1 : 0));
        fRingBuffer = std::make_unique<TRingBuffer>(kTaskRingBufferSize);
        if (const auto& factory = fManager.ViewFactory()) fTestsForm = factory(*this);
        if (!fTestsForm) fTestsForm = std::make_shared<THeadlessSurfaceView>();
        fGridThread = std::make_unique<TGridThread>(*fRingBuffer, *fBlockMap, fTestsForm, fManager.Sleep());
        FWorkThread = std::make_unique<TMyThread>(*this, fManager.Clock(), fManager.Sleep());
    } else if (const WorkerFactory factory = fManager.FindWorkerFactory(TestType)) {
        FWorkThread = factory(*this);
    }
}

void TTestTaskItem::Start() {
    if (FWorkThread) {
        // Written before the thread runs, so a worker that ends at once does not have its final
        // states overwritten by these.
        FThreadStatus = tsStarted;
        FTaskStatus = tksStarted;
        FStartTaskDate = std::time(nullptr);
        FWorkThread->Start();
    }
    if (fGridThread) fGridThread->Start();
}

void TTestTaskItem::Pause() {
    if (FWorkThread) {
        FWorkThread->SetPaused(true);
        FThreadStatus = tsPaused;
        FTaskStatus = tksPaused;
    }
    if (fGridThread) fGridThread->SetPaused(true);
}

void TTestTaskItem::ClearPause() {
    if (FWorkThread) FWorkThread->SetPaused(false);
    if (fGridThread) fGridThread->SetPaused(false);
}

// Requests only: both threads may still be running on return, and ThreadsEnded tells when they are
// done.
void TTestTaskItem::Stop() {
    if (fGridThread) fGridThread->RequestStop();
    if (FWorkThread) {
        FWorkThread->RequestStop();
        FThreadStatus = tsTerminated;
        FTaskStatus = tksStoped;
        FComplishedTaskDate = std::time(nullptr);
    }
}

std::shared_ptr<ISurfaceTestView> TTestTaskItem::TestsForm() const {
    std::lock_guard lock(fFormMutex);
    return fTestsForm;
}

std::shared_ptr<ISmartTestView> TTestTaskItem::SmartTestForm() const {
    std::lock_guard lock(fFormMutex);
    return FSmartTestForm;
}

void TTestTaskItem::SetSmartTestForm(std::shared_ptr<ISmartTestView> form) {
    std::lock_guard lock(fFormMutex);
    FSmartTestForm = std::move(form);
}

std::shared_ptr<ISmartMonView> TTestTaskItem::SmartForm() const {
    std::lock_guard lock(fFormMutex);
    return FSmartForm;
}

void TTestTaskItem::SetSmartForm(std::shared_ptr<ISmartMonView> form) {
    std::lock_guard lock(fFormMutex);
    FSmartForm = std::move(form);
}

void TTestTaskItem::ReleaseWindow() {
    // The windows go outside the lock: a window's end may take its time.
    std::shared_ptr<ISurfaceTestView> surface;
    std::shared_ptr<ISmartTestView> selfTest;
    std::shared_ptr<ISmartMonView> monitor;
    // Declared after the three pointers, so it is destroyed before them and the mutex is free when
    // a window's last reference goes.
    std::lock_guard lock(fFormMutex);
    surface.swap(fTestsForm);
    selfTest.swap(FSmartTestForm);
    monitor.swap(FSmartForm);
}

void TTestTaskItem::WithUpdater(const std::function<void(TTaskUpdater&)>& fn) {
    std::lock_guard lock(fUpdaterMutex);
    if (FUpdater) fn(*FUpdater);
}

bool TTestTaskItem::TryDetachFrontEnd(const TTaskUpdater* from) {
    std::unique_lock lock(fUpdaterMutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(1))) return false;
    // An item that reports to another updater is left untouched, yet the result is true, so the
    // caller does not retry it.
    if (FUpdater == from) {
        FUpdater = nullptr;
        ReleaseWindow();
    }
    return true;
}

bool TTestTaskItem::ThreadsEnded() const {
    // A thread that is missing or was never started counts as ended, so a task without a map
    // drawer depends on its worker alone.
    const auto ended = [](const TTaskThread* t) { return !t || !t->Started() || t->Ended(); };
    return ended(FWorkThread.get()) && ended(fGridThread.get());
}

void TTestTaskItem::WaitForThreads() {
    if (FWorkThread) FWorkThread->Join();
    if (fGridThread) fGridThread->Join();
}

}  // namespace kv
