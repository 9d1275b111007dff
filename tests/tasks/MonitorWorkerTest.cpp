// The temperature monitor on simulated drives, run through the task manager:
// ATA drives through their SMART attributes, SCSI drives through the
// temperature log page or, without it, the informational exceptions page; a
// drive that cannot be read ends the monitor; the user's alert threshold.
#include <gtest/gtest.h>

#include "TaskTestSupport.h"
#include "support/SimDiskSet.h"
#include "tasks/THeadlessSmartMonView.h"

namespace kv {
namespace {

using test::WaitFor;
using Texts = std::vector<std::string>;

const std::string kSas = "bus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n";

class MonitorTask : public ::testing::Test {
protected:
    void Start(const std::string& keys) {
        set_ = std::make_unique<test::SimDiskSet>("[d]\npath = sim:d\n" + keys);
        TTaskManagerOptions options;
        // A minute of the monitor lasts 60 ms here.
        options.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms)); };
        manager_ = std::make_unique<TTaskManager>(options);
        manager_->SetSmartMonViewFactory([this](TTestTaskItem&) { return view_; });
        updater_ = std::make_unique<TTaskUpdater>(&list_, *manager_);
        manager_->SetupTaskQueue(1);
        platform::sim::ClearCommandJournals();
        disk_ = set_->Disk("sim:d");
        AddTempMonitorTask(disk_, 0, updater_.get());
        task_ = manager_->GetItem(0);
        ASSERT_NE(task_, nullptr);
    }
    void TearDown() override {
        manager_.reset();
        updater_.reset();
    }
    // Readings so far: each drive here shows its drive temperature once a reading.
    bool WaitReadings(size_t n) {
        return WaitFor([&] { return view_->What().hda.size() >= n; });
    }
    // For drives that show both numbers: n readings shown whole (a delete in the
    // middle of a reading ends it before its last number).
    bool WaitWholeReadings(size_t n) {
        return WaitFor([&] {
            const auto shown = view_->What();
            return shown.hda.size() >= n && shown.air.size() >= n && shown.tray.size() >= n + 1;
        });
    }
    bool DeleteAndWaitEnd() {
        manager_->DeleteTask(task_->Index());
        return WaitFor([&] { return task_->WorkThread()->Ended(); });
    }
    Texts Statuses() const { return list_.StatusHistory(0); }

    std::shared_ptr<THeadlessSmartMonView> view_ = std::make_shared<THeadlessSmartMonView>();
    std::unique_ptr<test::SimDiskSet> set_;
    THeadlessTaskList list_;
    std::unique_ptr<TTaskManager> manager_;
    std::unique_ptr<TTaskUpdater> updater_;
    DiskRef disk_;
    TTestTaskItem* task_ = nullptr;
};

TEST_F(MonitorTask, AtaDriveRunsUntilDeleted) {
    Start("bus = SCS\nkind = sat\nsectors = 64\nata_data = " + test::Blob("ST9100821AS--3.CME") + "\n");
    ASSERT_TRUE(WaitWholeReadings(2));
    ASSERT_TRUE(DeleteAndWaitEnd());
    const auto shown = view_->What();
    // Attributes 190 (34) and 194 (34), in that order.
    ASSERT_GE(shown.air.size(), 2u);
    EXPECT_EQ(shown.air[0], "34");
    EXPECT_EQ(shown.hda[0], "34");
    EXPECT_EQ(Texts(shown.tray.begin(), shown.tray.begin() + 3), (Texts{"00", "34", "34"}));
    EXPECT_EQ(shown.tip, disk_->Model());
    EXPECT_EQ(shown.trayAdds, 1);
    EXPECT_FALSE(shown.trayPresent);
    EXPECT_TRUE(shown.alerts.empty());  // no threshold: no alerts
    // Never "Close Disk" or "Finished".
    EXPECT_EQ(Statuses(), (Texts{"In Queue", "Open Disk", "Executing"}));
    EXPECT_EQ(task_->TaskStatus(), tksDeleted);
    EXPECT_FALSE(manager_->DevBusy(0));
}

