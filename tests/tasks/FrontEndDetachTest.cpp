// The main window going while a surface test runs: its tasks let go of the
// updater and the window, and the workers end without reporting to them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>

#include "TaskTestSupport.h"

namespace kv {
namespace {

using test::WaitFor;

// A task list whose calls from other threads wait until its own thread runs
// them, as a window's blocking queued calls do.
class QueuedTaskList final : public THeadlessTaskList {
public:
    void Synchronize(const std::function<void()>& fn) override {
        if (std::this_thread::get_id() == fOwner) return THeadlessTaskList::Synchronize(fn);
        std::unique_lock lock(fMutex);
        bool done = false;
        fQueue.push_back([&] {
            THeadlessTaskList::Synchronize(fn);
            done = true;
        });
        ++fCalls;
        fDone.wait(lock, [&] { return done; });
    }
    // Runs the calls waiting so far (the owner's event loop).
    void Pump() {
        std::unique_lock lock(fMutex);
        while (!fQueue.empty()) {
            auto call = std::move(fQueue.front());
            fQueue.pop_front();
            call();
        }
        fDone.notify_all();
    }
    bool CallWaiting() {
        std::lock_guard lock(fMutex);
        return !fQueue.empty();
    }
    int Calls() {
        std::lock_guard lock(fMutex);
        return fCalls;
    }

private:
    const std::thread::id fOwner = std::this_thread::get_id();
    std::mutex fMutex;
    std::condition_variable fDone;
    std::deque<std::function<void()>> fQueue;
    int fCalls = 0;
};

TEST(FrontEndDetach, WorkersStopReportingToAWindowThatWent) {
    test::SimDrive sim("sectors = 1000\n");
    test::FakeClock clock;
    QueuedTaskList list;
    TTaskManagerOptions options;
    options.sleep = test::FastSleep();
    options.clock = std::shared_ptr<IBlockClock>(&clock, [](IBlockClock*) {});
    TTaskManager manager(options);
    std::shared_ptr<THeadlessSurfaceView> view;
    manager.SetSurfaceViewFactory([&](TTestTaskItem&) {
        view = std::make_shared<THeadlessSurfaceView>();
        return view;
    });
    auto updater = std::make_unique<TTaskUpdater>(&list, manager);
    manager.SetupTaskQueue(1);
    auto disk = std::make_shared<test::TimedDisk>("sim:d0", 512, clock);
    disk->Identify();
    ASSERT_TRUE(AddSurfaceTestTask(disk, 0, 0, 0, 1000, 10, updater.get()));
    TTestTaskItem* task = manager.GetItem(0);
    ASSERT_NE(task, nullptr);

    // The worker's first report waits for this thread, which now closes the window.
    ASSERT_TRUE(WaitFor([&] { return list.CallWaiting(); }));
    manager.DeleteTask(0);
    manager.DetachFrontEnd(updater.get(), [&] { list.Pump(); });
    const int callsAtDetach = list.Calls();
    updater.reset();
    EXPECT_EQ(task->TestsForm(), nullptr);

    // Nobody answers the list any more: a worker still reporting would never end.
    ASSERT_TRUE(WaitFor([&] { return task->WorkThread()->Ended() && task->GridThread()->Ended(); }));
    EXPECT_EQ(list.Calls(), callsAtDetach);
}

}  // namespace
}  // namespace kv
