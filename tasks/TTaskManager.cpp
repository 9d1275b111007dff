#include "tasks/TTaskManager.h"

#include <chrono>
#include <condition_variable>

#include "tasks/SelfTestStatus.h"
#include "tasks/THeadlessSmartMonView.h"
#include "tasks/THeadlessSmartTestView.h"
#include "tasks/TSMARTMon.h"
#include "tasks/TSmartTest.h"
#include "tasks/TTaskThread.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

TTaskManager::TTaskManager(TTaskManagerOptions options)
    : fRealSleep(!options.sleep),
      fSleep(options.sleep ? std::move(options.sleep) : RealSleep()),
      fClock(options.clock ? std::move(options.clock) : SteadyBlockClock()),
      fLockWaitMs(options.lockWaitMs) {
    RegisterBuiltInWorkers();
}

// Each self-test and the monitor get their window from the front end (a
// headless one without a front end) and a worker that reports to it.
void TTaskManager::RegisterBuiltInWorkers() {
    for (const char* code : {kCodeShortTest, kCodeExtendedTest, kCodeConveyanceTest}) {
        SetWorkerFactory(code, [this](TTestTaskItem& task) -> std::unique_ptr<TTaskThread> {
            std::shared_ptr<ISmartTestView> view = fSmartTestViewFactory ? fSmartTestViewFactory(task) : nullptr;
            if (!view) view = std::make_shared<THeadlessSmartTestView>();
            task.SetSmartTestForm(view);
            return std::make_unique<TSmartTest>(task, *SelfTestKindOf(task.TaskType()), view, fSleep);
        });
    }
    SetWorkerFactory(kCodeMonitor, [this](TTestTaskItem& task) -> std::unique_ptr<TTaskThread> {
        std::shared_ptr<ISmartMonView> view = fSmartMonViewFactory ? fSmartMonViewFactory(task) : nullptr;
        if (!view) view = std::make_shared<THeadlessSmartMonView>();
        task.SetSmartForm(view);
        return std::make_unique<TSMARTMon>(task, view, fSleep);
    });
}

TTaskManager::~TTaskManager() {
    FActive = false;
    StopScheduler();
    for (auto& item : fItems)
        if (TTaskThread* worker = item->WorkThread()) worker->RequestStop();
    for (auto& item : fItems) item->WaitForThreads();
    fItems.clear();
}

TTaskManager::Lock TTaskManager::TakeLock() const {
    Lock lock(fMutex, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::milliseconds(fLockWaitMs));
    return lock;
}

void TTaskManager::SetupTaskQueue(int n) {
    // A later set-up (a new start-up in the same process, as the GUI tests do) replaces the scheduler.
    if (FScheduler.joinable()) {
        StopScheduler();
        fSchedulerStop = false;
    }
    {
        std::lock_guard lock(fMutex);  // set-up: worth waiting for
        FTaskQueues.assign(static_cast<size_t>(n), {});
        FDevBusy = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(n));
        FTestCritical = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(n));
        FWindingDown = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(n));
        fLastStarted.assign(static_cast<size_t>(n), nullptr);
        FQueueLength = n;
    }
    FScheduler = std::thread([this] {
        SchedulerNap(100);
        ScheduleLoop();
    });
}

void TTaskManager::StopScheduler() {
    {
        std::lock_guard lock(fStopMutex);
        fSchedulerStop = true;
    }
    fStopSignal.notify_all();
    if (FScheduler.joinable()) FScheduler.join();
}

void TTaskManager::SchedulerNap(uint32_t ms) {
    if (!fRealSleep) {
        fSleep(ms);
        return;
    }
    // The real wait ends early when the scheduler is asked to stop: the program's end waits for no nap.
    std::unique_lock lock(fStopMutex);
    fStopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fSchedulerStop.load(); });
}

TTestTaskItem* TTaskManager::AddTask(const std::string& wo, const std::string& devDesc, DiskRef device, bool MStart,
                                     TTaskUpdater* upd, int DevNo, const std::string& TestType) {
    Lock lock = TakeLock();
    if (!lock.owns_lock()) return nullptr;
    auto item = std::make_unique<TTestTaskItem>(*this, static_cast<int>(fItems.size()));
    TTestTaskItem* task = item.get();
    fItems.push_back(std::move(item));
    task->SetupTask(devDesc, wo, std::move(device), static_cast<uint8_t>(DevNo), upd, MStart, TestType);
    if (!task->WorkThread()) {
        // Nobody would ever end it: it would hold its drive's queue for ever. Nobody has seen it yet.
        fItems.pop_back();
        return nullptr;
    }
    if (IsCriticalCode(TestType)) SetTestCritical(DevNo, true);
    FTaskQueues[static_cast<size_t>(DevNo)].push_back(task);
    return task;
}

bool TTaskManager::StartTask(int i) {
    Lock lock = TakeLock();
    TTestTaskItem* task = lock.owns_lock() ? GetItem(i) : nullptr;
    if (!task) return false;
    SetDevBusy(task->DeviceNo(), true);
    fLastStarted[task->DeviceNo()] = task;
    task->Start();
    return true;
}

namespace {
bool IsRunningStatus(ENMTaskStatus s) {
    return s != tksInited && s != tksFinished && s != tksStoped && s != tksDeleted;
}
}  // namespace

void TTaskManager::DriveReleased(TTestTaskItem& task) {
    const int d = task.DeviceNo();
    SetDevBusy(d, false);
    RecountTestCritical(d);
    // The drive stays closed to its next task until this worker has wound down.
    TTaskThread* worker = task.WorkThread();
    if (worker && worker->Started() && !worker->Ended() && task.MarkWindingDown()) ++FWindingDown[d];
}

