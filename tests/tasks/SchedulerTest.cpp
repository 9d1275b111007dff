// The scheduler's rules: one task per drive, one surface test in the program,
// deleted tasks, winding-down workers, monitors that never end.
#include <gtest/gtest.h>

#include <map>

#include "TaskTestSupport.h"

namespace kv {
namespace {

using test::WaitFor;

// A self-test or monitor stand-in: runs until released (or, unless it ignores
// stops, until asked to stop), then ends as a worker ends.
class HeldWorker final : public TTaskThread {
public:
    // The manager passes the task in; the reference has to outlive the worker, because Execute
    // uses it once more as its last act.
    explicit HeldWorker(TTestTaskItem& task) : fTask(task) {}
    // Shutdown is called here and not left to the base class: Execute reads release and ignoreStop
    // from the worker's thread, and both are gone once this destructor has finished.
    ~HeldWorker() override { Shutdown(); }
    // Atomic because the test's thread sets it while the worker's thread polls it.
    std::atomic<bool> release{false};
    // With this set a stop request no longer ends the loop, so the test that sets it must also set
    // release.
    std::atomic<bool> ignoreStop{false};

protected:
    // Polls every 100 microseconds. Either way out of the loop leads to the same report, so a
    // worker stopped by a deletion tells the manager of its end just as a released one does.
    void Execute() override {
        while (!release && (ignoreStop || !Terminated())) std::this_thread::sleep_for(std::chrono::microseconds(100));
        fTask.Manager().WorkerEnded(fTask, false);
    }

private:
    TTestTaskItem& fTask;
};

// Drive numbers here are just queue numbers: all tasks share one simulated disk. Surface tests run
// with the manager's own worker and a recorded window, self-tests and monitors with a HeldWorker,
// and both stay running until End or a deletion.
class Scheduler : public ::testing::Test {
protected:
    void SetUp() override {
        TTaskManagerOptions options;
        options.sleep = test::FastSleep();
        manager = std::make_unique<TTaskManager>(options);
        // The window is paused before anyone else can see it, so a surface test cannot run through
        // its short range before the test looks at it.
        manager->SetSurfaceViewFactory([this](TTestTaskItem& t) {
            auto view = std::make_shared<THeadlessSurfaceView>();
            view->PressPause();  // holds the surface test between blocks until the test ends it
            std::lock_guard lock(mutex);
            views[t.Index()] = view;
            return view;
        });
        for (const char* code : {kCodeShortTest, kCodeMonitor}) {
            manager->SetWorkerFactory(code, [this](TTestTaskItem& t) {
                auto w = std::make_unique<HeldWorker>(t);
                std::lock_guard lock(mutex);
                // A borrowed pointer: ownership goes to the manager with the return value, so the
                // entry is good only as long as the task's worker exists.
                held[t.Index()] = w.get();
                return w;
            });
        }
        manager->SetupTaskQueue(3);
        disk = std::make_shared<test::TimedDisk>("sim:d0", 512, clock);
        disk->Identify();
        // Both ends count, so 0 to 99 is 100 sectors, or ten blocks of 10.
        disk->SetDataStartLBA(0);
        disk->SetDataEndLBA(99);
        disk->SetBlockSize(10);
    }
    // The manager goes first, while the maps and the mutex that its factories use still exist.
    void TearDown() override { manager.reset(); }

