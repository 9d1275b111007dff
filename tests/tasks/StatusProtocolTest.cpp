// Task creation, the rows of the task list and the status records the
// workers send to it.
#include <gtest/gtest.h>

#include <regex>

#include "TaskTestSupport.h"

namespace kv {
namespace {

// Joins a manager, a list without a window and the updater between them, so a test can follow a
// task from its creation to its row.
class StatusProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        TTaskManagerOptions options;
        options.sleep = test::FastSleep();
        manager = std::make_unique<TTaskManager>(options);
        manager->SetSurfaceViewFactory([this](TTestTaskItem&) {
            // Remembers the newest window only, which is enough for a test that looks at the log
            // of a single task.
            view = std::make_shared<THeadlessSurfaceView>();
            return view;
        });
        updater = std::make_unique<TTaskUpdater>(&list, *manager);
        manager->SetupTaskQueue(3);
        disk = std::make_shared<test::TimedDisk>("sim:d0", 512, clock);
        disk->Identify();
    }
    // The manager ends before the updater and the list, which its workers may still be writing to.
    void TearDown() override { manager.reset(); }

    test::SimDrive sim{"sectors = 4000\n"};
    test::FakeClock clock;
    std::shared_ptr<test::TimedDisk> disk;
    THeadlessTaskList list;
    std::shared_ptr<THeadlessSurfaceView> view;
    std::unique_ptr<TTaskUpdater> updater;
    std::unique_ptr<TTaskManager> manager;
};

TEST_F(StatusProtocol, SelfTestAndMonitorRows) {
    const struct {
        // The functions return nothing, so their effect is read back from the list and the
        // manager.
        void (*add)(DiskRef, int, TTaskUpdater*);
        const char* caption;
        const char* code;
    } cases[] = {{AddShortSelfTestTask, "S1-Short Test", "S1"},
                 {AddExtendedSelfTestTask, "S2-Extended Test", "S2"},
                 {AddConveyanceSelfTestTask, "S3-Conveyance Test", "S3"},
                 {AddTempMonitorTask, "SM-Temperature Monitor", "SM"}};
    for (const auto& c : cases) {
        // Stays set through all four cases, so the tasks pile up on drive 2 and their status
        // remains "In Queue".
        manager->SetDevBusy(2, true);  // stays queued
        const int row = list.RowCount();
        c.add(disk, 2, updater.get());
        const auto rows = list.Rows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(row + 1));
        EXPECT_EQ(rows[row].caption, c.caption);
        // Columns in order: device, start time, end time, status, bad blocks. Zero bad blocks are
        // shown as an empty text.
        EXPECT_EQ(rows[row].sub, (std::array<std::string, 5>{"SIMDISK-SN123", "", "", "In Queue", ""}));
        // The row stores the task's index, which links the list to the manager.
        TTestTaskItem* task = manager->GetItem(rows[row].task);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->DeviceNo(), 2);
        EXPECT_EQ(task->TaskType(), c.code);
        EXPECT_EQ(task->TaskWorkNumber(), c.caption);
        EXPECT_EQ(task->TaskName(), "SIMDISK-SN123");
        EXPECT_EQ(task->TaskStatus(), tksInited);
    }
}

TEST_F(StatusProtocol, SurfaceTaskWritesItsRangeAndKeepsIt) {
    // A running test would change the row, so the drive is kept busy.
    manager->SetDevBusy(1, true);
    // The arguments after the drive are the kind (2 is Butterfly Read), first sector, sector count
    // and block size. The count becomes an inclusive end: 1000 + 500 - 1 = 1499.
    EXPECT_TRUE(AddSurfaceTestTask(disk, 1, 2, 1000, 500, 256, updater.get()));
    EXPECT_EQ(disk->DataStartLBA(), 1000);
    EXPECT_EQ(disk->DataEndLBA(), 1499);
    EXPECT_EQ(disk->BlockSize(), 256);
    TTestTaskItem* first = manager->GetItem(0);
    EXPECT_EQ(first->TaskType(), "BR");
    EXPECT_EQ(list.Rows()[0].caption, "BR-Butterfly Read");
    // A second task on the same drive leaves the first one's range alone.
    EXPECT_TRUE(AddSurfaceTestTask(disk, 1, 3, 0, 10, 5, updater.get()));
    // The disk object is shared and the second call has set a new range on it, so the first task
    // must work from its own copy.
    EXPECT_EQ(first->SurfaceRange().StartLBA, 1000);
    EXPECT_EQ(first->SurfaceRange().EndLBA, 1499);
    EXPECT_EQ(first->SurfaceRange().BlockSize, 256);
    // 0 + 10 - 1 = 9.
    EXPECT_EQ(manager->GetItem(1)->SurfaceRange().EndLBA, 9);
    EXPECT_EQ(SurfaceWindowCaption(first->TaskName(), first->TaskWorkNumber()),
              "Disk SIMDISK-SN123   task : BR-Butterfly Read");
}

