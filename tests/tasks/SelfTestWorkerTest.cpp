// The SMART self-test task on simulated ATA drives, run through the task
// manager: a self-test progressing F9..F1 to its end, one the drive refuses,
// one on a drive without SMART, one stopped from the window, one deleted.
#include <gtest/gtest.h>

#include <functional>

#include "TaskTestSupport.h"
#include "support/SimDiskSet.h"
#include "tasks/SelfTestStatus.h"
#include "tasks/THeadlessSmartTestView.h"

namespace kv {
namespace {

using test::WaitFor;

const std::string kRunning = "Self-test execution status : test in progress";
const std::string kDone = "Self-test execution status : completed without error or never started";
const std::string kAborted = "Self-test execution status : aborted by the host";

// A window whose user acts when the gauge reaches a position.
class ActingView final : public THeadlessSmartTestView {
public:
    // Runs inside SetGauge, so a test can act at an exact point of the polling without timing. It
    // may stay empty.
    std::function<void(int gauge)> onGauge;
    void SetGauge(int tenths) override {
        // The position is recorded before the user acts, so the history includes the one that
        // caused the action.
        THeadlessSmartTestView::SetGauge(tenths);
        if (onGauge) onGauge(tenths);
    }
};

// SMART subcommands (features register) that reached the drive, with the
// self-test subcommand (LBA low) for EXECUTE OFF-LINE IMMEDIATE.
struct SmartCall {
    uint8_t features;
    uint8_t lbaLow;
    bool operator==(const SmartCall&) const = default;
};

// Picks the SMART commands (0xB0) out of the drive's journal. LBA low is kept for 0xD4, where it
// selects the self-test, and set to 0 for the rest so that they compare equal to the constants
// below.
std::vector<SmartCall> SmartCalls(const std::string& path) {
    std::vector<SmartCall> calls;
    for (const auto& r : test::AtaCommands(path))
        if (r.bytes.at(6) == 0xB0) calls.push_back({r.bytes[0], uint8_t(r.bytes[0] == 0xD4 ? r.bytes[2] : 0)});
    return calls;
}

constexpr SmartCall kEnable{0xD8, 0}, kDisable{0xD9, 0}, kRead{0xD0, 0};

class SelfTestTask : public ::testing::Test {
protected:
    // keys: extra keys of the simulated drive "sim:d" (a made-up SATA drive).
    void Run(const std::string& code, const std::string& keys = "") {
        // The extra keys come last and so still belong to section [d].
        Start("[d]\npath = sim:d\nbus = SCS\nkind = sat\nsectors = 64\n" + keys, "sim:d", code);
    }
    // A fresh drive set, task manager and list; the task is added for drive 0.
    void Start(const std::string& drives, const std::string& path, const std::string& code) {
        // The old manager must end its workers before the drives and the list they use are
        // replaced, since Start may run several times in one test.
        TearDown();
        // Released separately because the assignment below would build the new set while the old
        // one still existed, both with the same path.
        set_.reset();
        set_ = std::make_unique<test::SimDiskSet>(drives);
        list_ = std::make_unique<THeadlessTaskList>();
        TTaskManagerOptions options;
        options.sleep = test::FastSleep();
        manager_ = std::make_unique<TTaskManager>(options);
        // Reads view_ when the window is asked for, so a test must set up its view and onGauge
        // before it calls Run.
        manager_->SetSmartTestViewFactory([this](TTestTaskItem&) { return view_; });
        updater_ = std::make_unique<TTaskUpdater>(list_.get(), *manager_);
        manager_->SetupTaskQueue(1);
        // Keeps the commands of an earlier run out of the counts, as the path stays the same
        // between runs.
        platform::sim::ClearCommandJournals();
        const DiskRef disk = set_->Disk(path);
        if (code == kCodeShortTest) AddShortSelfTestTask(disk, 0, updater_.get());
        if (code == kCodeExtendedTest) AddExtendedSelfTestTask(disk, 0, updater_.get());
        if (code == kCodeConveyanceTest) AddConveyanceSelfTestTask(disk, 0, updater_.get());
        task_ = manager_->GetItem(0);
        ASSERT_NE(task_, nullptr);
    }
    bool WaitEnd() {
        return WaitFor([&] { return task_->WorkThread()->Ended(); });
    }
    void TearDown() override {
        // Before the updater, because workers report through it until the manager has ended them.
        // Resetting twice does no harm, so Start can call this as well.
        manager_.reset();
        updater_.reset();
    }
    // The manager is new and has one task, so its row is row 0.
    std::vector<std::string> Statuses() const { return list_->StatusHistory(0); }