TEST_F(MonitorTask, ScsiTemperaturePage) {
    Start(kSas + "temperature = 40\n");
    ASSERT_EQ(disk_->DiskType(), dt::TrueScsi);
    ASSERT_TRUE(WaitWholeReadings(1));
    ASSERT_TRUE(DeleteAndWaitEnd());
    const auto shown = view_->What();
    EXPECT_EQ(shown.hda.at(0), "40");
    EXPECT_EQ(shown.air.at(0), "65");  // the simulated drive's reference temperature
    EXPECT_EQ(shown.tray.at(1), "40");
    const auto cdbs = test::Journal("sim:d");
    ASSERT_GE(cdbs.size(), 2u);
    EXPECT_EQ(cdbs[0].bytes.at(0), 0x4D);
    EXPECT_EQ(cdbs[0].bytes.at(2), 0x4D);  // current cumulative values of page 0D
    EXPECT_EQ(cdbs[0].bytes.at(8), 4);     // the header first
    EXPECT_EQ(cdbs[1].bytes.at(8), 4 + 12);
}

TEST_F(MonitorTask, ScsiInformationalExceptionsPageWithoutATemperaturePage) {
    Start(kSas + "temperature_page = no\ntemperature = 42\ntrip_point = 60\n");
    ASSERT_TRUE(WaitWholeReadings(1));
    ASSERT_TRUE(DeleteAndWaitEnd());
    const auto shown = view_->What();
    EXPECT_EQ(shown.hda.at(0), "42");
    EXPECT_EQ(shown.air.at(0), "60");
    std::vector<uint8_t> pages;
    for (const auto& r : test::Journal("sim:d")) pages.push_back(r.bytes.at(2) & 0x3F);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(pages.begin(), pages.begin() + 3), (std::vector<uint8_t>{0x0D, 0x2F, 0x2F}));
}

TEST_F(MonitorTask, ADriveThatCannotBeReadEndsTheMonitor) {
    Start("bus = NVME\nkind = generic\nsectors = 64\n");
    ASSERT_TRUE(WaitFor([&] { return task_->WorkThread()->Ended(); }));
    EXPECT_EQ(Statuses(), (Texts{"In Queue", "Open Disk", "Executing", "Error"}));
    EXPECT_EQ(list_.Rows().at(0).sub[kSubStartTime].empty(), false);
    const auto shown = view_->What();
    EXPECT_EQ(shown.tray, Texts{"00"});
    EXPECT_FALSE(shown.trayPresent);
    EXPECT_TRUE(shown.hda.empty());
    EXPECT_EQ(task_->TaskStatus(), tksFinished);
    EXPECT_FALSE(manager_->DevBusy(0));
}

TEST_F(MonitorTask, OneAlertEachTimeTheTemperatureRisesAboveTheThreshold) {
    view_->SetAlertThreshold(40);
    Start("bus = SCS\nkind = sat\nsectors = 64\ntemperature = 41\n");
    ASSERT_TRUE(WaitReadings(3));
    EXPECT_EQ(view_->What().alerts, Texts{"41"});
    view_->SetAlertThreshold(41);  // 41 is not above 41: the alert re-arms
    const size_t seen = view_->What().hda.size();
    ASSERT_TRUE(WaitReadings(seen + 2));
    EXPECT_EQ(view_->What().alerts, Texts{"41"});
    view_->SetAlertThreshold(40);
    // Counted from here: many readings may have passed while the test looked.
    ASSERT_TRUE(WaitReadings(view_->What().hda.size() + 2));
    EXPECT_EQ(view_->What().alerts, (Texts{"41", "41"}));
    ASSERT_TRUE(DeleteAndWaitEnd());
}

TEST_F(MonitorTask, ATaskQueuedBehindTheMonitorWaitsUntilItIsDeleted) {
    Start("bus = SCS\nkind = sat\nsectors = 64\n");
    ASSERT_TRUE(WaitReadings(1));
    AddShortSelfTestTask(disk_, 0, updater_.get());
    TTestTaskItem* selfTest = manager_->GetItem(1);
    ASSERT_NE(selfTest, nullptr);
    ASSERT_TRUE(WaitReadings(3));  // the scheduler has had many turns meanwhile
    EXPECT_EQ(selfTest->TaskStatus(), tksInited);
    ASSERT_TRUE(DeleteAndWaitEnd());
    ASSERT_TRUE(WaitFor([&] { return selfTest->WorkThread()->Ended(); }));
    EXPECT_EQ(list_.StatusHistory(1).back(), "Finished");
}

}  // namespace
}  // namespace kv
