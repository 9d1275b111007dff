// Start-up against the settings file: agreement, placement, scale, update
// items, drive box, command-line hand-over.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/Capacity.h"
#include "app/UiScale.h"
#include "disk/Startup.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// At 512 bytes a sector these give 2048000000 and 1024000 bytes, the 2.05 GB and 1.02 MB expected
// in the drive box.
const char* kTwoDrives =
    "[a]\nname = Alpha Drive\nsectors = 4000000\n"
    "[b]\nname = Beta Drive\nsectors = 2000\n";

// The expected place of a centred window. The frame's size is used because pos() also refers to
// the frame. A window larger than the screen is held at 0: a frame of 1000 on a screen of 800
// would otherwise start at -100.
QPoint CentreOf(const TfmMain& w) {
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    const QSize f = w.frameGeometry().size();
    return {std::max(0, (s.width() - f.width()) / 2), std::max(0, (s.height() - f.height()) / 2)};
}

// No settings file is written here, which is what makes this a first start. The answer is queued
// before the program is built, since the agreement appears during construction.
TEST(StartupTest, FirstStartShowsTheAgreementCentresAndRecordsTheVersion) {
    ProgramFolder folder;
    ModalAnswerer modal;
    modal.Push(ModalAnswerer::Click("btAgree"));
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    ASSERT_GE(modal.seen().size(), 1u);
    EXPECT_EQ(modal.seen()[0].title, QStringLiteral("License Agreement"));
    EXPECT_FALSE(p.main->TerminateRequested());
    EXPECT_TRUE(p.main->Centred());
    EXPECT_EQ(p.main->pos(), CentreOf(*p.main));
    EXPECT_EQ(folder.ReadSetting("Version"), ProgramVersionText());
    EXPECT_TRUE(p.main->AutoCheckUpdates->isChecked());
    EXPECT_TRUE(p.main->AutoAcceptUpdates->isChecked());
    EXPECT_EQ(p.main->windowTitle(), QStringLiteral("KELVORA v4.0"));
    EXPECT_EQ(p.main->lbVersion->text(), QStringLiteral("v4.0"));
}

// The version is recorded on refusal too, so its presence in the settings does not prove that the
// agreement was accepted.
TEST(StartupTest, DecliningTheAgreementEndsTheProgramButRecordsTheVersion) {
    ProgramFolder folder;
    ModalAnswerer modal;
    modal.Push(ModalAnswerer::Click("btNotAgree"));
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    EXPECT_TRUE(p.main->TerminateRequested());
    EXPECT_EQ(folder.ReadSetting("Version"), ProgramVersionText());
}

// One settings file and the state it must lead to. The pos field is ignored when centred is true,
// because the place is then worked out from the screen.
struct PlacementCase {
    const char* name;
    std::string settings;  // after the Version line
    bool centred;
    QPoint pos;  // when not centred
    int scaleMode;
    bool checkUpdates;
};

class StartupPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(StartupPlacementTest, FollowsTheSettingsFile) {
    const PlacementCase& c = GetParam();
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings(c.settings));
    ModalAnswerer modal;
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    // Other boxes are tolerated; only the agreement must stay away, since the recorded version is
    // the current one.
    for (const auto& s : modal.seen()) EXPECT_NE(s.title, QStringLiteral("License Agreement"));
    EXPECT_EQ(p.main->Centred(), c.centred);
    EXPECT_EQ(p.main->pos(), c.centred ? CentreOf(*p.main) : c.pos);
    EXPECT_EQ(UiScale::instance().mode(), c.scaleMode);
    EXPECT_EQ(p.main->AutoCheckUpdates->isChecked(), c.checkUpdates);
}