    // Kept by the fixture too, so texts and gauges can still be read after the task has dropped
    // its window.
    std::shared_ptr<ActingView> view_ = std::make_shared<ActingView>();
    std::unique_ptr<test::SimDiskSet> set_;
    std::unique_ptr<THeadlessTaskList> list_;
    std::unique_ptr<TTaskManager> manager_;
    std::unique_ptr<TTaskUpdater> updater_;
    TTestTaskItem* task_ = nullptr;
};

TEST_F(SelfTestTask, RunsToTheEndThroughEveryTenth) {
    const struct {
        const char* code;
        uint8_t subcommand;
        const char* description;
    } cases[] = {
        {kCodeShortTest, 1, "S.M.A.R.T. short self-test"},
        {kCodeExtendedTest, 2, "S.M.A.R.T. extended self-test"},
        {kCodeConveyanceTest, 3, "S.M.A.R.T. conveyance self-test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A view collects its history, so a reused one would still hold the previous code's
        // entries.
        view_ = std::make_shared<ActingView>();
        Run(c.code);
        ASSERT_TRUE(WaitEnd());
        EXPECT_EQ(Statuses(),
                  (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "10%", "20%", "30%", "40%", "50%",
                                            "60%", "70%", "80%", "90%", "100%", "Close Disk", "Finished"}));
        const auto row = list_->Rows().at(0);
        EXPECT_FALSE(row.sub[kSubStartTime].empty());
        EXPECT_FALSE(row.sub[kSubEndTime].empty());
        EXPECT_EQ(view_->Description(), c.description);
        // Nine positions for F9 to F1 (10 - 9 = 1 up to 10 - 1 = 9), a 10 for the read that finds
        // the test ended, and another 10 for the final read.
        EXPECT_EQ(view_->Gauges(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
        const auto texts = view_->Texts();
        ASSERT_EQ(texts.size(), 11u);
        EXPECT_EQ(texts[0], kRunning);
        // Index 8 belongs to F1, the last running status; the two entries after it come from
        // status 00.
        EXPECT_EQ(texts[8], kRunning);
        EXPECT_EQ(texts[9], kDone);
        EXPECT_EQ(texts[10], kDone);
        // Enable, start, ten reads while it runs and at its end, one read after.
        std::vector<SmartCall> want{kEnable, {0xD4, c.subcommand}};
        // Nine reads while running, one that sees the end and the one after it make 11.
        want.insert(want.end(), 11, kRead);
        EXPECT_EQ(SmartCalls("sim:d"), want);
        EXPECT_EQ(task_->TaskStatus(), tksFinished);
        EXPECT_EQ(task_->ThreadStatus(), tsTerminated);
        EXPECT_FALSE(manager_->DevBusy(0));
    }
}

TEST_F(SelfTestTask, AStatusBelowF0EndsThePolling) {
    // The value is hexadecimal: the high half 8 is not F, so polling stops. The low half 1 gives
    // 10 - 1 = 9 tenths, hence 90%.
    Run(kCodeShortTest, "selftest_result = 81\n");
    ASSERT_TRUE(WaitEnd());
    const auto statuses = Statuses();
    ASSERT_GE(statuses.size(), 3u);
    // Counted from the back, because the running percentages before it are not the point here.
    EXPECT_EQ(statuses[statuses.size() - 3], "90%");
    EXPECT_EQ(statuses[statuses.size() - 2], "Close Disk");
    EXPECT_EQ(statuses.back(), "Finished");
    EXPECT_EQ(view_->Texts().back(), "Self-test execution status :128");
    EXPECT_EQ(view_->Gauges().back(), 9);
}

TEST_F(SelfTestTask, ADriveThatRefusesTheTest) {
    Run(kCodeConveyanceTest, "offline_capability = 0x1B\n");  // no conveyance self-test
    ASSERT_TRUE(WaitEnd());
    // "Error" takes the place of both "Close Disk" and "Finished", and no percentage appears since
    // polling did not begin.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "Error"}));
    EXPECT_EQ(view_->Description(), "S.M.A.R.T. conveyance self-test");
    // "Cannot start this test" until the final status read replaces it.
    EXPECT_EQ(view_->Texts(), (std::vector<std::string>{kTextCannotStart, kDone}));
    EXPECT_EQ(SmartCalls("sim:d"), (std::vector<SmartCall>{kEnable, {0xD4, 3}, kRead}));
    EXPECT_FALSE(manager_->DevBusy(0));
    // The failure shows in the row's text alone. For the manager the task has ended like any
    // other, which is what frees the drive.
    EXPECT_EQ(task_->TaskStatus(), tksFinished);
}

TEST_F(SelfTestTask, ADriveWithoutSmart) {
    Start("[g]\npath = sim:g\nbus = NVME\nkind = generic\nsectors = 64\n", "sim:g", kCodeShortTest);
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "Error"}));
    // Fails earlier than a refused test, which still gets its description and a text.
    EXPECT_EQ(view_->Description(), "");
    EXPECT_TRUE(view_->Texts().empty());  // nothing could be read
    EXPECT_FALSE(manager_->DevBusy(0));
}

TEST_F(SelfTestTask, StopAbortsTheDrivesTest) {
    // Gauge 3 is status F7, the third read. Later positions do not match, so Stop is pressed once.
    view_->onGauge = [this](int gauge) {
        if (gauge == 3) view_->PressStop();
    };
    Run(kCodeExtendedTest);
    ASSERT_TRUE(WaitEnd());
    // The jump from 30% to 100% comes from the aborted status 10: its low half is 0, so no tenths
    // remain.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "10%", "20%", "30%", "100%",
                                                    "Close Disk", "Finished"}));
    EXPECT_EQ(view_->Texts().back(), kAborted);
    // Three reads up to the stop, then SMART off and on again and subcommand 127, which aborts a
    // self-test. The read after it sees the abort and ends the polling; the last is the usual
    // final read.
    EXPECT_EQ(SmartCalls("sim:d"),
              (std::vector<SmartCall>{
                  kEnable, {0xD4, 2}, kRead, kRead, kRead, kDisable, kEnable, {0xD4, 127}, kRead, kRead}));
}

