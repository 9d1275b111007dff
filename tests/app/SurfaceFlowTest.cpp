// A surface test from the scan page to "Finished": the task list's row and
// totals, the task menu, the test window's map, threshold and report files.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QtCharts/QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "app/BlockMapImage.h"
#include "app/BlockOverview.h"
#include "app/TaskList.h"
#include "app/SMARTForm.h"
#include "app/TestForm.h"
#include "tasks/BlockKinds.h"
#include "tasks/TGridThread.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// 2,000,000 sectors without an image (reads zeros at once); one bad and one slow sector
// inside the range the tests use.
const char* kDrive = "[d]\nname = Flow Drive\nsectors = 2000000\nbad = 1000000-1000010\nslow = 1010000:60000\n";

// Start() has to run before RunFromScanPage, WaitStatus or MenuItem, as program is null until
// then. The tests that build a TfmTestForm of their own with a null task skip Start() and use none
// of these helpers. Otherwise a test drives the real widgets, then reads back the same task from
// three sides: its row in the list, its window, and the task object held by the manager.
class SurfaceFlowTest : public ::testing::Test {
protected:
    // The settings and the drive description are on disk before the Program is built, since it is
    // given only their places. A test passes its own drive text when it needs other timing or
    // other bad sectors.
    void Start(const std::string& drive = kDrive) {
        folder.WriteSettings(CurrentVersionSettings());
        program = std::make_unique<Program>(TAppOptions{folder.WriteSim(drive), folder.dir(), {}});
        program->main->show();
    }
    // A test of the given kind from the scan page; returns its task.
    TTestTaskItem* RunFromScanPage(int kind, const char* first, const char* size, const char* block) {
        // first, size and block are all in sectors: "1000000", "25600", "256" gives 25600 / 256 =
        // 100 blocks. The Tag is set before the click so that the click's handler finds the kind
        // there; kind 0 gives the "VR-Verify" task.
        TfmMain& w = *program->main;
        w.btTestsControl->setProperty("Tag", kind);
        w.btTestsControl->click();
        w.edFirstSector->setText(QLatin1String(first));
        w.edSize->setText(QLatin1String(size));
        w.edBlockSize->setText(QLatin1String(block));
        w.sSpeedButton1->click();
        // A new task's row is the last one. The task is looked up through the index stored with
        // the row, not by the row's position. With no row at all the result is null.
        const int row = w.TestList->topLevelItemCount() - 1;
        return row < 0 ? nullptr : TaskManager().GetItem(w.TestList->RowTaskIndex(row));
    }
    // Takes null and gives null, so a test may pass the result of RunFromScanPage straight in and
    // assert on the form alone. The pointer does not own the window.
    static TfmTestForm* FormOf(TTestTaskItem* task) {
        return task ? dynamic_cast<TfmTestForm*>(task->TestsForm().get()) : nullptr;
    }
    // Column 4 is the status text and must match whole, so a row showing a percentage does not
    // count as "Executing" or "Finished".
    bool WaitStatus(int row, const char* status, int ms) {
        return WaitFor([&] { return RowText(*program->main, row, 4) == QLatin1String(status); }, ms);
    }
    // Finds the action by object name because the caption changes: Pause1 reads "Pause Task" or
    // "Resume Task" by the state of the task.
    QAction* MenuItem(const char* name) {
        for (QAction* a : program->main->TestList->TestManMenu()->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        return nullptr;
    }
    // Takes the geometry from the map at each call, so it also holds after a resize. With 28 boxes
    // a row of 15 by 15 pixels, box 39 is column 11 of row 1, read at x = 11 * 15 + 1 = 166 and y
    // = 15 + 2 = 17. The index counts from the map's first box, so it equals the block number only
    // while MapLba() is 0.
    QColor BoxColour(TfmTestForm* form, int64_t boxIndex) {
        TBlockMapImage* map = form->Map();
        const int perRow = map->BoxesPerRow();
        // A point clear of the outline and of the bad box's letter.
        const int x = int(boxIndex % perRow) * map->BoxWidth() + 1;
        const int y = int(boxIndex / perRow) * map->BoxHeight() + 2;
        return map->Bitmap().pixelColor(x, y);
    }

    // Declared before program, so it is destroyed after it: the program never outlives the folder
    // it works in.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
};

TEST_F(SurfaceFlowTest, VerifyRunsToFinishedWithRowTotalsAndRedRow) {
    Start();
    TfmMain& w = *program->main;
    // Blocks start at 1000000 + n * 256. The bad sectors 1000000-1000010 all lie in block 0, so
    // they count as one bad block. The slow sector 1010000 lies in block 39, which starts at
    // 1000000 + 39 * 256 = 1009984. The other 98 blocks are fast, which gives the 1, 1 and 98
    // checked below.
    TTestTaskItem* task = RunFromScanPage(0, "1000000", "25600", "256");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(w.CurrentPage(), int(PageStart));
    // value(1) gives 0 when the splitter has no second part, so that case fails the check instead
    // of reading out of range.
    EXPECT_GT(w.sSplitter1->sizes().value(1), 0);  // the task list opened
    EXPECT_EQ(RowText(w, 0, 0), QStringLiteral("VR-Verify"));
    EXPECT_EQ(RowText(w, 0, 1), QStringLiteral("Flow Drive-"));
    ASSERT_TRUE(WaitStatus(0, "Finished", 30000)) << RowText(w, 0, 4).toStdString();
    EXPECT_FALSE(RowText(w, 0, 2).isEmpty());
    EXPECT_FALSE(RowText(w, 0, 3).isEmpty());
    // Column 5 carries the count of bad blocks. It is hidden from the user, but its text is still
    // there to be read.
    EXPECT_EQ(RowText(w, 0, 5), QStringLiteral("1"));
    EXPECT_TRUE(w.TestList->isColumnHidden(5));
    const QTreeWidgetItem* row = w.TestList->topLevelItem(0);
    EXPECT_EQ(row->background(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(row->foreground(0).color(), QColor(255, 255, 192));
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("Active Tasks: 0"));
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("Bad Blocks Found: 1"));

    TfmTestForm* form = FormOf(task);
    ASSERT_NE(form, nullptr);
    // Called by hand so that the labels, the gauge and the log are brought up to date now, without
    // waiting for a timer tick.
    form->Timer1Timer();
    EXPECT_EQ(form->LBad->text(), QStringLiteral("1"));
    EXPECT_EQ(form->Lab150->text(), QStringLiteral("1"));  // the 60 ms block
    EXPECT_EQ(form->Lab05->text(), QStringLiteral("98"));
    EXPECT_EQ(form->Gauge->value(), 100);
    const auto& log = form->LogLines();
    // Stops the test here if the log is too short, since the next lines index into it.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Open Disk");
    EXPECT_EQ(log[1], "Test : VR-Verify");
    EXPECT_NE(std::find(log.begin(), log.end(), "Bad block found, start LBA : 1000000"), log.end());
    // The slow block's line gives its real time: 60 ms of the drive, more on a busy machine.
    const auto slow = std::find_if(
        log.begin(), log.end(), [](const std::string& l) { return l.rfind("Block start at 1009984 time ", 0) == 0; });
    // Must be an assert: the iterator is dereferenced right below.
    ASSERT_NE(slow, log.end());
    std::smatch ms;
    ASSERT_TRUE(std::regex_match(*slow, ms, std::regex("Block start at 1009984 time (\\d+)ms"))) << *slow;
    EXPECT_GE(std::stoi(ms[1]), 60);
    // The upper limit goes with the counter checked above: a block counted under Lab150 has to
    // have taken less than 150 ms.
    EXPECT_LT(std::stoi(ms[1]), 150);
    EXPECT_NE(std::find(log.begin(), log.end(), "100%"), log.end());

    // Double click opens the task's window; deleting the last row clears both panels.
    w.TestList->setCurrentItem(w.TestList->topLevelItem(0));
    w.TestList->ShowDetails();
    EXPECT_TRUE(form->isVisible());
    // The row may say "Finished" before the window has taken in the end of the run, so the timer's
    // work is repeated until the form itself reports it.
    ASSERT_TRUE(WaitFor(
        [&] {
            form->Timer1Timer();
            return form->Ended();
        },
        10000));
    EXPECT_EQ(form->RunState(), QStringLiteral("Finished"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Finished 100% - Disk Flow Drive-   task : VR-Verify"));
    EXPECT_EQ(form->Gauge->text(), QStringLiteral("Finished 100%"));
    // The delete acts on the current row, set above. The row item read earlier is gone after this
    // and must not be used again.
    MenuItem("DeleteTask1")->trigger();
    EXPECT_EQ(w.TestList->topLevelItemCount(), 0);
    EXPECT_TRUE(w.StatusPanel0->text().isEmpty());
    EXPECT_TRUE(w.StatusPanel1->text().isEmpty());
}

TEST_F(SurfaceFlowTest, MapDrawsEveryKindInOrderAndShowsTheLbaOfAClickedBox) {
    Start();
    TTestTaskItem* task = RunFromScanPage(0, "1000000", "25600", "256");
    TfmTestForm* form = FormOf(task);
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(WaitStatus(0, "Finished", 30000));
    // CurrLBA() is compared with a number of blocks, not with a sector address: 100 means that all
    // 25600 / 256 blocks have reached the map. The row's "Finished" alone does not show that.
    ASSERT_TRUE(WaitFor([&] { return form->Map()->CurrLBA() == 100; }, 5000));
    // Brings the bitmap up to date before its pixels are read.
    form->Map()->Flush();
    // Zero means that the map has not scrolled, so box n is block n in the checks below.
    EXPECT_EQ(form->Map()->MapLba(), 0);
    EXPECT_EQ(BoxColour(form, 0), QColor::fromRgb(kBlockKinds[7].fill));  // the bad block
    EXPECT_EQ(BoxColour(form, 1), QColor::fromRgb(kBlockKinds[0].fill));
    EXPECT_EQ(BoxColour(form, 39), QColor::fromRgb(kBlockKinds[4].fill));  // the 60 ms block
    EXPECT_EQ(BoxColour(form, 100), QColor(Qt::white));                    // nothing drawn past the end
    // Outline: the box's top row is black.
    EXPECT_EQ(form->Map()->Bitmap().pixelColor(3, 0), QColor(Qt::black));

    const int bw = form->Map()->BoxWidth();
    // The middle of the third box, index 2. Its block starts at 1000000 + 2 * 256 = 1000512, the
    // address expected in the panel.
    QTest::mouseClick(form->Map(), Qt::LeftButton, {}, QPoint(2 * bw + bw / 2, bw / 2));
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("Block Start LBA : 1000512"));

    // A resize redraws the whole map from the kept kinds.
    form->resize(form->width() + 97, form->height() + 41);
    QApplication::processEvents();
    form->Map()->Flush();
    EXPECT_EQ(form->Map()->MapLba(), 0);
    EXPECT_EQ(BoxColour(form, 0), QColor::fromRgb(kBlockKinds[7].fill));
    EXPECT_EQ(BoxColour(form, 39), QColor::fromRgb(kBlockKinds[4].fill));
}

TEST_F(SurfaceFlowTest, MapScrollsOneRowWhenTheBoxAfterTheLastRowArrives) {
    // A form without a task: nothing but the two ADrawGrid calls below feeds its map.
    TfmTestForm form(nullptr);
    form.show();
    form.Map()->setFixedSize(432, 324);  // 28 boxes a row, 21 rows
    QApplication::processEvents();
    ASSERT_EQ(form.Map()->BoxesPerRow(), 28);
    ASSERT_EQ(form.Map()->Rows(), 21);
    // Exactly a full map, 28 * 21 = 588 boxes of kind 1, which must still fit without scrolling.
    std::string kinds(588, '1');
    form.ADrawGrid(0, kinds.data(), kinds.size(), 0);
    EXPECT_EQ(form.Map()->MapLba(), 0);
    const char bad = kKindBad;
    // Box 588 is the first one that has no room. The map drops its top row of 28, so MapLba() goes
    // from 0 to 28 and the new box lands in row (588 - 28) / 28 = 20, column 0.
    form.ADrawGrid(588, &bad, 1, 0);
    EXPECT_EQ(form.Map()->MapLba(), 28);
    EXPECT_EQ(form.Map()->Bitmap().size(), QSize(432, 324));
    const QImage& bmp = form.Map()->Bitmap();
    // A point of each box clear of the outline and of the bad box's letter.
    EXPECT_EQ(bmp.pixelColor(1, 20 * 15 + 2), QColor::fromRgb(kBlockKinds[7].fill));  // start of the last row
    // x = 16 is in the second box of the last row. It must be blank: the scroll may not leave
    // pixels of the old last row behind.
    EXPECT_EQ(bmp.pixelColor(16, 20 * 15 + 2), QColor(Qt::white));
    EXPECT_EQ(bmp.pixelColor(1, 19 * 15 + 2), QColor::fromRgb(kBlockKinds[1].fill));
}

TEST_F(SurfaceFlowTest, PauseResumeAndStopThroughTheTaskMenu) {
    // 2 ms a command: long enough to pause and stop in the middle.
    Start("[d]\nname = Slow Drive\nsectors = 2000000\nslow = 0-1999999:2000\n");
    TfmMain& w = *program->main;
    // 2000000 / 256 makes 7813 blocks, the last one half size. At 2 ms each the run takes over 15
    // seconds, which leaves time for the pause and the stop.
    TTestTaskItem* task = RunFromScanPage(1, "0", "2000000", "256");
    ASSERT_NE(task, nullptr);
    // A percentage in the row shows that blocks are being done, so the pause hits a run in
    // progress and not a task still in the queue.
    ASSERT_TRUE(WaitFor([&] { return RowText(w, 0, 4).endsWith(QLatin1Char('%')); }, 20000));
    w.TestList->setCurrentItem(w.TestList->topLevelItem(0));
    // The menu is opened anew before each look at its captions and enabled states, so that they
    // are those of the task's present state.
    ASSERT_TRUE(w.TestList->TestManMenuPopup());
    EXPECT_TRUE(MenuItem("Pause1")->isEnabled());
    EXPECT_TRUE(MenuItem("Stop1")->isEnabled());
    EXPECT_EQ(MenuItem("Pause1")->text(), QStringLiteral("Pause Task"));
    MenuItem("Pause1")->trigger();
    ASSERT_TRUE(WaitStatus(0, "Paused", 10000));
    TfmTestForm* form = FormOf(task);
    EXPECT_EQ(form->btPause->text(), QStringLiteral("  Resume"));
    EXPECT_EQ(form->RunState(), QStringLiteral("Paused"));
    ASSERT_TRUE(w.TestList->TestManMenuPopup());
    EXPECT_EQ(MenuItem("Pause1")->text(), QStringLiteral("Resume Task"));
    MenuItem("Pause1")->trigger();
    // The row's next text can be any percentage, so the test waits for "Paused" to go away and not
    // for a given text.
    ASSERT_TRUE(WaitFor([&] { return RowText(w, 0, 4) != QStringLiteral("Paused"); }, 10000));
    EXPECT_EQ(form->btPause->text(), QStringLiteral("  Pause"));
    ASSERT_TRUE(w.TestList->TestManMenuPopup());
    EXPECT_EQ(MenuItem("Pause1")->text(), QStringLiteral("Pause Task"));
    MenuItem("Stop1")->trigger();
    // A stopped run never passes for a finished one: the row, the totals, the window.
    ASSERT_TRUE(WaitFor([&] { return task->TaskStatus() == tksFinished; }, 20000));
    EXPECT_EQ(RowText(w, 0, 4), QStringLiteral("Stopped"));
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("Active Tasks: 0"));
    ASSERT_TRUE(WaitFor(
        [&] {
            form->Timer1Timer();
            return form->Ended();
        },
        10000));
    EXPECT_EQ(form->RunState(), QStringLiteral("Stopped"));
    // Read once the form has ended, so the number no longer moves and the gauge text, the title
    // and the last log line can all be compared with it. At 3 they read "Stopped 3%", "Stopped 3%
    // - Disk Slow Drive..." and "Stopped at 3%: ...".
    const int percent = form->Gauge->value();
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 99);
    const QString reached = QStringLiteral("Stopped %1%").arg(percent);
    EXPECT_EQ(form->Gauge->text(), reached);
    EXPECT_TRUE(form->windowTitle().startsWith(reached + QStringLiteral(" - Disk Slow Drive")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(form->StatusPanel1->text(), QStringLiteral("Stopped"));
    const auto& log = form->LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Paused"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Stopped"), log.end());
    // The log of a completed run has a "100%" line; a stopped one must not.
    EXPECT_EQ(std::find(log.begin(), log.end(), "100%"), log.end());
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(QString::fromStdString(log.back()).startsWith(QStringLiteral("Stopped at %1%: ").arg(percent)))
        << log.back();
    // Nothing is left to pause or stop, in the window or in the task menu.
    EXPECT_FALSE(form->btPause->isEnabled());
    EXPECT_FALSE(form->btStop->isEnabled());
    ASSERT_TRUE(w.TestList->TestManMenuPopup());
    EXPECT_FALSE(MenuItem("Pause1")->isEnabled());
    EXPECT_FALSE(MenuItem("Stop1")->isEnabled());
    EXPECT_TRUE(MenuItem("S2")->isEnabled());
    EXPECT_TRUE(MenuItem("DeleteTask1")->isEnabled());
}

