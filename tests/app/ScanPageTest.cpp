// The start page's buttons, the scan parameter page's checks and the two
// erase confirmations.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/BigButton.h"
#include "app/ScanParams.h"
#include "app/TaskList.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// One row of the table below. The three inputs are text, so letters and signs reach the check just
// as they would from the page's fields. A null message marks a row that must be accepted, and only
// then is blockSize compared; refused rows carry 0 there as a filler.
struct CheckCase {
    const char* name;
    const char* first;
    const char* size;
    const char* block;
    const char* message;  // nullptr: accepted
    int64_t blockSize;    // when accepted
};

class ScanCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Every row is checked against a disk of 100000 sectors, so the limits in the table have to be
// read with that number in mind. An accepted row compares the block size that comes back, which
// can be smaller than the one typed.
TEST_P(ScanCheckTest, RefusesOrHoldsTheInput) {
    const CheckCase& c = GetParam();
    const TScanParams p =
        CheckScanParams(QLatin1String(c.first), QLatin1String(c.size), QLatin1String(c.block), 100000);
    if (!c.message) {
        EXPECT_TRUE(p.ok) << p.message.toStdString();
        EXPECT_EQ(p.blockSize, c.blockSize);
    } else {
        EXPECT_FALSE(p.ok);
        // Only the beginning is compared, so a row may give just the fixed opening of a message
        // whose remaining text it leaves open.
        EXPECT_TRUE(p.message.startsWith(QLatin1String(c.message))) << p.message.toStdString();
    }
}