TEST_F(SelfTestTask, DeletedWhileRunningLeavesTheDrivesTestAlone) {
    // The deletion arrives in the middle of a status update, while the worker is active.
    view_->onGauge = [this](int gauge) {
        if (gauge == 2) manager_->DeleteTask(0);
    };
    Run(kCodeShortTest);
    ASSERT_TRUE(WaitEnd());
    const auto calls = SmartCalls("sim:d");
    // Two reads up to the deletion and one final read. There is no subcommand 127, so the drive
    // carries on with its self-test.
    EXPECT_EQ(calls, (std::vector<SmartCall>{kEnable, {0xD4, 1}, kRead, kRead, kRead}));
    // The worker's own end must not turn the deleted state into a finished one.
    EXPECT_EQ(task_->TaskStatus(), tksDeleted);
    EXPECT_EQ(task_->SmartTestForm(), nullptr);
    EXPECT_EQ(manager_->WindingDown(0), 0);
}

TEST_F(SelfTestTask, AFailedStatusReadIsAnErrorNotAFinish) {
    // Fails command B0 with feature D0, the status read, while enabling SMART and starting the
    // test still work.
    Run(kCodeShortTest, "ata_fail = B0:D0\n");
    ASSERT_TRUE(WaitEnd());
    // The test was started, but without a readable status there is no percentage to show and no
    // ground for "Finished".
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"In Queue", "Open Disk", "Executing", "Error"}));
    EXPECT_TRUE(view_->Texts().empty());
    EXPECT_FALSE(manager_->DevBusy(0));
}

}  // namespace
}  // namespace kv