// The main window goes while its test is paused through the manager and in the
// middle of a command: the window lets go of the task only once every thread
// of it has ended, and leaves the task nothing of its own.
TEST_F(SurfaceFlowTest, MainWindowGoingEndsEveryWorkerFirst) {
    // 300 ms a command, so the window is taken down while a command is most likely still under way
    // and has to be waited for.
    Start("[d]\nname = Slow Drive\nsectors = 2000000\nslow = 0-1999999:300000\n");
    TTestTaskItem* task = RunFromScanPage(1, "0", "2000000", "256");
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(WaitStatus(0, "Executing", 20000));
    ASSERT_TRUE(TaskManager().PauseTask(task->Index()));
    // No wait follows: both threads must have ended by the time the destructor returns. The task
    // object is read after this, so it has to outlive the window.
    program->main.reset();
    EXPECT_TRUE(task->WorkThread()->Ended());
    EXPECT_TRUE(task->GridThread()->Ended());
    EXPECT_EQ(task->TaskStatus(), tksDeleted);
    EXPECT_EQ(task->TestsForm(), nullptr);
}

// Closing the main window while a surface test runs asks first: No keeps the
// window and the test, Yes deletes the test and closes once its threads ended.
TEST_F(SurfaceFlowTest, ClosingWhileASurfaceTestRunsAsksFirst) {
    Start("[d]\nname = Slow Drive\nsectors = 2000000\nslow = 0-1999999:2000\n");
    TfmMain& w = *program->main;
    TTestTaskItem* task = RunFromScanPage(1, "0", "2000000", "256");
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(WaitFor([&] { return RowText(w, 0, 4).endsWith(QLatin1Char('%')); }, 20000));
    // Makes a handler that clicks one button of a message box and leaves other modal windows
    // alone. The button is captured by value because the handler runs after this call has
    // returned.
    const auto answer = [](QMessageBox::StandardButton which) {
        return [which](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) box->button(which)->click();
        };
    };
    ModalAnswerer answers;
    // The answer has to be queued before close(), which does not return until the question is
    // answered. close() gives false when the window refuses.
    answers.Push(answer(QMessageBox::No));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(task->TaskStatus(), tksStarted);
    answers.Push(answer(QMessageBox::Yes));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(task->TaskStatus(), tksDeleted);
    EXPECT_TRUE(task->WorkThread()->Ended());
    EXPECT_TRUE(task->GridThread()->Ended());
    // One question for each close() call, so neither attempt may ask twice or skip asking.
    ASSERT_EQ(answers.seen().size(), 2u);
    for (const ModalSeen& seen : answers.seen())
        EXPECT_EQ(seen.text, QStringLiteral("A surface test is still running.\nStop it and close the program?"));
}