    // Builds the name from the code, for example "S1" and "-Short Test" give "S1-Short Test". A
    // refusal is reported with EXPECT and -1, since a fatal assertion cannot be used in a function
    // that returns a value.
    int Add(int drive, const std::string& code, bool manualStart = false) {
        TTestTaskItem* t =
            manager->AddTask(code + TaskIdSuffix(code), "SIMDISK-SN123", disk, manualStart, nullptr, drive, code);
        EXPECT_NE(t, nullptr);
        return t ? t->Index() : -1;
    }
    // GetItem gives null when the manager's lock stays taken, as the lock tests below show. The
    // reference relies on nobody holding it that long here.
    TTestTaskItem& Task(int i) { return *manager->GetItem(i); }
    bool Started(int i) { return Task(i).TaskStatus() == tksStarted; }
    // Sees just the started state, so a task that had already ended would be missed. The held
    // workers and paused windows keep it visible.
    bool WaitStarted(int i) {
        return WaitFor([&] { return Started(i); });
    }
    // Several full passes of the scheduler over the three drives.
    void LetSchedulerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }
    // Asks for the end and returns without waiting for it. The task must have its window or worker
    // recorded already: held[i] for an unknown index would insert a null pointer and use it.
    void End(int i) {
        std::lock_guard lock(mutex);
        if (views.count(i))
            views[i]->PressStop();
        else
            held[i]->release = true;
    }
    // Waits for the thread itself, which is not the same as the task's status: a deleted task has
    // tksDeleted while its worker may still be running.
    bool WaitEnded(int i) {
        return WaitFor([&] { return Task(i).WorkThread()->Ended(); });
    }