// A drive is marked critical while a critical test waits in its queue.
void TTaskManager::RecountTestCritical(int d) {
    bool critical = false;
    for (const TTestTaskItem* t : FTaskQueues[static_cast<size_t>(d)])
        if (t->TaskStatus() != tksDeleted && IsCriticalCode(t->TaskType())) critical = true;
    SetTestCritical(d, critical);
}

void TTaskManager::DeleteTask(int i) {
    Lock lock = TakeLock();
    TTestTaskItem* task = lock.owns_lock() ? GetItem(i) : nullptr;
    if (!task) return;
    if (IsRunningStatus(task->TaskStatus())) DriveReleased(*task);
    if (TTaskThread* worker = task->WorkThread()) worker->RequestStop();
    // The worker's end lets the map drawer empty the ring: a paused drawer would hold it for ever.
    task->ClearPause();
    fSleep(100);
    task->SetThreadStatus(tsTerminated);
    task->SetTaskStatus(tksDeleted);
    task->ReleaseWindow();
}

bool TTaskManager::PauseTask(int i) {
    Lock lock = TakeLock();
    TTestTaskItem* task = lock.owns_lock() ? GetItem(i) : nullptr;
    if (!task) return false;
    task->Pause();
    return true;
}

bool TTaskManager::ResumeTask(int i) {
    Lock lock = TakeLock();
    TTestTaskItem* task = lock.owns_lock() ? GetItem(i) : nullptr;
    if (!task) return false;
    task->Resume();
    return true;
}

bool TTaskManager::StopTask(int i) {
    Lock lock = TakeLock();
    TTestTaskItem* task = lock.owns_lock() ? GetItem(i) : nullptr;
    if (!task) return false;
    const bool running = IsRunningStatus(task->TaskStatus());
    task->Stop();
    if (running) DriveReleased(*task);
    return true;
}

void TTaskManager::DetachFrontEnd(const TTaskUpdater* updater, const std::function<void()>& pumpEvents) {
    // Every task, however long the lock takes: one left attached would report to a freed list.
    std::vector<TTestTaskItem*> tasks;
    {
        std::lock_guard lock(fMutex);
        for (const auto& item : fItems) tasks.push_back(item.get());
    }
    for (TTestTaskItem* task : tasks)
        while (!task->TryDetachFrontEnd(updater)) pumpEvents();
}

TTestTaskItem* TTaskManager::GetItem(int Index) const {
    Lock lock = TakeLock();
    if (!lock.owns_lock()) return nullptr;
    return Index >= 0 && Index < static_cast<int>(fItems.size()) ? fItems[static_cast<size_t>(Index)].get() : nullptr;
}

int TTaskManager::Count() const {
    Lock lock = TakeLock();
    if (!lock.owns_lock()) return 0;
    return static_cast<int>(fItems.size());
}

size_t TTaskManager::QueuedCount(int drive) const {
    Lock lock = TakeLock();
    if (!lock.owns_lock()) return 0;
    return FTaskQueues[static_cast<size_t>(drive)].size();
}

WorkerFactory TTaskManager::FindWorkerFactory(const std::string& code) const {
    const auto it = fWorkerFactories.find(code);
    return it == fWorkerFactories.end() ? WorkerFactory() : it->second;
}

void TTaskManager::WorkerEnded(TTestTaskItem& task, bool surfaceTest) {
    // No bounded wait: the end must be recorded, and the queues are not read unlocked.
    std::lock_guard lock(fMutex);
    if (task.TaskStatus() != tksDeleted) task.SetTaskStatus(tksFinished);
    task.SetThreadStatus(tsTerminated);
    const int d = task.DeviceNo();
    SetDevBusy(d, false);
    RecountTestCritical(d);
    if (surfaceTest) SetCriticalTestStarted(false);
    if (task.ClearWindingDown()) --FWindingDown[d];
}

void TTaskManager::ScheduleLoop() {
    while (FActive && !fSchedulerStop) {
        // No drives: a pass would take no time and the loop would spin.
        if (FQueueLength == 0) SchedulerNap(200);
        for (int d = 0; d < FQueueLength; ++d) {
            if (fSchedulerStop) return;
            // A drive's turn costs 200 ms; the turn comes first, so a task queued
            // on a free drive starts when the scheduler reaches the drive, not 200 ms later.
            ScheduleTurn(d);
            SchedulerNap(100);
            SchedulerNap(100);
        }
    }
}

void TTaskManager::ScheduleTurn(int d) {
    Lock lock = TakeLock();
    if (DevBusy(d) || WindingDown(d) > 0 || (TestCritical(d) && CriticalTestStarted())) {
        lock = Lock();
        SchedulerNap(10);
        return;
    }
    auto& queue = FTaskQueues[static_cast<size_t>(d)];
    if (!lock.owns_lock() || queue.empty()) return;
    if (const TTestTaskItem* last = fLastStarted[static_cast<size_t>(d)]; last && !last->ThreadsEnded()) {
        lock = Lock();
        SchedulerNap(10);
        return;
    }
    TTestTaskItem* task = queue.front();
    queue.pop_front();
    if (task->TaskStatus() == tksDeleted) {
        RecountTestCritical(d);
        return;
    }
    if (task->ManualStart()) {
        task->SetThreadStatus(tsWait);
        return;
    }
    if (IsCriticalCode(task->TaskType())) SetCriticalTestStarted(true);
    StartTask(task->Index());
}

TTaskManager& TaskManager() {
    static TTaskManager manager;
    return manager;
}

}  // namespace kv
