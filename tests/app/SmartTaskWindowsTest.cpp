// SMART self-tests and the temperature monitor from the main window to their
// windows: the self-test page's buttons, "TEMP MON", the task menu's Show
// Details and Stop Task, the monitor's notification icon and its alert setting.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/BigButton.h"
#include "app/PopupPanels.h"
#include "app/SmartMonForm.h"
#include "app/SmartTestForm.h"
#include "app/TaskList.h"
#include "app/TrayIconPicture.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskThread.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// A made-up SATA drive with every self-test; "extra" adds keys.
std::string Drive(const std::string& extra) {
    // The extra text comes last, so its keys land in the same [d] section. Each key in it needs
    // its own line end.
    return "[d]\nname = Smart Drive\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = KV SMART DRIVE\n"
           "serial = KV0001\ntemperature = 41\n" +
           extra;
}

// Each test calls Start itself, because the drive and the settings differ from test to test. The
// helpers below use W() and so need Start to have run first.
class SmartTaskWindows : public ::testing::Test {
protected:
    void Start(const std::string& drive, const std::string& settings = "") {
        folder.WriteSettings(CurrentVersionSettings(settings));
        program = std::make_unique<Program>(TAppOptions{folder.WriteSim(drive), folder.dir(), {}});
        program->main->show();
    }
    TfmMain& W() { return *program->main; }
    // Presses a tool button by its number: in these tests 2 opens the self-test page and 3 starts
    // the temperature monitor. The tag is set first because the click acts on it.
    void Tool(int tag) {
        W().btToolsControl->setProperty("Tag", tag);
        W().btToolsControl->click();
    }
    // Takes the bottom row of the task list and looks its task up through the row's own task
    // index, since a row number need not be a manager index. An empty list gives row -1 and
    // therefore null.
    TTestTaskItem* LastTask() {
        const int row = W().TestList->topLevelItemCount() - 1;
        return row < 0 ? nullptr : TaskManager().GetItem(W().TestList->RowTaskIndex(row));
    }
    // Column 4 holds the status, and the text must match in full. The result is false when ms
    // milliseconds pass without a match.
    bool WaitStatus(int row, const char* status, int ms) {
        return WaitFor([&] { return RowText(W(), row, 4) == QLatin1String(status); }, ms);
    }
    // Finds a menu entry by its object name and not by its visible text. Null means that no entry
    // has that name; the tests use the result directly, so the name must exist.
    QAction* MenuItem(const char* name) {
        for (QAction* a : W().TestList->TestManMenu()->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        return nullptr;
    }
    // The menu entries act on the current row, so this comes before a test triggers one of them.
    void Select(int row) { W().TestList->setCurrentItem(W().TestList->topLevelItem(row)); }
    static void Save(QWidget* w, const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(ScreenshotFolder() + QLatin1String(name)));
    }

    // Declared before the program so that it is destroyed after it.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
};

// The selftest_instant key lets the simulated test finish without a long wait. The test then opens
// the details window, which exists from the start but stays hidden until it is asked for.
TEST_F(SmartTaskWindows, ShortSelfTestFromItsPageRunsToFinished) {
    Start(Drive("selftest_instant = yes\n"));
    Tool(2);
    ASSERT_EQ(W().CurrentPage(), int(PageSMARTTests));
    for (BigButton* b : {W().btSMARTShort, W().btSMARTExtended, W().btSMARTConveyance}) EXPECT_TRUE(b->isEnabled());
    W().btSMARTShort->click();
    EXPECT_EQ(W().CurrentPage(), int(PageStart));
    EXPECT_EQ(RowText(W(), 0, 0), QStringLiteral("S1-Short Test"));
    EXPECT_EQ(RowText(W(), 0, 1), QStringLiteral("KV SMART DRIVE-KV0001"));
    ASSERT_TRUE(WaitStatus(0, "Finished", 20000)) << RowText(W(), 0, 4).toStdString();
    EXPECT_FALSE(RowText(W(), 0, 2).isEmpty());
    EXPECT_FALSE(RowText(W(), 0, 3).isEmpty());

    TTestTaskItem* task = LastTask();
    auto* form = dynamic_cast<TfmSmartTest*>(task->SmartTestForm().get());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible());  // created hidden
    Select(0);
    MenuItem("S2")->trigger();  // Show Details
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KV SMART DRIVE-KV0001"));
    EXPECT_EQ(form->lbDescription->text(), QStringLiteral("S.M.A.R.T. short self-test"));
    EXPECT_EQ(form->lbTest->text(),
              QStringLiteral("Self-test execution status : completed without error or never started"));
    EXPECT_EQ(form->SmTestGauge->value(), 10);
    EXPECT_EQ(form->btStop->text(), QStringLiteral("   Stop"));
    Save(form, "selftest-100.png");
    form->close();
    EXPECT_FALSE(form->isVisible());  // closing only hides it
    // The task must still hand out the same window after closing. The cast brings the form to the
    // interface type, so that both pointers are compared as the same base.
    EXPECT_EQ(task->SmartTestForm().get(), static_cast<ISmartTestView*>(form));
}

