// Pictures of the windows at 100 % and 200 % for a person to look at, written
// into the build folder's screenshots folder: the start page, the scan page, a
// running test's map and graph pages, the task list with a red row, the two
// drop-down panels, a finished full-disk test on its overview and a stopped test.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/BlockMapImage.h"
#include "app/BlockOverview.h"
#include "app/TaskList.h"
#include "app/TestForm.h"
#include "app/UiScale.h"
#include "tasks/BlockKinds.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

const char* kDrives =
    "[a]\nname = ST2000DM008-2FR102\nsectors = 2000000\n"
    "bad = 400000-400100, 1000000, 1500000-1500300\n"
    "slow = 0-1999999:250, 300000-310000:7000, 600000-605000:25000, 700000-702000:12000, 900000:160000, "
    "1200000:600000, 1300000-1310000:60000\n"
    "[b]\nname = Samsung SSD 870 EVO 500GB\nsectors = 976773168\n"
    "[c]\nname = WDC WD40EFRX-68N32N0\nsectors = 7814037168\n"
    // The demo set's SATA drive: a full-disk verify finds its two bad ranges.
    "[sata]\npath = sim:sata\nname = Demo SATA disk\nbus = SCS\nhardware_ids = SCSI\\DiskATA\n"
    "controller = PCI\\CC_010601\nkind = sat\nsectors = 2097152\nmodel = KELVORA DEMO HDD 1TB\n"
    "serial = DEMO0001\nfirmware = 1.00\ntemperature = 36\nbad = 500000, 1200000-1200015\n"
    "slow = 800000-800063:30000\n";

class ScreenshotTest : public ::testing::TestWithParam<int> {};

// A verify of the selected drive's whole surface, to its end; its window shown.
TfmTestForm* RunWhole(TfmMain& w, int row) {
    w.btTestsControl->setProperty("Tag", 0);
    w.btTestsControl->click();
    w.sSpeedButton1->click();
    TTestTaskItem* task = TaskManager().GetItem(w.TestList->RowTaskIndex(row));
    if (!task) return nullptr;
    auto* form = dynamic_cast<TfmTestForm*>(task->TestsForm().get());
    if (!form) return nullptr;
    form->show();
    if (!WaitFor(
            [&] {
                form->Timer1Timer();
                return form->Ended();
            },
            120000))
        return nullptr;
    return form;
}

void Save(QWidget* w, const QString& name) {
    // As the running program would show it: every layout the last scale or size
    // change asked for is done (one round of events leaves some pending).
    for (int round = 0; round < 3; ++round) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    const QString path = ScreenshotFolder() + name;
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

TEST_P(ScreenshotTest, WindowsAtScale) {
    const int mode = GetParam();
    const QString suffix = mode == sm200 ? QStringLiteral("-200.png") : QStringLiteral("-100.png");
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings("mLeft=0\nmTop=0\nmScale=" + std::to_string(mode) + "\n"));
    Program p({folder.WriteSim(kDrives), folder.dir(), {}});
    TfmMain& w = *p.main;
    w.show();
    w.resize(UiScale::instance().px(780), UiScale::instance().px(580));
    Save(&w, QStringLiteral("start") + suffix);

    w.btTestsControl->setProperty("Tag", 0);
    w.btTestsControl->click();
    Save(&w, QStringLiteral("scan") + suffix);

    w.edBlockSize->setText(QStringLiteral("256"));
    w.sSpeedButton1->click();
    TTestTaskItem* task = TaskManager().GetItem(w.TestList->RowTaskIndex(0));
    auto* form = dynamic_cast<TfmTestForm*>(task->TestsForm().get());
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return RowText(w, 0, 4) == QStringLiteral("60%"); }, 60000));
    form->Timer1Timer();
    form->Map()->Flush();
    Save(form, QStringLiteral("test-map") + suffix);
    form->TestsControl->setCurrentWidget(form->GraphTab);
    Save(form, QStringLiteral("test-graph") + suffix);

    ASSERT_TRUE(WaitFor([&] { return RowText(w, 0, 4) == QStringLiteral("Finished"); }, 60000));
    w.TestList->clearSelection();
    Save(&w, QStringLiteral("tasks") + suffix);
    EXPECT_FALSE(RowText(w, 0, 5).isEmpty());

    // The drop-down panels as they open under their buttons.
    w.btTestsClick();
    Save(&p.popupTests, QStringLiteral("panel-tests") + suffix);
    p.popupTests.close();
    w.btToolsClick();
    Save(&p.popupTools, QStringLiteral("panel-tools") + suffix);
    p.popupTools.close();

    // A full-disk verify of the demo SATA drive: the overview shows both bad ranges.
    w.DriveBox->setCurrentIndex(3);
    TfmTestForm* full = RunWhole(w, 1);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->TestsControl->currentWidget(), full->OverviewTab);
    TBlockOverview* overview = full->Overview();
    int bad = 0;
    for (int64_t box = 0; box < overview->BoxCount(); ++box) bad += overview->BoxKind(box) == kKindBad;
    EXPECT_GE(bad, 2);
    Save(full, QStringLiteral("test-overview") + suffix);

    // A read stopped part of the way.
    w.DriveBox->setCurrentIndex(0);
    w.btTestsControl->setProperty("Tag", 1);
    w.btTestsControl->click();
    w.edBlockSize->setText(QStringLiteral("256"));
    w.sSpeedButton1->click();
    TTestTaskItem* stopped = TaskManager().GetItem(w.TestList->RowTaskIndex(2));
    auto* stoppedForm = dynamic_cast<TfmTestForm*>(stopped->TestsForm().get());
    ASSERT_NE(stoppedForm, nullptr);
    stoppedForm->show();
    ASSERT_TRUE(WaitFor([&] { return RowText(w, 2, 4) == QStringLiteral("40%"); }, 60000));
    stoppedForm->btStopClick();
    ASSERT_TRUE(WaitFor(
        [&] {
            stoppedForm->Timer1Timer();
            return stoppedForm->Ended();
        },
        60000));
    EXPECT_EQ(stoppedForm->RunState(), QStringLiteral("Stopped"));
    stoppedForm->TestsControl->setCurrentWidget(stoppedForm->MapTab);
    Save(stoppedForm, QStringLiteral("test-stopped") + suffix);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenshotTest, ::testing::Values(int(sm100), int(sm200)),
                         [](const auto& info) { return info.param == sm200 ? "Scale200" : "Scale100"; });

}  // namespace
}  // namespace kv::app::test