TEST_F(StatusProtocol, SurfaceTaskRefusals) {
    // Odd values that no call below would write, so any change to the disk's range would show.
    disk->SetDataStartLBA(7);
    disk->SetDataEndLBA(8);
    disk->SetBlockSize(9);
    // Kind 4 is refused, as is drive -1 in the next call. Both are checked before the disk, the
    // list or the manager is touched.
    EXPECT_FALSE(AddSurfaceTestTask(disk, 0, 4, 1000, 500, 256, updater.get()));
    EXPECT_FALSE(AddSurfaceTestTask(disk, -1, 0, 1000, 500, 256, updater.get()));
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(disk->DataStartLBA(), 7);
    EXPECT_EQ(disk->DataEndLBA(), 8);
    EXPECT_EQ(disk->BlockSize(), 9);

    std::vector<std::pair<std::string, std::string>> boxes;
    // Without a list there is nowhere to show a task, so creation is refused and a message box
    // tells the user. The callback collects the boxes.
    TTaskUpdater noList(nullptr, *manager,
                        [&](const std::string& t, const std::string& title) { boxes.emplace_back(t, title); });
    EXPECT_FALSE(AddSurfaceTestTask(disk, 0, 0, 0, 10, 5, &noList));
    // Returns nothing, so the box is the caller's one sign of the failure.
    AddShortSelfTestTask(disk, 0, &noList);
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{{"Internal Error", "Surface Test Start"},
                                                                       {"Internal Error", "SMART Short Test Start"}}));
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(StatusProtocol, RecordsUpdateTheRowAndTheLog) {
    // Manual start keeps the worker from running and sending records of its own between those of
    // the test.
    TTestTaskItem* task = manager->AddTask("VR-Verify", "SIMDISK-SN123", disk, true, updater.get(), 0, "VR");
    ASSERT_NE(task, nullptr);
    const int row = list.AddRow("VR-Verify", {"SIMDISK-SN123", "", "", "In Queue", ""});
    // AddTask makes no row, so the test adds one and links it to the task by index.
    list.SetRowTask(row, task->Index());
    // The texts sit one place further along than the list's columns, because the first is the
    // caption: the status is Msgs[4] but column 3.
    const auto record = [&](std::array<std::string, 5> msgs, uint8_t status, int64_t bads) {
        TTaskStatus st;
        st.Index = task->Index();
        st.Status.Msgs = std::move(msgs);
        st.Status.Status = status;
        st.Status.Bads = bads;
        return st;
    };
    // The records apply one after another to the same row, so each case builds on the ones before
    // it. The log column lists just the lines that the record adds.
    const struct {
        TTaskStatus st;
        std::string status, bads;
        std::vector<std::string> log;
    } cases[] = {
        {record({"", "", "2024/01/02 03:04:05", "", "Executing"}, 3, 0), "Executing", "", {"Executing"}},
        {record({"", "", "", "", "42%"}, 10, 0), "42%", "", {}},
        {record({"", "", "", "", "43%"}, 10, 3), "43%", "3", {}},
        {record({"", "", "", "", "Paused"}, 3, 3), "Paused", "3", {"Paused"}},
        {record({"", "", "", "t", "Close Disk"}, 2, 3), "Close Disk", "3", {}},
        {record({"", "", "", "", "Finished"}, 7, 3), "Finished", "3", {}},
        // The last word of a stopped run: the row says it, the window's log already has it.
        {record({"", "", "", "", "Stopped"}, 7, 3), "Stopped", "3", {}},
    };
    // Marks where the previous record left the log, so each comparison sees the new lines alone.
    size_t logSize = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(updater->UpdateTask(UpdateTypes::utStatus, &c.st, nullptr));
        const auto r = list.Rows()[static_cast<size_t>(row)];
        EXPECT_EQ(r.sub[kSubStatus], c.status);
        EXPECT_EQ(r.sub[kSubBads], c.bads);
        const auto log = view->Log();
        // Here the two records with status 3 reach the log. Percentages and the closing words
        // change the row without adding a line.
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logSize), log.end()), c.log) << c.status;
        logSize = log.size();
    }
    const auto r = list.Rows()[static_cast<size_t>(row)];
    EXPECT_EQ(r.caption, "VR-Verify");  // empty texts leave columns alone
    EXPECT_EQ(r.sub[kSubDevice], "SIMDISK-SN123");
    EXPECT_EQ(r.sub[kSubStartTime], "2024/01/02 03:04:05");
    EXPECT_EQ(r.sub[kSubEndTime], "t");
    // Seven records, of which the first two have no bad blocks: 7 - 2 = 5.
    EXPECT_EQ(r.stateChanges, 5);  // each record with bad blocks

    // A record for a task without a row is ignored.
    TTaskStatus orphan = record({"x", "", "", "", "Executing"}, 3, 1);
    // No row is linked to 99. The caption "x" would show if the record landed on the existing row
    // by mistake.
    orphan.Index = 99;
    updater->UpdateTask(UpdateTypes::utStatus, &orphan, nullptr);
    EXPECT_EQ(list.Rows()[static_cast<size_t>(row)].caption, "VR-Verify");

    TTaskUpdateDev dev;
    dev.Index = task->Index();
    dev.Dev = disk;
    updater->UpdateTask(UpdateTypes::utDev, nullptr, &dev);
    const auto log = view->Log();
    // Compares the end of the log only, since the earlier records have left their own lines there.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"Test : VR-Verify", "", ""}));
}