// The rows sit on the edges of the rules. First 99990 with size 11 ends at 100001, one past the
// disk, while size 100000 from sector 0 just fits. 9223372036854775807 is the largest int64_t, so
// adding the first sector 5 to it would overflow; the row must still be refused as past the end. A
// block of 4000000000 with size 100 is accepted as 100, but 65536 with size 100000 is refused, so
// the block is cut to the size before its upper limit of 65535 applies.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanCheckTest,
    ::testing::Values(CheckCase{"Plain", "0", "1000", "256", nullptr, 256},
                      CheckCase{"BlockHeldToSize", "0", "100", "1024", nullptr, 100},
                      CheckCase{"WholeDisk", "0", "100000", "256", nullptr, 256},
                      CheckCase{"LetterIsNoNumber", "abc", "100", "256", kErrorInput, 0},
                      CheckCase{"MinusOne", "-1", "100", "256", kErrorInput, 0},
                      CheckCase{"NegativeFirst", "-5", "100", "256", kErrorInput, 0},
                      CheckCase{"NegativeSize", "0", "-100", "256", kErrorInput, 0},
                      CheckCase{"BlockMinusOne", "0", "100", "-1", kErrorInput, 0},
                      CheckCase{"SizeZero", "0", "0", "256", kErrorNoSectors, 0},
                      CheckCase{"LargestBlock", "0", "100000", "65535", nullptr, 65535},
                      CheckCase{"BlockTooLarge", "0", "100000", "65536", kErrorBlockTooLarge, 0},
                      CheckCase{"HugeBlockHeldToSize", "0", "100", "4000000000", nullptr, 100},
                      CheckCase{"BlockZero", "0", "10", "0", kErrorNoSectors, 0},
                      CheckCase{"PastTheEnd", "99990", "11", "1", "The range goes past the end", 0},
                      CheckCase{"FirstPastTheEnd", "100000", "1", "1", "The range goes past the end", 0},
                      CheckCase{"HugeSizeNoOverflow", "5", "9223372036854775807", "1", "The range goes past the end",
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

// The default changes exactly at 268435456, which is 2^28: one less still gives 256.
TEST(ScanCheckTest, DefaultBlockSizeFollowsTheDiskSize) {
    EXPECT_EQ(DefaultBlockSize(268435455), QStringLiteral("256"));
    EXPECT_EQ(DefaultBlockSize(268435456), QStringLiteral("1024"));
}

class ScanPageTest : public ::testing::Test {
protected:
    // Prepares only the files; the program itself is made in StartAndChoose, after they exist. The
    // 20000 * 512 = 10240000 bytes passed with the description match its 20000 sectors at 512
    // bytes each.
    void SetUp() override {
        folder.WriteSettings(CurrentVersionSettings());
        sim = folder.WriteSim("[d]\nname = Test Drive\nimage = d.img\nsectors = 20000\n", 20000 * 512);
    }
    // The kind travels in the button's "Tag" property, so it must be set before the click. In
    // these tests 0 leads to the verify page and 3 to the erase page.
    void StartAndChoose(int kind) {
        program = std::make_unique<Program>(TAppOptions{sim, folder.dir(), {}});
        program->main->show();
        program->main->btTestsControl->setProperty("Tag", kind);
        program->main->btTestsControl->click();
    }
    // Members are destroyed in reverse order, so the program declared below goes away before this
    // folder object does.
    ProgramFolder folder;
    std::string sim;
    std::unique_ptr<Program> program;
};

TEST_F(ScanPageTest, FirstDriveIsChosenAtFirstShowAndFillsThePages) {
    StartAndChoose(0);
    TfmMain& w = *program->main;
    EXPECT_EQ(w.DriveBox->currentIndex(), 0);
    EXPECT_TRUE(w.btTests->isEnabled());
    EXPECT_TRUE(w.btTools->isEnabled());
    EXPECT_FALSE(w.btSmart->isEnabled());  // the simulated generic drive has no SMART
    EXPECT_EQ(w.edSize->text(), QStringLiteral("20000"));
    EXPECT_EQ(w.edBlockSize->text(), QStringLiteral("256"));
    EXPECT_EQ(w.CurrentPage(), int(PageScanParams));
    EXPECT_EQ(w.lbTestTitle->text(), QStringLiteral("VERIFY TEST"));
    EXPECT_TRUE(w.HomeItem->isEnabled());
    w.ShowPage(PageStart);
    EXPECT_FALSE(w.HomeItem->isEnabled());
}

// Each refused input must raise one message, leave the scan page open with the typed text in place
// and create no task. The last input fails on the range: 19990 + 100 = 20090 on a drive of 20000
// sectors.
TEST_F(ScanPageTest, RefusedInputKeepsThePageAndAddsNoTask) {
    StartAndChoose(0);
    TfmMain& w = *program->main;
    const int tasksBefore = TaskManager().Count();
    struct Input {
        const char* first;
        const char* size;
        const char* message;
    };
    for (const Input in : {Input{"abc", "100", kErrorInput}, Input{"-1", "100", kErrorInput},
                           Input{"0", "0", kErrorNoSectors}, Input{"19990", "100", "The range goes past the end"}}) {
        // A new answerer for each input makes seen() count the boxes of this click alone. Its
        // answer is queued before the click, because the box opens while the click is being
        // handled.
        ModalAnswerer modal;
        modal.Push(ModalAnswerer::Accept());
        w.edFirstSector->setText(QLatin1String(in.first));
        w.edSize->setText(QLatin1String(in.size));
        w.sSpeedButton1->click();
        ASSERT_EQ(modal.seen().size(), 1u) << in.first;
        EXPECT_TRUE(modal.seen()[0].text.startsWith(QLatin1String(in.message))) << modal.seen()[0].text.toStdString();
        EXPECT_EQ(w.CurrentPage(), int(PageScanParams));
        EXPECT_EQ(w.edFirstSector->text(), QLatin1String(in.first));  // values stay as typed
    }
    // Compared with the count taken at the start, not with zero, so tasks already held by the
    // manager do not disturb the result.
    EXPECT_EQ(TaskManager().Count(), tasksBefore);
    EXPECT_EQ(w.TestList->topLevelItemCount(), 0);
}

TEST_F(ScanPageTest, EraseAsksTwiceAndNoAtEitherQuestionAddsNothing) {
    StartAndChoose(3);
    TfmMain& w = *program->main;
    EXPECT_EQ(w.lbTestTitle->text(), QStringLiteral("ERASE TEST"));
    w.edSize->setText(QStringLiteral("100"));
    {
        ModalAnswerer modal;
        // No at the first question must end the matter: one box is seen, and the second question
        // is never asked.
        modal.Push(ModalAnswerer::Click("btNo"));
        w.sSpeedButton1->click();
        ASSERT_EQ(modal.seen().size(), 1u);
        EXPECT_EQ(modal.seen()[0].title, QStringLiteral("Erase test confirmation"));
        EXPECT_EQ(modal.seen()[0].text, QStringLiteral("Are you sure want to erase the disk ?"));
    }
    {
        ModalAnswerer modal;
        modal.Push(ModalAnswerer::Click("btYes"));
        modal.Push(ModalAnswerer::Click("btNo"));
        w.sSpeedButton1->click();
        ASSERT_EQ(modal.seen().size(), 2u);
        EXPECT_EQ(modal.seen()[1].text, QStringLiteral("Data on the disk will be lost. Continue ?"));
    }
    // Checked after both refusals, so neither a No at once nor a Yes followed by No may have left
    // a row or changed the page.
    EXPECT_EQ(w.TestList->topLevelItemCount(), 0);
    EXPECT_EQ(w.CurrentPage(), int(PageScanParams));
    {
        ModalAnswerer modal;
        modal.Push(ModalAnswerer::Click("btYes"));
        modal.Push(ModalAnswerer::Click("btYes"));
        // Larger than the size of 100 still standing in the field, so the started task also shows
        // that the cut block size gets past the check and into the task.
        w.edBlockSize->setText(QStringLiteral("1024"));
        w.sSpeedButton1->click();
        EXPECT_EQ(modal.seen().size(), 2u);
    }
    ASSERT_EQ(w.TestList->topLevelItemCount(), 1);
    EXPECT_EQ(RowText(w, 0, 0), QStringLiteral("ER-Erase"));
    EXPECT_EQ(w.CurrentPage(), int(PageStart));
    EXPECT_EQ(w.LastHint(), QStringLiteral("   Click On The Task For More Information   "));
    // SIZE 100 with BLOCK SIZE 1024: the task runs with blocks of 100 sectors.
    const TTestTaskItem* task = TaskManager().GetItem(w.TestList->RowTaskIndex(0));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->SurfaceRange().BlockSize, 100);
    // The end is inclusive: 100 sectors starting at 0 end at LBA 99.
    EXPECT_EQ(task->SurfaceRange().EndLBA, 99);
    EXPECT_TRUE(WaitFor([&] { return RowText(w, 0, 4) == QStringLiteral("Finished"); }, 20000));
}

TEST_F(ScanPageTest, ToolsPanelFollowsTheDrivesCapabilities) {
    StartAndChoose(0);
    auto& tools = program->popupTools;
    // A generic drive: no SMART, no features.
    for (int tag = 0; tag < 5; ++tag) EXPECT_FALSE(tools.Button(tag)->isEnabled()) << tag;
    EXPECT_EQ(tools.Button(0)->title(), QStringLiteral("DRIVE ID"));
    EXPECT_EQ(program->popupTests.Button(2)->title(), QStringLiteral("BUTTERFLY"));
}

}  // namespace
}  // namespace kv::app::test
