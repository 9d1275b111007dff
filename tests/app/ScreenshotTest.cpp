// Pictures of the windows at 100 % and 200 % for a person to look at, written
// into the build folder's screenshots folder: the start page, the scan page, a
// running test's map and graph pages and the task list with a red row.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/BlockMapImage.h"
#include "app/TaskList.h"
#include "app/TestForm.h"
#include "app/UiScale.h"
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
    "[c]\nname = WDC WD40EFRX-68N32N0\nsectors = 7814037168\n";

class ScreenshotTest : public ::testing::TestWithParam<int> {};

void Save(QWidget* w, const QString& name) {
    QApplication::processEvents();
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
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenshotTest, ::testing::Values(int(sm100), int(sm200)),
                         [](const auto& info) { return info.param == sm200 ? "Scale200" : "Scale100"; });

}  // namespace
}  // namespace kv::app::test