TEST(StatusTime, Pattern) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so month 2 is March and prints as 03.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 15;
    tm.tm_min = 4;
    tm.tm_sec = 9;
    // Lets mktime work out daylight saving. It reads the fields as local time, so the expected
    // text is the same in any time zone.
    tm.tm_isdst = -1;
    EXPECT_EQ(FormatStatusTime(std::mktime(&tm)), "2024/03/07 15:04:09");
    // The current time cannot be predicted, so just its shape is checked.
    EXPECT_TRUE(std::regex_match(StatusTimeNow(), std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})")));
}

// Only a run that covered its range ends "Finished"; every last word ends the row's activity.
TEST(StatusTexts, EndOfARun) {
    // The first argument says whether the range was covered. If it was not, the second separates
    // an error from a stop.
    EXPECT_STREQ(EndStatusText(true, false), "Finished");
    EXPECT_STREQ(EndStatusText(false, false), "Stopped");
    EXPECT_STREQ(EndStatusText(false, true), "Error");
    const struct {
        const char* text;
        // "100%" does not end the row: a self-test shows it before "Close Disk" and "Finished".
        bool ends;
    } cases[] = {{"Close Disk", true}, {"Finished", true},   {"Stopped", true},    {"Error", true},
                 {"In Queue", false},  {"Open Disk", false}, {"Executing", false}, {"Paused", false},
                 {"100%", false},      {"42%", false},       {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsEndStatus(c.text), c.ends) << c.text;
}

// The code and suffix together form the task's name, so changing a suffix also changes the
// captions in the list.
TEST(TaskCodes, SuffixesAndCriticality) {
    const struct {
        const char* code;
        const char* suffix;
        bool critical;
    } cases[] = {{"VR", "-Verify", true},
                 {"RD", "-Read", true},
                 {"BR", "-Butterfly Read", true},
                 {"ER", "-Erase", true},
                 {"SM", "-Temperature Monitor", false},
                 {"S1", "-Short Test", false},
                 {"S2", "-Extended Test", false},
                 {"S3", "-Conveyance Test", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TaskIdSuffix(c.code), c.suffix);
        EXPECT_EQ(IsCriticalCode(c.code), c.critical);
        // Finds a surface test's code in the full name: "VR-Verify" gives "VR", while "S1-Short
        // Test" gives an empty text because a self-test is not a surface test.
        EXPECT_EQ(SurfaceCodeIn(std::string(c.code) + c.suffix), c.critical ? c.code : "");
    }
}

}  // namespace
}  // namespace kv