TEST_F(SurfaceFlowTest, TaskMenuItemsFollowTheRowType) {
    Start();
    TTaskList& list = *program->main->TestList;
    struct Row {
        const char* caption;
        bool pause;
        bool stop;
    };
    // These rows are added straight to the list, with no task started for them, so the menu can go
    // only by the row's own text. Butterfly and monitor rows allow neither pause nor stop; the S1
    // and S3 rows can be stopped but not paused.
    for (const Row r : {Row{"VR-Verify", true, true}, Row{"RD-Read", true, true}, Row{"ER-Erase", true, true},
                        Row{"BR-Butterfly Read", false, false}, Row{"SM-Temperature Monitor", false, false},
                        Row{"S1-Short Test", false, true}, Row{"S3-Conveyance Test", false, true}}) {
        const int row = list.AddRow(r.caption, {"x-1", "", "", "In Queue", ""});
        list.setCurrentItem(list.topLevelItem(row));
        ASSERT_TRUE(list.TestManMenuPopup());
        EXPECT_EQ(MenuItem("Pause1")->isEnabled(), r.pause) << r.caption;
        EXPECT_EQ(MenuItem("Stop1")->isEnabled(), r.stop) << r.caption;
        EXPECT_TRUE(MenuItem("S2")->isEnabled());
        EXPECT_TRUE(MenuItem("DeleteTask1")->isEnabled());
    }
    // clearSelection() leaves the current item as it is, so the menu must go by the selection to
    // refuse here.
    list.clearSelection();
    EXPECT_FALSE(list.TestManMenuPopup());
    // A header click sorts by caption.
    list.headerItem();
    // The butterfly row was added fourth, but "BR" sorts ahead of ER, RD, S1, S3, SM and VR.
    list.sortItems(0, Qt::AscendingOrder);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("BR-Butterfly Read"));
}