    test::SimDrive sim{"sectors = 1000\n"};
    test::FakeClock clock;
    std::shared_ptr<test::TimedDisk> disk;
    std::mutex mutex;
    // Shared ownership keeps a window usable here even after its task has been deleted and has let
    // go of it.
    std::map<int, std::shared_ptr<THeadlessSurfaceView>> views;
    std::map<int, HeldWorker*> held;
    // Declared last so that it is also destroyed first, ahead of the disk, maps and mutex above.
    std::unique_ptr<TTaskManager> manager;
};

TEST_F(Scheduler, SecondTaskOfADriveWaitsForTheFirstToEnd) {
    const int a = Add(0, kCodeShortTest);
    const int b = Add(0, kCodeShortTest);
    ASSERT_TRUE(WaitStarted(a));
    // Gives the scheduler time to make the mistake. Without it the next check would pass merely
    // because no pass had reached b yet.
    LetSchedulerRun();
    EXPECT_EQ(Task(b).TaskStatus(), tksInited);
    End(a);
    ASSERT_TRUE(WaitStarted(b));
    // Checked without waiting: b may start only after the end of a has been recorded.
    EXPECT_EQ(Task(a).TaskStatus(), tksFinished);
}

TEST_F(Scheduler, SelfTestAndSurfaceTestOnTwoDrivesRunSideBySide) {
    const int s = Add(0, kCodeShortTest);
    const int v = Add(1, kCodeVerify);
    ASSERT_TRUE(WaitStarted(s));
    ASSERT_TRUE(WaitStarted(v));
    EXPECT_TRUE(manager->CriticalTestStarted());
    End(v);
    ASSERT_TRUE(WaitEnded(v));
    // No polling here either, so both marks have to be cleared before the worker's thread counts
    // as ended.
    EXPECT_FALSE(manager->CriticalTestStarted());
    EXPECT_FALSE(manager->DevBusy(1));
}

// Drive 1 queues s1 then r1, drive 2 just s2. While v0 runs, the surface test r1 holds back all of
// drive 1, even the self-test s1 at its front, but s2 may start. When v0 ends, s1 runs first and
// r1 follows it.
TEST_F(Scheduler, OneSurfaceTestInTheProgram) {
    const int v0 = Add(0, kCodeVerify);
    ASSERT_TRUE(WaitStarted(v0));
    const int s1 = Add(1, kCodeShortTest);  // in front of a surface test: the drive is skipped
    const int r1 = Add(1, kCodeRead);
    const int s2 = Add(2, kCodeShortTest);  // no surface test queued on drive 2
    // Shows that the scheduler is getting past drive 1, so the two waiting tasks are skipped and
    // not just late.
    ASSERT_TRUE(WaitStarted(s2));
    LetSchedulerRun();
    EXPECT_EQ(Task(s1).TaskStatus(), tksInited);
    EXPECT_EQ(Task(r1).TaskStatus(), tksInited);
    End(v0);
    ASSERT_TRUE(WaitStarted(s1));
    LetSchedulerRun();
    EXPECT_EQ(Task(r1).TaskStatus(), tksInited);  // behind the running self-test
    End(s1);
    ASSERT_TRUE(WaitStarted(r1));
    End(r1);
    End(s2);
}

// A self-test that ends with a surface test queued behind it must not let that
// surface test start while another drive's surface test runs.
TEST_F(Scheduler, SurfaceTestBehindAnEndingSelfTestStillWaitsItsTurn) {
    // Started before r1 is queued, because a surface test behind it would have kept it waiting
    // once v0 was running.
    const int s1 = Add(1, kCodeShortTest);
    ASSERT_TRUE(WaitStarted(s1));
    const int v0 = Add(0, kCodeVerify);
    ASSERT_TRUE(WaitStarted(v0));
    const int r1 = Add(1, kCodeRead);
    End(s1);
    ASSERT_TRUE(WaitEnded(s1));
    // The end of s1 must not clear the drive's critical mark, since r1 is still in the queue. If
    // it did, r1 would look like a harmless task and start beside v0.
    EXPECT_TRUE(manager->TestCritical(1));
    LetSchedulerRun();
    EXPECT_EQ(Task(r1).TaskStatus(), tksInited);
    End(v0);
    ASSERT_TRUE(WaitStarted(r1));
    End(r1);
}

TEST_F(Scheduler, DeletedQueuedTaskIsDiscardedAtTheFront) {
    const int a = Add(0, kCodeShortTest);
    ASSERT_TRUE(WaitStarted(a));
    const int b = Add(0, kCodeVerify);
    const int c = Add(0, kCodeShortTest);
    manager->DeleteTask(b);
    // The deletion shows at once, although a still runs in front of b.
    EXPECT_EQ(Task(b).TaskStatus(), tksDeleted);
    EXPECT_EQ(Task(b).ThreadStatus(), tsTerminated);
    // The busy mark belongs to a, so deleting a task that has not started must leave it set.
    EXPECT_TRUE(manager->DevBusy(0));
    EXPECT_EQ(Task(b).TestsForm(), nullptr);
    End(a);
    ASSERT_TRUE(WaitStarted(c));
    // The scheduler went past b to c without running its thread.
    EXPECT_FALSE(Task(b).WorkThread()->Started());
    EXPECT_EQ(manager->QueuedCount(0), 0u);
    // The critical mark came from b alone and has to go with it; left behind, it would hold drive
    // 0 back whenever another drive runs a surface test.
    EXPECT_FALSE(manager->TestCritical(0));
    End(c);
}

TEST_F(Scheduler, NextTaskWaitsUntilTheDeletedWorkerHasWoundDown) {
    const int a = Add(0, kCodeShortTest);
    ASSERT_TRUE(WaitStarted(a));
    // Otherwise the worker would leave its loop on the stop request, and the count of 1 below
    // might already be back to 0.
    held[a]->ignoreStop = true;  // takes its time to wind down
    const int b = Add(0, kCodeShortTest);
    manager->DeleteTask(a);
    // Deleting clears the busy mark immediately, so it is the winding-down count that keeps b from
    // starting on a drive still in use.
    EXPECT_FALSE(manager->DevBusy(0));
    EXPECT_EQ(manager->WindingDown(0), 1);
    LetSchedulerRun();
    EXPECT_EQ(Task(b).TaskStatus(), tksInited);
    End(a);
    ASSERT_TRUE(WaitStarted(b));
    EXPECT_EQ(Task(a).TaskStatus(), tksDeleted);  // the worker's end keeps the deletion
    EXPECT_EQ(manager->WindingDown(0), 0);
    EXPECT_TRUE(manager->DevBusy(0));  // the new task's mark survives the old worker's end
    End(b);
}

TEST_F(Scheduler, DeletingARunningSurfaceTestFreesTheDrive) {
    const int v = Add(0, kCodeVerify);
    ASSERT_TRUE(WaitStarted(v));
    const int s = Add(0, kCodeShortTest);
    // The window is still paused from the factory, so the deletion has to get a waiting surface
    // test to end without anyone pressing Stop.
    manager->DeleteTask(v);
    ASSERT_TRUE(WaitStarted(s));
    // Checked without polling: the start of s must itself imply that the worker and the map drawer
    // are done.
    EXPECT_TRUE(Task(v).WorkThread()->Ended());
    EXPECT_TRUE(Task(v).GridThread()->Ended());
    EXPECT_FALSE(manager->CriticalTestStarted());
    End(s);
}

// Paused from the task list (worker and map drawer), then stopped from its window:
// the drawer ends too, and the drive's next task waits for both to have ended.
TEST_F(Scheduler, APausedSurfaceTestStoppedFromItsWindowEndsBeforeTheNextTask) {
    const int v = Add(0, kCodeVerify);
    ASSERT_TRUE(WaitStarted(v));
    // A second pause on top of the window's own. Stop has to get the test out of both.
    ASSERT_TRUE(manager->PauseTask(v));
    const int s = Add(0, kCodeShortTest);
    End(v);
    ASSERT_TRUE(WaitStarted(s));
    EXPECT_TRUE(Task(v).WorkThread()->Ended());
    EXPECT_TRUE(Task(v).GridThread()->Ended());
    End(s);
}

TEST_F(Scheduler, MonitorHoldsItsDriveUntilDeleted) {
    const int m = Add(0, kCodeMonitor);
    ASSERT_TRUE(WaitStarted(m));
    const int s = Add(0, kCodeShortTest);
    LetSchedulerRun();
    EXPECT_EQ(Task(s).TaskStatus(), tksInited);
    // No End is needed: ignoreStop is false, so the stop request lets the worker leave its loop.
    manager->DeleteTask(m);
    ASSERT_TRUE(WaitStarted(s));
    End(s);
}

TEST_F(Scheduler, OnlySurfaceTestsMarkTheirDriveCritical) {
    const struct {
        const char* code;
        bool critical;
    } cases[] = {{kCodeShortTest, false}, {kCodeMonitor, false}, {kCodeVerify, true}};
    // A drive of its own for each case, so that no mark carries over. Three cases use up the three
    // queues made in SetUp.
    int drive = 0;
    for (const auto& c : cases) {
        // Keep the drive busy so the task stays queued.
        manager->SetDevBusy(drive, true);
        Add(drive, c.code);
        EXPECT_EQ(manager->TestCritical(drive), c.critical) << c.code;
        // Cleared after the check, since a started task would have left the queue and the mark
        // could no longer be read from it.
        manager->SetDevBusy(drive, false);
        ++drive;
    }
}

// A task nobody would run would hold its drive's queue for ever.
TEST_F(Scheduler, ATaskWithoutAWorkerIsRefused) {
    const struct {
        const char* wo;
        // In turn: an unknown code, a known name with an unknown type, and a known type whose name
        // does not carry its code.
        const char* type;
    } cases[] = {{"XX-Unknown", "XX"}, {"S1-Short Test", "S9"}, {"Verify", kCodeVerify}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(manager->AddTask(c.wo, "SIMDISK-SN123", disk, false, nullptr, 0, c.type), nullptr);
    }
    // A refusal leaves nothing behind: no item, no queue entry, no critical mark. The next task
    // therefore still gets index 0.
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(manager->QueuedCount(0), 0u);
    EXPECT_FALSE(manager->TestCritical(0));
    const int a = Add(0, kCodeShortTest);
    EXPECT_EQ(a, 0);
    ASSERT_TRUE(WaitStarted(a));
    End(a);
}

TEST_F(Scheduler, ManualStartWaitsForAnExplicitStart) {
    const int a = Add(0, kCodeShortTest, true);
    // The scheduler has reached the task and parked it, so the start below is not simply
    // overtaking it.
    ASSERT_TRUE(WaitFor([&] { return Task(a).ThreadStatus() == tsWait; }));
    EXPECT_EQ(Task(a).TaskStatus(), tksInited);
    manager->StartTask(a);
    // Not polled: StartTask has set the status by the time it returns.
    EXPECT_TRUE(Started(a));
    EXPECT_TRUE(manager->DevBusy(0));
    End(a);
}

TEST(TaskManagerLock, AddTaskGivesNothingWhenTheLockStaysTaken) {
    TTaskManagerOptions options;
    options.sleep = test::FastSleep();
    options.lockWaitMs = 50;
    TTaskManager manager(options);
    manager.SetWorkerFactory(kCodeShortTest, [&](TTestTaskItem& t) { return std::make_unique<HeldWorker>(t); });
    manager.SetupTaskQueue(1);
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        auto lock = manager.TakeLock();
        // Set after TakeLock has returned, so once the test sees it the lock is certainly taken.
        // The lock is kept until the lambda ends.
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    EXPECT_EQ(manager.AddTask("S1-Short Test", "d", nullptr, false, nullptr, 0, kCodeShortTest), nullptr);
    // Has to come before the join, because the holder's loop waits for it.
    done = true;
    holder.join();
    // The same arguments now succeed, so the lock alone was the reason for the null above.
    EXPECT_NE(manager.AddTask("S1-Short Test", "d", nullptr, false, nullptr, 0, kCodeShortTest), nullptr);
}

// Another thread holds the lock beyond the wait: operations give up, a worker's end waits.
TEST(TaskManagerLock, OperationsGiveUpAndWorkerEndsWait) {
    TTaskManagerOptions options;
    options.sleep = test::FastSleep();
    options.lockWaitMs = 50;
    TTaskManager manager(options);
    HeldWorker* worker = nullptr;
    manager.SetWorkerFactory(kCodeShortTest, [&](TTestTaskItem& t) {
        auto w = std::make_unique<HeldWorker>(t);
        worker = w.get();
        return w;
    });
    manager.SetupTaskQueue(1);
    // Manual start, so the scheduler does not start the task before StartTask does.
    TTestTaskItem* task = manager.AddTask("S1-Short Test", "d", nullptr, true, nullptr, 0, kCodeShortTest);
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(manager.StartTask(0));
    ASSERT_TRUE(WaitFor([&] { return worker->Started(); }));

    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        auto lock = manager.TakeLock();
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    EXPECT_FALSE(manager.PauseTask(0));
    EXPECT_FALSE(manager.ResumeTask(0));
    EXPECT_FALSE(manager.StopTask(0));
    EXPECT_FALSE(manager.StartTask(0));
    // With the lock out of reach the queries answer as an empty manager would, although a task
    // exists.
    EXPECT_EQ(manager.GetItem(0), nullptr);
    EXPECT_EQ(manager.Count(), 0);
    manager.DeleteTask(0);
    // Read through the pointer kept from AddTask, since GetItem gives null at the moment.
    EXPECT_EQ(task->TaskStatus(), tksStarted);  // nothing above touched it
    EXPECT_TRUE(manager.DevBusy(0));

    worker->release = true;  // ends now, but records its end only under the lock
    // Three times the 50 ms lock wait: a worker that gave up like the operations above would have
    // lost its end by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(task->TaskStatus(), tksStarted);
    done = true;
    holder.join();
    ASSERT_TRUE(WaitFor([&] { return task->TaskStatus() == tksFinished; }));
    EXPECT_FALSE(manager.DevBusy(0));
    // The task is still in the list, so the DeleteTask call above was dropped and not merely
    // delayed.
    EXPECT_EQ(manager.Count(), 1);
}

TEST(TaskManagerLock, SurfaceTestCreationFailsWithoutARowWhenTheLockStaysTaken) {
    test::FakeClock clock;
    TTaskManagerOptions options;
    options.sleep = test::FastSleep();
    options.lockWaitMs = 50;
    TTaskManager manager(options);
    manager.SetupTaskQueue(1);
    THeadlessTaskList list;
    TTaskUpdater updater(&list, manager);
    auto disk = std::make_shared<test::TimedDisk>("sim:d0", 512, clock);
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        auto lock = manager.TakeLock();
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    EXPECT_FALSE(AddSurfaceTestTask(disk, 0, 0, 0, 100, 10, &updater));
    // The task has to exist before its row is added, or the list would show a row with nothing
    // behind it.
    EXPECT_EQ(list.RowCount(), 0);
    done = true;
    holder.join();
    // Asked after the holder has gone, because Count also gives 0 when it cannot get the lock.
    EXPECT_EQ(manager.Count(), 0);
}

}  // namespace
}  // namespace kv
