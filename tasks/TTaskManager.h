// The one task manager: owns every task, keeps a FIFO queue per drive and runs
// the scheduler that starts a drive's next task when the drive is free.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "disk/IDisk.h"
#include "tasks/BlockClock.h"
#include "tasks/Sleep.h"
#include "tasks/TaskTypes.h"

namespace kv {

class ISmartMonView;
class ISmartTestView;
class ISurfaceTestView;
class TTaskThread;
class TTaskUpdater;
class TTestTaskItem;

// Makes the test window of a new surface task (created hidden).
using SurfaceViewFactory = std::function<std::shared_ptr<ISurfaceTestView>(TTestTaskItem&)>;
// Make the window of a new self-test or temperature monitor task (created hidden).
using SmartTestViewFactory = std::function<std::shared_ptr<ISmartTestView>(TTestTaskItem&)>;
using SmartMonViewFactory = std::function<std::shared_ptr<ISmartMonView>(TTestTaskItem&)>;
// Makes the worker of a task type other than the surface tests (self-tests, monitor).
using WorkerFactory = std::function<std::unique_ptr<TTaskThread>(TTestTaskItem&)>;

struct TTaskManagerOptions {
    SleepFn sleep;                       // empty: real sleeps
    std::shared_ptr<IBlockClock> clock;  // empty: the steady clock
    uint32_t lockWaitMs = 5000;
};

class TTaskManager {
public:
    using Lock = std::unique_lock<std::recursive_timed_mutex>;

    explicit TTaskManager(TTaskManagerOptions options = {});
    ~TTaskManager();  // stops the scheduler, asks every worker to stop and waits for it
    TTaskManager(const TTaskManager&) = delete;
    TTaskManager& operator=(const TTaskManager&) = delete;

    // Once, with the number of drives; starts the scheduler.
    void SetupTaskQueue(int n);

    // Null when the lock could not be taken, or when no worker exists for TestType
    // (such a task would hold its drive's queue for ever).
    TTestTaskItem* AddTask(const std::string& wo, const std::string& devDesc, DiskRef device, bool MStart,
                           TTaskUpdater* upd, int DevNo, const std::string& TestType);
    // These give up (false; DeleteTask: nothing done) when the lock cannot be had
    // in time or there is no such task: they never carry on unlocked.
    bool StartTask(int i);
    void DeleteTask(int i);
    bool PauseTask(int i);
    bool ResumeTask(int i);
    bool StopTask(int i);

    // The front end whose updater is `updater` is going: no task reports to it
    // or keeps its window any more. pumpEvents runs the caller's pending events
    // while a worker is in the middle of a report that waits for them.
    void DetachFrontEnd(const TTaskUpdater* updater, const std::function<void()>& pumpEvents);

    // Null, 0 when the lock cannot be had in time.
    TTestTaskItem* GetItem(int Index) const;
    int Count() const;

    int QueueLength() const { return FQueueLength.load(); }
    size_t QueuedCount(int drive) const;
    bool DevBusy(int d) const { return FDevBusy[d].load(); }
    void SetDevBusy(int d, bool v) { FDevBusy[d].store(v); }
    bool TestCritical(int d) const { return FTestCritical[d].load(); }
    void SetTestCritical(int d, bool v) { FTestCritical[d].store(v); }
    bool CriticalTestStarted() const { return FCriticalTestStarted.load(); }
    void SetCriticalTestStarted(bool v) { FCriticalTestStarted.store(v); }
    bool Active() const { return FActive.load(); }
    // Deleted tasks of the drive whose workers have not wound down yet.
    int WindingDown(int d) const { return FWindingDown[d].load(); }

    // The lock (re-entrant), taken with the bounded wait; check owns_lock().
    Lock TakeLock() const;

    // Called by a worker at its end (waits for the lock however long it takes): tksFinished unless the task
    // was deleted, tsTerminated, the drive's marks cleared, a winding-down count released.
    void WorkerEnded(TTestTaskItem& task, bool surfaceTest);

    void SetSurfaceViewFactory(SurfaceViewFactory f) { fViewFactory = std::move(f); }
    const SurfaceViewFactory& ViewFactory() const { return fViewFactory; }
    void SetSmartTestViewFactory(SmartTestViewFactory f) { fSmartTestViewFactory = std::move(f); }
    void SetSmartMonViewFactory(SmartMonViewFactory f) { fSmartMonViewFactory = std::move(f); }
    // The self-tests and the monitor have their workers from the start; tests replace them.
    void SetWorkerFactory(const std::string& code, WorkerFactory f) { fWorkerFactories[code] = std::move(f); }
    WorkerFactory FindWorkerFactory(const std::string& code) const;
    const SleepFn& Sleep() const { return fSleep; }
    const std::shared_ptr<IBlockClock>& Clock() const { return fClock; }

private:
    void ScheduleLoop();
    void SchedulerNap(uint32_t ms);
    void StopScheduler();
    void ScheduleTurn(int drive);
    // A running task was deleted or stopped: its drive's marks go, and the drive
    // waits for the worker to wind down before its next task.
    void DriveReleased(TTestTaskItem& task);
    void RecountTestCritical(int drive);
    void RegisterBuiltInWorkers();

    const bool fRealSleep;  // no sleep given: the scheduler's naps end when it is asked to stop
    SleepFn fSleep;
    std::shared_ptr<IBlockClock> fClock;
    const uint32_t fLockWaitMs;
    // Lock order: this lock, then an item's window lock. Nothing holds this lock
    // while it takes an item's updater lock (DetachFrontEnd lists the items first)
    // or waits for the user-interface thread, so that thread can always take it;
    // the timed take (TakeLock) bounds the wait should that ever change.
    mutable std::recursive_timed_mutex fMutex;
    std::deque<std::unique_ptr<TTestTaskItem>> fItems;  // never shrinks: indexes are identities
    std::vector<std::deque<TTestTaskItem*>> FTaskQueues;
    std::atomic<int> FQueueLength{0};
    std::unique_ptr<std::atomic<bool>[]> FDevBusy;
    std::unique_ptr<std::atomic<bool>[]> FTestCritical;
    std::unique_ptr<std::atomic<int>[]> FWindingDown;
    // Per drive, the task started last: the drive's next task waits until its
    // worker has returned and its map drawer has ended (a worker reports its end
    // before it returns, and the drawer may still be emptying the ring).
    std::vector<const TTestTaskItem*> fLastStarted;
    std::atomic<bool> FCriticalTestStarted{false};
    std::atomic<bool> FActive{true};
    std::atomic<bool> fSchedulerStop{false};
    std::mutex fStopMutex;
    std::condition_variable fStopSignal;
    std::thread FScheduler;
    SurfaceViewFactory fViewFactory;
    SmartTestViewFactory fSmartTestViewFactory;
    SmartMonViewFactory fSmartMonViewFactory;
    std::map<std::string, WorkerFactory> fWorkerFactories;
};

// The program's one task manager.
TTaskManager& TaskManager();

}  // namespace kv