TEST_F(SurfaceFlowTest, ThresholdFieldTakesDigitsAndEnterOnly) {
    TfmTestForm form(nullptr);
    form.show();
    EXPECT_EQ(form.edTime->text(), QStringLiteral("51"));
    EXPECT_EQ(form.CriticalTime(), 51);
    struct Case {
        const char* typed;
        int position;
    };
    // The value is held to 5-2000: 3000 comes down to 2000, 2 and 0 go up to 5, and 700 stays. The
    // slider, CriticalTime() and the field's own text must all end at the corrected number.
    for (const Case c : {Case{"3000", 2000}, Case{"2", 5}, Case{"700", 700}, Case{"0", 5}}) {
        // Selected so that the typed digits replace the old number instead of being added to it.
        form.edTime->selectAll();
        QTest::keyClicks(form.edTime, QLatin1String(c.typed));
        QTest::keyClick(form.edTime, Qt::Key_Return);
        EXPECT_EQ(form.TimeBar->value(), c.position) << c.typed;
        EXPECT_EQ(form.CriticalTime(), c.position) << c.typed;
        EXPECT_EQ(form.edTime->text(), QString::number(c.position)) << c.typed;
    }
    const QString before = form.edTime->text();
    // Puts the cursor behind the last digit with nothing selected, where Backspace would normally
    // delete that digit.
    form.edTime->end(false);
    for (auto key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_A, Qt::Key_Minus})
        QTest::keyClick(form.edTime, key);
    EXPECT_EQ(form.edTime->text(), before);
    // The other direction: moving the slider has to update the text and the threshold.
    form.TimeBar->setValue(123);
    EXPECT_EQ(form.edTime->text(), QStringLiteral("123"));
    EXPECT_EQ(form.CriticalTime(), 123);
}

