// One task: a drive, a type, a worker and (surface tests) a test window, a
// ring buffer, a kept block map and a map drawer.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "disk/IDisk.h"
#include "tasks/TaskTypes.h"

namespace kv {

class ISmartMonView;
class ISmartTestView;
class ISurfaceTestView;
class TBlockMap;
class TGridThread;
class TRingBuffer;
class TTaskManager;
class TTaskThread;
class TTaskUpdater;

// The range a surface task was created with: it stays with the task, so a
// later task on the same drive never changes what this one tests or erases.
struct TSurfaceRange {
    int64_t StartLBA = 0;
    int64_t EndLBA = 0;
    int64_t BlockSize = 0;
    int64_t SectorSize = 512;
};

class TTestTaskItem {
public:
    TTestTaskItem(TTaskManager& manager, int index);
    ~TTestTaskItem();
    TTestTaskItem(const TTestTaskItem&) = delete;
    TTestTaskItem& operator=(const TTestTaskItem&) = delete;

    // tn: drive description, two: Task ID. Surface tests take their range from
    // the drive object now (the creation function has just written it there).
    void SetupTask(const std::string& tn, const std::string& two, DiskRef device, uint8_t devno, TTaskUpdater* upd,
                   bool ms, const std::string& TestType);
    void Start();
    void Resume() { Start(); }
    void Pause();
    void Stop();
    // Clears a pause of the worker and the map drawer (a deleted task must wind down).
    void ClearPause();

    int Index() const { return fIndex; }
    TTaskManager& Manager() const { return fManager; }
    const std::string& TaskName() const { return FTaskName; }
    const std::string& TaskWorkNumber() const { return FTaskWorkNumber; }
    const std::string& TaskType() const { return FTaskType; }
    std::time_t StartTaskDate() const { return FStartTaskDate.load(); }
    std::time_t ComplishedTaskDate() const { return FComplishedTaskDate.load(); }
    ENMTaskStatus TaskStatus() const { return FTaskStatus.load(); }
    void SetTaskStatus(ENMTaskStatus s) { FTaskStatus.store(s); }
    ENMThreadStatus ThreadStatus() const { return FThreadStatus.load(); }
    void SetThreadStatus(ENMThreadStatus s) { FThreadStatus.store(s); }
    bool ManualStart() const { return FManualStart; }
    void SetManualStart(bool v) { FManualStart = v; }
    const DiskRef& DiskDev() const { return FDiskDev; }
    uint8_t DeviceNo() const { return FDeviceNo; }
    // Runs fn with the task's updater unless the front end has gone; the
    // updater cannot be detached while fn runs.
    void WithUpdater(const std::function<void(TTaskUpdater&)>& fn);
    // The front end whose updater is `from` is going: later reports are dropped
    // and the window released. False while a report is under way (it may be
    // waiting for the caller's thread): the caller handles its events and retries.
    bool TryDetachFrontEnd(const TTaskUpdater* from);
    const TSurfaceRange& SurfaceRange() const { return fRange; }

    TTaskThread* WorkThread() const { return FWorkThread.get(); }
    // Surface tests only (null otherwise, and the window null once released).
    std::shared_ptr<ISurfaceTestView> TestsForm() const;
    TRingBuffer* RingBuffer() const { return fRingBuffer.get(); }
    const std::shared_ptr<TBlockMap>& BlockMap() const { return fBlockMap; }
    TGridThread* GridThread() const { return fGridThread.get(); }

    // Self-tests and monitors: their window (null otherwise, and once released).
    std::shared_ptr<ISmartTestView> SmartTestForm() const;
    void SetSmartTestForm(std::shared_ptr<ISmartTestView> form);
    std::shared_ptr<ISmartMonView> SmartForm() const;
    void SetSmartForm(std::shared_ptr<ISmartMonView> form);

    // Drops the task's reference to its window; the worker and the map drawer
    // keep theirs until they end.
    void ReleaseWindow();
    // Joins the worker and the map drawer (program end, tests).
    void WaitForThreads();
    // Neither the worker nor the map drawer runs any more (or ever ran).
    bool ThreadsEnded() const;

    // The manager marks a task deleted or stopped while its worker ran; the
    // worker's end clears the mark (and the drive's winding-down count). Each
    // says whether it changed the mark, so the count moves once per task.
    bool MarkWindingDown() { return !fWindingDown.exchange(true); }
    bool ClearWindingDown() { return fWindingDown.exchange(false); }

private:
    std::atomic<bool> fWindingDown{false};
    TTaskManager& fManager;
    const int fIndex;
    std::string FTaskName;
    std::string FTaskWorkNumber;
    std::string FTaskType;
    std::atomic<std::time_t> FStartTaskDate{0};
    std::atomic<std::time_t> FComplishedTaskDate{0};
    std::atomic<ENMTaskStatus> FTaskStatus{tksInited};
    std::atomic<ENMThreadStatus> FThreadStatus{tsInited};
    bool FManualStart = false;
    DiskRef FDiskDev;
    uint8_t FDeviceNo = 0;
    // Held by a worker while it reports, and a report may wait for the user-interface
    // thread (a blocking queued call): whoever detaches a front end only tries it
    // (TryDetachFrontEnd) and handles its events between tries. Taken under no
    // other lock; under it only the front end's own (its task list's) are taken.
    std::timed_mutex fUpdaterMutex;
    TTaskUpdater* FUpdater = nullptr;
    TSurfaceRange fRange;
    // Guards the window pointers only: nothing is taken under it, and windows are
    // released after it (ReleaseWindow). The manager takes it under its own lock.
    mutable std::mutex fFormMutex;
    std::shared_ptr<ISurfaceTestView> fTestsForm;
    std::shared_ptr<ISmartTestView> FSmartTestForm;
    std::shared_ptr<ISmartMonView> FSmartForm;
    std::shared_ptr<TBlockMap> fBlockMap;
    std::unique_ptr<TRingBuffer> fRingBuffer;
    // Threads last: they go first and may use everything above until joined.
    std::unique_ptr<TGridThread> fGridThread;
    std::unique_ptr<TTaskThread> FWorkThread;
};

}  // namespace kv