// Without the instant key the self-test is still in progress after the first status read, which
// leaves time to stop it from the menu.
TEST_F(SmartTaskWindows, StopTaskAbortsARunningExtendedSelfTest) {
    Start(Drive(""));
    Tool(2);
    W().btSMARTExtended->click();
    TTestTaskItem* task = LastTask();
    auto* form = dynamic_cast<TfmSmartTest*>(task->SmartTestForm().get());
    ASSERT_NE(form, nullptr);
    // The first status read comes at once; the next only after 20 seconds.
    ASSERT_TRUE(WaitStatus(0, "10%", 20000)) << RowText(W(), 0, 4).toStdString();
    EXPECT_EQ(form->lbTest->text(), QStringLiteral("Self-test execution status : test in progress"));
    // The gauge moves in tenths: 10% is shown as 1, and the finished test above reached 10.
    EXPECT_EQ(form->SmTestGauge->value(), 1);
    Select(0);
    ASSERT_TRUE(W().TestList->TestManMenuPopup());
    EXPECT_TRUE(MenuItem("Stop1")->isEnabled());
    EXPECT_FALSE(MenuItem("Pause1")->isEnabled());
    MenuItem("Stop1")->trigger();
    // The limit of 5 seconds is shorter than the 20 seconds between status reads, so the stop has
    // to take effect without waiting for the next regular read. The row says "Finished" for an
    // aborted test too; only the window's label tells the two apart.
    ASSERT_TRUE(WaitStatus(0, "Finished", 5000)) << RowText(W(), 0, 4).toStdString();
    EXPECT_EQ(form->lbTest->text(), QStringLiteral("Self-test execution status : aborted by the host"));
}