TEST_F(SurfaceFlowTest, ReportWritesTheFilesAndShowsTheRenderedLog) {
    Start();
    // The XML names its style sheet as plain "TEST.xslt", so the sheet must lie in the same folder
    // before the report is opened.
    QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/res/TEST.xslt"), folder.res() + QStringLiteral("TEST.xslt"));
    TTestTaskItem* task = RunFromScanPage(0, "1000000", "25600", "256");
    TfmTestForm* form = FormOf(task);
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(WaitStatus(0, "Finished", 30000));
    // The files are checked straight after the click with no wait, so the handler must have
    // written them before it returns.
    form->btReport->click();
    for (const char* name : {"TEST.xml", "chart.png", "stat.jpg", "overview.png"})
        EXPECT_TRUE(QFile::exists(folder.res() + QLatin1String(name))) << name;
    // The speed graph is drawn at the size its page has, even when the page was never shown.
    const QImage chart(folder.res() + QStringLiteral("chart.png"));
    ASSERT_FALSE(chart.isNull());
    EXPECT_EQ(chart.size(), form->Chart1->size() * 2);
    EXPECT_GE(chart.width(), 400);
    // Looks at every second pixel of every second row and stops at the first one that is not
    // white; an all-white chart fails.
    bool drawn = false;
    for (int y = 0; y < chart.height() && !drawn; y += 2)
        for (int x = 0; x < chart.width() && !drawn; x += 2) drawn = chart.pixelColor(x, y) != Qt::white;
    EXPECT_TRUE(drawn);
    // The overview picture shows the run's first block (LBA 1000000) bad, a later one fast.
    const QImage overview(folder.res() + QStringLiteral("overview.png"));
    ASSERT_FALSE(overview.isNull());
    TBlockOverview* boxes = form->Overview();
    // With one block to a box, box numbers are block numbers: box 0 is LBA 1000000 and box 20 is
    // 1000000 + 20 * 256 = 1005120, a fast block.
    ASSERT_EQ(boxes->BlocksPerBox(), 1);
    EXPECT_EQ(overview.pixelColor(boxes->BoxRect(0).center()), QColor::fromRgb(kBlockKinds[7].fill));
    EXPECT_EQ(overview.pixelColor(boxes->BoxRect(20).center()), QColor::fromRgb(kBlockKinds[0].fill));
    QFile jpeg(folder.res() + QStringLiteral("stat.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // A JPEG file starts with these three bytes, so this checks the real format and not just the
    // file name.
    EXPECT_TRUE(jpeg.read(3).startsWith("\xFF\xD8\xFF"));
    QFile xml(folder.res() + QStringLiteral("TEST.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"TEST.xslt\"?>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<KelvoraReport app=\"KELVORA v4.0\" model=\"Flow Drive\"")));
    // The size of the whole drive, not the 25600 sectors tested.
    EXPECT_TRUE(text.contains(QStringLiteral("LBA=\"2000000\"")));
    EXPECT_EQ(text.count(QStringLiteral("<Property ")), int(form->LogLines().size()));
    EXPECT_TRUE(text.contains(QStringLiteral("<Property Value=\"Test : VR-Verify\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("overview=\"overview.png\"")));
    // Drawing the chart for the report must not leave the window on another page.
    EXPECT_EQ(form->TestsControl->currentWidget(), form->MapTab);
    ASSERT_NE(form->LastReport(), nullptr);
    EXPECT_EQ(form->LastReport()->windowTitle(), QStringLiteral("Drive test result for Flow Drive"));
    QString shown;
    // The page loads in its own time and toPlainText() answers through a callback. Each try waits
    // for its answer, and the outer wait asks again until the log text has been rendered.
    ASSERT_TRUE(WaitFor(
        [&] {
            bool done = false;
            form->LastReport()->wbReport->page()->toPlainText([&](const QString& t) { shown = t, done = true; });
            WaitFor([&] { return done; }, 5000);
            return shown.contains(QStringLiteral("Test : VR-Verify"));
        },
        30000))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Bad block found, start LBA : 1000000")));
    // At the window's own size no picture is cut: nothing reaches past the page's width.
    QVariant fits;
    // The complete test is needed because an image that is still loading does not have its final
    // width yet.
    const QString measure = QStringLiteral(
        "Array.from(document.images).every(i => i.complete && i.getBoundingClientRect().right <= "
        "document.documentElement.clientWidth)");
    ASSERT_TRUE(WaitFor(
        [&] {
            bool done = false;
            form->LastReport()->wbReport->page()->runJavaScript(measure,
                                                                [&](const QVariant& v) { fits = v, done = true; });
            WaitFor([&] { return done; }, 5000);
            return fits.toBool();
        },
        10000))
        << fits.toString().toStdString();
    // Closed, the report window is forgotten.
    form->LastReport()->close();
    // The closed window is deleted through a deferred event, which is delivered here by hand so
    // that LastReport() can be checked at once.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->LastReport(), nullptr);
}

TEST_F(SurfaceFlowTest, ALongLogShowsItsLatestLinesAndTheReportHoldsEveryOne) {
    // Two thousand bad blocks, a line each.
    Start("[d]\nname = Failing Drive\nsectors = 4000\nbad = 0-1999\n");
    QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/res/TEST.xslt"), folder.res() + QStringLiteral("TEST.xslt"));
    // One sector a block: 3000 blocks, of which 0-1999 are bad and 2000-2999 read well.
    TTestTaskItem* task = RunFromScanPage(0, "0", "3000", "1");
    TfmTestForm* form = FormOf(task);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitStatus(0, "Finished", 60000)) << RowText(*program->main, 0, 4).toStdString();
    form->Timer1Timer();
    // A copy, so the checks after the report compare with the log as it stood before the button
    // was pressed.
    const std::vector<std::string> log = form->LogLines();
    // More than 2000, because lines such as "Open Disk" and "Test : VR-Verify" come on top of the
    // bad blocks.
    ASSERT_GT(log.size(), 2000u);
    EXPECT_EQ(log[1], "Test : VR-Verify");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("Bad block found, start LBA : ", 0) == 0; }),
              2000);
    // The memo holds the latest lines, the last one last; the page says how many there are.
    EXPECT_EQ(form->ReportMemo->blockCount(), int(kLogTailLines));
    const QStringList shown = form->ReportMemo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(shown.back().toStdString(), log.back());
    // The first line shown is kLogTailLines from the end, so the memo holds one unbroken tail of
    // the log.
    EXPECT_EQ(shown.front().toStdString(), log[log.size() - kLogTailLines]);
    // isHidden() asks for the label's own state. isVisible() would also need the window to be on
    // screen, and this test never shows it.
    EXPECT_FALSE(form->lbLogLines->isHidden());
    EXPECT_TRUE(form->lbLogLines->text().startsWith(QString::number(log.size()) + QStringLiteral(" log lines")))
        << form->lbLogLines->text().toStdString();
    // The report has every line, the first bad block's too.
    form->btReport->click();
    QFile xml(folder.res() + QStringLiteral("TEST.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    // Counted against the full log, so a report built from the memo's tail would fail.
    EXPECT_EQ(text.count(QStringLiteral("<Property ")), int(log.size()));
    EXPECT_TRUE(text.contains(QStringLiteral("<Property Value=\"Bad block found, start LBA : 0\"/>")));
}

}  // namespace
}  // namespace kv::app::test