// A position counts only when both keys are present: mLeft alone centres the window. Negative
// values are a saved position all the same and are moved to 0. mScale 2 and 3 select 150 and 200
// percent, while 0 and 4 both end in smAuto. An absent CheckUpdate means on, but a lower-case
// "yes" means off, so the value is compared with its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPlacementTest,
    ::testing::Values(
        PlacementCase{"SavedPosition", "mLeft=100\nmTop=50\n", false, {100, 50}, smAuto, true},
        PlacementCase{"LeftOnlyCentres", "mLeft=100\n", true, {}, smAuto, true},
        PlacementCase{"NegativeIsClamped", "mLeft=-300\nmTop=-20\n", false, {0, 0}, smAuto, true},
        PlacementCase{"Scale150", "mLeft=10\nmTop=10\nmScale=2\n", false, {10, 10}, sm150, true},
        PlacementCase{"Scale200", "mLeft=10\nmTop=10\nmScale=3\n", false, {10, 10}, sm200, true},
        PlacementCase{"Scale100KeepsDesign", "mLeft=10\nmTop=10\nmScale=0\n", false, {10, 10}, smAuto, true},
        PlacementCase{"AutomaticKeepsDesign", "mLeft=10\nmTop=10\nmScale=4\n", false, {10, 10}, smAuto, true},
        PlacementCase{"LowerCaseYesIsOff", "mLeft=10\nmTop=10\nCheckUpdate=yes\n", false, {10, 10}, smAuto, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupTest, DriveBoxListsEveryDriveWithItsPicture) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    ASSERT_EQ(p.main->DriveBox->count(), 2);
    // No serial: the model alone, without a trailing "-".
    EXPECT_EQ(p.main->DriveBox->itemText(0), QStringLiteral("Alpha Drive   (2.05 GB)"));
    EXPECT_EQ(p.main->DriveBox->itemText(1), QStringLiteral("Beta Drive   (1.02 MB)"));
    EXPECT_FALSE(p.main->DriveBox->itemIcon(0).isNull());
    EXPECT_FALSE(p.main->CommandLine);
    EXPECT_NE(p.main->TrayIcon, nullptr);
}

// Units step by 1000, and three significant digits are kept, so the decimals shrink as the number
// grows: 1.00 TB, 20.0 TB, 500 GB. Zero bytes give an empty text, not "0".
TEST(StartupTest, CapacityInDecimalUnits) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, ""},
                 {1024000, "1.02 MB"},
                 {2048000000, "2.05 GB"},
                 {500107862016, "500 GB"},
                 {61492838400, "61.5 GB"},
                 {1000204886016, "1.00 TB"},
                 {4000787030016, "4.00 TB"},
                 {20000588955648, "20.0 TB"}};
    for (const auto& c : cases) EXPECT_EQ(CapacityText(c.bytes), QLatin1String(c.text)) << c.bytes;
}

// The named device is not among the simulated drives, so the command line answers with one
// message. In this mode the drive box stays empty and no tray icon is made.
TEST(StartupTest, AnyArgumentHandsOverToTheCommandLineWithAnEmptyDriveBox) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    ModalAnswerer modal;
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {"/dev/sdz", "-AAM", "128"}});
    ASSERT_EQ(modal.seen().size(), 1u);
    EXPECT_EQ(modal.seen()[0].text, QStringLiteral("Cannot find specified drive"));
    EXPECT_TRUE(p.main->CommandLine);
    EXPECT_EQ(p.main->DriveBox->count(), 0);
    EXPECT_EQ(p.main->TrayIcon, nullptr);
}

// The program name and the --sim pair do not count as arguments, so three entries leave none. In
// the second call only the name is dropped, and both others remain.
TEST(StartupTest, TheSimOptionIsNotACommandLine) {
    const char* argv[] = {"kelvora", "--sim", "drives.ini"};
    const TAppOptions o = ParseAppOptions(3, argv);
    EXPECT_EQ(o.simFile, "drives.ini");
    EXPECT_TRUE(o.args.empty());
    const char* argv2[] = {"kelvora", "/dev/sda", "-Z"};
    EXPECT_EQ(ParseAppOptions(3, argv2).args.size(), 2u);
}

// The saved start position differs from the one moved to, so the values read afterwards can only
// come from closing. The scale is stored as the number of its mode, 1 for 125 percent.
TEST(StartupTest, ClosingWritesPositionAndScale) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings("mLeft=40\nmTop=30\n"));
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    p.main->show();
    p.main->move(120, 70);
    p.main->ScaleApp(sm125);
    p.main->close();
    EXPECT_EQ(folder.ReadSetting("mLeft"), "120");
    EXPECT_EQ(folder.ReadSetting("mTop"), "70");
    EXPECT_EQ(folder.ReadSetting("mScale"), "1");
}

// Both items start checked, because their keys are absent, so the first trigger switches them off.
// The file is read while the program is still open, which shows that the keys do not wait for
// closing.
TEST(StartupTest, UpdateItemsWriteTheirKeysAtOnce) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    Program p({folder.WriteSim(kTwoDrives), folder.dir(), {}});
    p.main->AutoAcceptUpdates->trigger();
    EXPECT_EQ(folder.ReadSetting("AcceptUpdate"), "NO");
    p.main->AutoAcceptUpdates->trigger();
    EXPECT_EQ(folder.ReadSetting("AcceptUpdate"), "YES");
    p.main->AutoCheckUpdates->trigger();
    EXPECT_EQ(folder.ReadSetting("CheckUpdate"), "NO");
}

}  // namespace
}  // namespace kv::app::test
