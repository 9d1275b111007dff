// The main window as a user meets it around a task: the hint after adding
// one, the task list's click and double click, the splitter's click, a
// selected red row, and the windows that open centred.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/HintBalloon.h"
#include "app/TaskList.h"
#include "app/TestForm.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// One bad sector, so the task's row turns red.
const char* kDrive = "[d]\nname = Click Drive\nsectors = 20000\nbad = 100\n";

QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->geometry().center(); }

class MainWindowBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteSettings(CurrentVersionSettings());
        program = std::make_unique<Program>(TAppOptions{folder.WriteSim(kDrive), folder.dir(), {}});
        program->main->show();
    }
    // A verify of the whole drive from the scan page; waits for its end.
    TfmTestForm* RunTest() {
        TfmMain& w = *program->main;
        w.btTestsControl->setProperty("Tag", 0);
        w.btTestsControl->click();
        w.sSpeedButton1->click();
        if (w.TestList->topLevelItemCount() != 1) return nullptr;
        TTestTaskItem* task = TaskManager().GetItem(w.TestList->RowTaskIndex(0));
        if (!WaitFor([&] { return task->TaskStatus() == tksFinished; }, 20000)) return nullptr;
        return dynamic_cast<TfmTestForm*>(task->TestsForm().get());
    }
    void Send(QWidget* target, QEvent::Type type, QPoint pos) {
        QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
};

TEST_F(MainWindowBehaviourTest, AddingATaskShowsTheHintOverTheTaskList) {
    TfmMain& w = *program->main;
    ASSERT_NE(RunTest(), nullptr);
    THintBalloon* hint = w.HintBalloon();
    ASSERT_NE(hint, nullptr);
    // Still up after the page switch that follows the click.
    QApplication::processEvents();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("   Click On The Task For More Information   "));
    const QRect list(w.TestList->mapToGlobal(QPoint(0, 0)), w.TestList->size());
    EXPECT_TRUE(list.contains(hint->pos())) << hint->x() << "," << hint->y();
}

TEST_F(MainWindowBehaviourTest, DoubleClickOpensTheWindowOnlyAndAClickTheMenu) {
    TfmMain& w = *program->main;
    TfmTestForm* form = RunTest();
    ASSERT_NE(form, nullptr);
    form->hide();
    QWidget* viewport = w.TestList->viewport();
    const QPoint row = w.TestList->visualItemRect(w.TestList->topLevelItem(0)).center();
    // What the window system delivers for a double click.
    Send(viewport, QEvent::MouseButtonPress, row);
    Send(viewport, QEvent::MouseButtonRelease, row);
    EXPECT_TRUE(w.TestList->MenuPending());  // the first click waits to see whether a second follows
    Send(viewport, QEvent::MouseButtonPress, row);
    Send(viewport, QEvent::MouseButtonDblClick, row);
    Send(viewport, QEvent::MouseButtonRelease, row);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(w.TestList->MenuPending());
    // A later single click still opens the menu.
    Send(viewport, QEvent::MouseButtonPress, row);
    Send(viewport, QEvent::MouseButtonRelease, row);
    EXPECT_TRUE(w.TestList->MenuPending());
}

TEST_F(MainWindowBehaviourTest, TestWindowAndAgreementOpenCentred) {
    TfmTestForm* form = RunTest();
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    EXPECT_LE((form->frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
    TfmLicense license;
    license.show();
    QApplication::processEvents();
    EXPECT_LE((license.frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
    // Every paragraph of the agreement is centred.
    for (QTextBlock b = license.MemText->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << b.text().toStdString();
}

TEST_F(MainWindowBehaviourTest, SplitterClickTogglesTheTaskListAndTheDriveFacts) {
    TfmMain& w = *program->main;
    ASSERT_NE(RunTest(), nullptr);
    EXPECT_GT(w.sSplitter1->sizes().value(1), 0);
    EXPECT_FALSE(w.panelInfo->isVisible());
    // The drive's facts stay within reach on the drive box.
    EXPECT_TRUE(w.DriveBox->toolTip().contains(QStringLiteral("MODEL: Click Drive")));
    QWidget* handle = w.sSplitter1->handle(1);
    const QPoint middle = handle->rect().center();
    Send(handle, QEvent::MouseButtonPress, middle);
    Send(handle, QEvent::MouseButtonRelease, middle);
    ASSERT_TRUE(WaitFor([&] { return w.sSplitter1->sizes().value(1) == 0; }, 2000));
    EXPECT_TRUE(w.panelInfo->isVisible());
    Send(handle, QEvent::MouseButtonPress, middle);
    Send(handle, QEvent::MouseButtonRelease, middle);
    ASSERT_TRUE(WaitFor([&] { return w.sSplitter1->sizes().value(1) > 0; }, 2000));
    EXPECT_FALSE(w.panelInfo->isVisible());
}

TEST_F(MainWindowBehaviourTest, ASelectedRedRowStaysRed) {
    TfmMain& w = *program->main;
    ASSERT_NE(RunTest(), nullptr);
    QTreeWidgetItem* item = w.TestList->topLevelItem(0);
    ASSERT_FALSE(item->text(5).isEmpty());
    w.TestList->setCurrentItem(item);
    ASSERT_TRUE(item->isSelected());
    QImage picture(w.TestList->viewport()->size(), QImage::Format_RGB32);
    w.TestList->viewport()->render(&picture);
    const QRect row = w.TestList->visualItemRect(item);
    // Past the status text, at the row's right end.
    const QColor colour = picture.pixelColor(picture.width() - 4, row.center().y());
    EXPECT_GT(colour.red(), 100);
    EXPECT_LT(colour.green(), 40);
    EXPECT_LT(colour.blue(), 40);
}

}  // namespace
}  // namespace kv::app::test