// The threshold of 40 lies one degree below the simulated 41, so the first reading already raises
// the alert.
TEST_F(SmartTaskWindows, TempMonShowsTheDrivesTemperatureUntilDeleted) {
    Start(Drive(""), "TempAlert=40\n");
    Tool(3);
    EXPECT_EQ(RowText(W(), 0, 0), QStringLiteral("SM-Temperature Monitor"));
    TTestTaskItem* task = LastTask();
    auto* form = dynamic_cast<TfmSmartMonForm*>(task->SmartForm().get());
    ASSERT_NE(form, nullptr);
    // The alert follows the first reading's figures.
    ASSERT_TRUE(WaitFor([&] { return !form->LastAlert().isEmpty(); }, 20000));
    EXPECT_EQ(form->lbHDATemperature->text(), QStringLiteral("41"));
    EXPECT_EQ(form->lbAirTemperature->text(), QStringLiteral("00"));  // no attribute 190
    EXPECT_EQ(RowText(W(), 0, 4), QStringLiteral("Executing"));
    ASSERT_NE(form->TrayIcon(), nullptr);
    EXPECT_EQ(form->TrayIcon()->toolTip(), QStringLiteral("KV SMART DRIVE"));
    EXPECT_EQ(form->TrayText(), QStringLiteral("41"));
    // The saved threshold: 41 is above 40.
    EXPECT_EQ(form->edAlert->value(), 40);
    EXPECT_EQ(form->LastAlert(), QStringLiteral("KV SMART DRIVE-KV0001: 41 °C, above 40 °C"));

    Select(0);
    ASSERT_TRUE(W().TestList->TestManMenuPopup());
    // A monitor offers no Stop even while it is executing; this test ends it by deleting the task.
    EXPECT_FALSE(MenuItem("Stop1")->isEnabled());
    MenuItem("S2")->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Trans->value(), 230);
    form->Trans->setValue(128);
    // The slider runs on a scale of 255, so 128 gives about 0.502. The tolerance allows for
    // rounding in the window's opacity.
    EXPECT_NEAR(form->windowOpacity(), 128 / 255.0, 0.01);
    form->edAlert->setValue(55);
    // Read while the window is still open: the new threshold must be saved on change, not on
    // closing.
    EXPECT_EQ(folder.ReadSetting("TempAlert"), "55");
    Save(form, "tempmon-100.png");

    // A QPointer turns null when its object is destroyed, so the end of the window can be observed
    // without touching the old pointer.
    QPointer<TfmSmartMonForm> alive(form);
    MenuItem("DeleteTask1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return task->WorkThread()->Ended(); }, 5000));
    // The window went with its task (deleted later, on this thread).
    ASSERT_TRUE(WaitFor(
        [&] {
            // Deferred deletions wait for the event loop that posted them to regain control, which
            // does not happen inside this test. Sending these events explicitly lets the window go
            // while the test is waiting.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        },
        5000));
}

// Draws two and three digits at three icon sizes and examines the pixels, so that a longer number
// may neither vanish nor touch the sides.
TEST(TrayIconPicture, TheTemperatureInPaleGreyBlueOnDarkSlate) {
    for (int size : {16, 24, 32}) {
        for (const char* text : {"41", "105"}) {
            SCOPED_TRACE(std::to_string(size) + " " + text);
            const QImage image = TrayPicture(QLatin1String(text), size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            int textPixels = 0;
            const QColor ink(kTrayText);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // A pixel counts as text when its three channel differences from the ink add
                    // up to less than 48, which takes in slightly blended pixels but not the
                    // background.
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                            std::abs(c.blue() - ink.blue()) <
                        48)
                        ++textPixels;
                    // Every pixel lies between the two colours (antialiased edges).
                    EXPECT_GE(c.red(), 0x36);
                    EXPECT_LE(c.red(), 0xCD);
                }
            }
            // More than half the side length must be ink: at size 16 that means at least 9 pixels,
            // so a blank picture fails.
            EXPECT_GT(textPixels, size / 2);
            // The text fits: the outer columns stay background.
            for (int y = 0; y < size; ++y) {
                EXPECT_EQ(image.pixelColor(0, y), QColor(kTrayBackground));
                EXPECT_EQ(image.pixelColor(size - 1, y), QColor(kTrayBackground));
            }
        }
    }
    EXPECT_FALSE(MakeTrayIcon(QStringLiteral("40")).availableSizes().isEmpty());
    // Enlarged pixel for pixel, for a person to look at.
    QImage sheet(3 * (16 + 24 + 32) * 4 + 10 * 8, 32 * 4, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the sheet is cleared before drawing. Its width is 3
    // * 72 * 4 = 864 for nine pictures plus 80 for the eight gaps between them, 944 in all; the
    // height fits the largest picture, 32 * 4 = 128.
    sheet.fill(Qt::white);
    QPainter paint(&sheet);
    int x = 0;
    for (int size : {16, 24, 32}) {
        for (const char* text : {"41", "05", "105"}) {
            paint.drawImage(QRect(x, 0, size * 4, size * 4), TrayPicture(QLatin1String(text), size).toImage());
            x += size * 4 + 10;
        }
    }
    // The painter must let go of the image before the sheet is saved.
    paint.end();
    EXPECT_TRUE(sheet.save(ScreenshotFolder() + QStringLiteral("trayicons.png")));
}

}  // namespace
}  // namespace kv::app::test
