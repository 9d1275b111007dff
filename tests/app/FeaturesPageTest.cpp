// The drive features pages over simulated drives with and without each
// feature: what the page shows, the words a click sends, the identity read
// after a setting, refusals, and one command at a time.
#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/ATA_Features.h"
#include "app/FeatureWidgets.h"
#include "app/UiScale.h"
#include "platform/sim/SimJournal.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// Made-up ATA drives behind SAT: AAM on at 254 (recommended 128), APM off,
// power management enabled, unless identity words say otherwise.
const char* kDrives =
    "[full]\npath = sim:full\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = FULL FEATURES\n"
    "[quiet]\npath = sim:quiet\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = AAM OFF APM ON\n"
    "identify_words = 86:0x3C09, 91:0x0080, 94:0x8000\n"
    "[bare]\npath = sim:bare\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = NO FEATURES\n"
    "identify_words = 82:0x7463, 83:0x7C01, 85:0x7461, 86:0x3C01\n"
    "[pmoff]\npath = sim:pmoff\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = PM DISABLED\n"
    "identify_words = 85:0x7461\n"
    "[refuse]\npath = sim:refuse\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = REFUSES ALL\n"
    "ata_fail = EF, E3, E2, 10\n"
    "[ide]\npath = sim:ide\nbus = IDE\nkind = ata\nsectors = 2048\nmodel = ON AN ATA PORT\n"
    "[idefail]\npath = sim:idefail\nbus = IDE\nkind = ata\nsectors = 2048\nmodel = WILL NOT SPIN\n"
    "ata_fail = E2, 10\n"
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 2048\ncontroller = PCI\\CC_010700\n";

// Features, count and command of the feature commands a drive received.
struct Sent {
    // The three register bytes that tell the feature commands apart, copied from bytes 0, 1 and 6
    // of a journal entry. The brace lists in the tests follow this order, so {0x42, 200, 0xEF} is
    // features 0x42, count 200, command 0xEF.
    uint8_t features, count, command;
    // Lets EXPECT_EQ compare whole vectors, so a missing, extra or reordered command fails the
    // test as well as a wrong byte.
    bool operator==(const Sent&) const = default;
};
// Keeps journal order and filters on the command byte: SET FEATURES (EF), IDLE (E3), STANDBY (E2)
// and RECALIBRATE (10). Entries carried as "scsi" are skipped because their bytes are a SCSI
// command block, where byte 6 is not an ATA command register.
std::vector<Sent> FeatureCommands(const std::string& path) {
    std::vector<Sent> out;
    for (const auto& r : platform::sim::CommandJournal(path))
        if (r.carrier != "scsi" &&
            (r.bytes[6] == 0xEF || r.bytes[6] == 0xE3 || r.bytes[6] == 0xE2 || r.bytes[6] == 0x10))
            out.push_back({r.bytes[0], r.bytes[1], r.bytes[6]});
    return out;
}
// Counts IDENTIFY DEVICE (EC) in the journal since it was last cleared; each matching entry adds a
// bool worth 1.
int IdentifyCount(const std::string& path) {
    int n = 0;
    for (const auto& r : platform::sim::CommandJournal(path)) n += r.carrier != "scsi" && r.bytes[6] == 0xEC;
    return n;
}

// Each test gets a fresh folder and program. The command journals live outside the fixture and are
// read by drive path, so Open() clears them.
class FeaturesPageTest : public ::testing::Test {
protected:
    FeaturesPageTest() {
        // The settings are written before the program is constructed on the same folder. The empty
        // argument list leaves the command line out of play, and the window is shown because the
        // spindle test checks isVisible(), which needs a shown parent.
        folder.WriteSettings(CurrentVersionSettings("mLeft=0\nmTop=0\n"));
        program = std::make_unique<Program>(TAppOptions{folder.WriteSim(kDrives), folder.dir(), {}});
        program->main->show();
    }
    TfmMain& w() { return *program->main; }
    TFeaturesPage& page() { return *program->main->FeaturesPage; }
    // Selects the drive and chooses "FEATURES" on the tools panel.
    void Open(const std::string& path) {
        // Selects the drives one after another until the device ID matches. When none matches, the
        // last one stays selected and the assertion below fails; it leaves just this helper, so
        // the calling test would still run on.
        for (int i = 0; i < w().DriveBox->count(); ++i) {
            w().DriveBox->setCurrentIndex(i);
            if (w().SelectedDisk()->DevID() == path) break;
        }
        ASSERT_EQ(w().SelectedDisk()->DevID(), path);
        // The tag is set before the click to say which tool is meant. The same choice ends on
        // PageFeatures for sim:full and on PageSCSIFeatures for sim:sas, so callers need not know
        // the page beforehand.
        w().btToolsControl->setProperty("Tag", 1);
        w().btToolsControl->click();
        // Cleared last, so that the identity reads of selecting and loading do not count: a test
        // that then expects two reads means the two that follow its own setting.
        platform::sim::ClearCommandJournals();
    }
    // Declared before the program, hence destroyed after it: the program was given this folder's
    // paths.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
};

// One drive and the page state expected for it. Text, light, controls and switch are listed
// separately because a feature that is supported but off disables its controls and leaves its
// switch usable, as AAM does on sim:quiet.
struct LoadCase {
    const char* path;
    const char* aam;  // status text
    QColor aamLight;
    bool aamControls;  // "Set", "Current", "Recommended"
    bool aamSwitch;    // enabled
    bool aamOn;
    // Expected Tag of the AAM switch: 1 where the feature is supported, on or off, and 0 on
    // sim:bare, which lacks it.
    int aamArmed;
    // The drive's own level when AAM is on (254 on sim:full). Otherwise the box shows 128, even on
    // sim:bare, where the recommended text is "0".
    int aamCurrent;
    const char* aamRecommended;
    const char* apm;
    QColor apmLight;
    bool apmControls;
    bool apmSwitch;
    bool apmOn;
    // The level from the identity when APM is on: word 91 of sim:quiet is 0x0080, so 128. Where
    // APM is off or missing the box shows 1.
    int apmCurrent;
    // Power management that is present but disabled (sim:pmoff) reads the same as power management
    // that is absent (sim:bare). The trailing space in the status texts is part of the comparison.
    const char* pm;
    QColor pmLight;
    bool pmControls;
};

TEST_F(FeaturesPageTest, ShowsWhatTheDriveReports) {
    const LoadCase cases[] = {
        {"sim:full", "ON ", kLightOn, true, true, true, 1, 254, "128", "OFF ", kLightOff, false, true, false, 1,
         "Supported ", kLightSupported, true},
        {"sim:quiet", "OFF ", kLightOff, false, true, false, 1, 128, "128", "ON ", kLightOn, true, true, true, 128,
         "Supported ", kLightSupported, true},
        {"sim:bare", "Not Supported ", kLightNotSupported, false, false, false, 0, 128, "0", "Not Supported ",
         kLightNotSupported, false, false, false, 1, "Not Supported ", kLightNotSupported, false},
        {"sim:pmoff", "ON ", kLightOn, true, true, true, 1, 254, "128", "OFF ", kLightOff, false, true, false, 1,
         "Not Supported ", kLightNotSupported, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.path);
        Open(c.path);
        TFeaturesPage& p = page();
        EXPECT_EQ(w().CurrentPage(), PageFeatures);
        EXPECT_EQ(p.lbAAM->text(), QLatin1String(c.aam));
        EXPECT_EQ(p.AAMShape->Color(), c.aamLight);
        EXPECT_EQ(p.btAAMSet->isEnabled(), c.aamControls);
        EXPECT_EQ(p.AAMCur->isEnabled(), c.aamControls);
        EXPECT_EQ(p.AAMVendor->isEnabled(), c.aamControls);
        EXPECT_EQ(p.slAAM->isEnabled(), c.aamSwitch);
        EXPECT_EQ(p.slAAM->isChecked(), c.aamOn);
        EXPECT_EQ(p.slAAM->Tag, c.aamArmed);
        EXPECT_EQ(p.AAMCur->value(), c.aamCurrent);
        EXPECT_EQ(p.AAMVendor->text(), QLatin1String(c.aamRecommended));
        EXPECT_EQ(p.lbAPM->text(), QLatin1String(c.apm));
        EXPECT_EQ(p.APMShape->Color(), c.apmLight);
        EXPECT_EQ(p.btAPMSet->isEnabled(), c.apmControls);
        EXPECT_EQ(p.APMCur->isEnabled(), c.apmControls);
        EXPECT_EQ(p.slAPM->isEnabled(), c.apmSwitch);
        EXPECT_EQ(p.slAPM->isChecked(), c.apmOn);
        EXPECT_EQ(p.APMCur->value(), c.apmCurrent);
        EXPECT_EQ(p.lbPM->text(), QLatin1String(c.pm));
        EXPECT_EQ(p.PMShape->Color(), c.pmLight);
        EXPECT_EQ(p.btPMSet->isEnabled(), c.pmControls);
        EXPECT_EQ(p.PMBar->isEnabled(), c.pmControls);
        // Loading sends nothing but the identity read.
        EXPECT_TRUE(FeatureCommands(c.path).empty());
        // Leaves the features page, so that the CurrentPage() check of the next round proves that
        // Open() brought it up again.
        w().ShowPage(PageStart);
    }
}

TEST_F(FeaturesPageTest, LoadingResetsTheIdleTimer) {
    Open("sim:full");
    // Moving the bar changes the text without a click on "Set". Positions up to 240 count in steps
    // of 5 seconds: 200 * 5 = 1000.
    page().PMBar->setValue(200);
    EXPECT_EQ(page().PMCur->text(), QStringLiteral("1000 sec"));
    // Opening the page again, even for the same drive, puts the bar back to 0. The refresh after a
    // setting must not do that; TheStandbyTimerTextsAndWords checks the opposite there.
    Open("sim:full");
    EXPECT_EQ(page().PMBar->value(), 0);
    EXPECT_EQ(page().PMCur->text(), QStringLiteral("Disable"));
}

TEST_F(FeaturesPageTest, TheAcousticSwitchSendsTheRecommendedLevelThenShowsTheSecondIdentityRead) {
    Open("sim:quiet");
    TFeaturesPage& p = page();
    // 200 differs from the 128 the drive recommends, so the word sent shows whether the level came
    // from the text field or from the identity.
    p.AAMVendor->setText(QStringLiteral("200"));  // what the user sees is what is sent
    p.slAAM->click();
    EXPECT_EQ(FeatureCommands("sim:quiet"), (std::vector<Sent>{{0x42, 200, 0xEF}}));
    EXPECT_EQ(IdentifyCount("sim:quiet"), 2);
    // The drive keeps the level in word 94; the page shows it from the read after the set.
    EXPECT_EQ(p.lbAAM->text(), QStringLiteral("ON "));
    EXPECT_EQ(p.AAMShape->Color(), kLightOn);
    EXPECT_EQ(p.AAMCur->value(), 200);
    // The refresh replaces the typed 200 with the drive's own recommendation.
    EXPECT_EQ(p.AAMVendor->text(), QStringLiteral("128"));
    EXPECT_TRUE(p.btAAMSet->isEnabled());
    EXPECT_EQ(p.slAAM->Tag, 1);

    platform::sim::ClearCommandJournals();
    p.slAAM->click();  // off
    // Switching off is a different subcommand, C2 instead of 42, with a count of 0.
    EXPECT_EQ(FeatureCommands("sim:quiet"), (std::vector<Sent>{{0xC2, 0, 0xEF}}));
    EXPECT_EQ(p.lbAAM->text(), QStringLiteral("OFF "));
    EXPECT_EQ(p.AAMShape->Color(), kLightOff);
    EXPECT_FALSE(p.btAAMSet->isEnabled());
    EXPECT_FALSE(p.AAMVendor->isEnabled());
    // The switch must stay usable while the other controls are disabled, or the feature could not
    // be turned on again from here.
    EXPECT_TRUE(p.slAAM->isEnabled());

    // "Recommended" that is not a number: level 254.
    platform::sim::ClearCommandJournals();
    // The field is disabled while AAM is off, but setText() still works on it.
    p.AAMVendor->setText(QStringLiteral("x1"));
    p.slAAM->click();
    EXPECT_EQ(FeatureCommands("sim:quiet"), (std::vector<Sent>{{0x42, 254, 0xEF}}));

    platform::sim::ClearCommandJournals();
    p.AAMCur->setValue(160);
    // Works because the click before turned AAM on, which enables this button; click() on a
    // disabled button does nothing.
    p.btAAMSet->click();
    EXPECT_EQ(FeatureCommands("sim:quiet"), (std::vector<Sent>{{0x42, 160, 0xEF}}));
    EXPECT_EQ(p.AAMCur->value(), 160);
}

TEST_F(FeaturesPageTest, ThePowerSwitchAlwaysAsksForLevel254AndSetSendsTheBox) {
    Open("sim:full");
    TFeaturesPage& p = page();
    // A level other than 254 is put in the box first, to show that the switch ignores it: 254 is
    // sent, not 7.
    p.APMCur->setValue(7);
    p.slAPM->click();  // on
    EXPECT_EQ(FeatureCommands("sim:full"), (std::vector<Sent>{{0x05, 254, 0xEF}}));
    EXPECT_EQ(p.lbAPM->text(), QStringLiteral("ON "));
    // The 7 is gone because the refresh after the command loads the level the drive now reports.
    EXPECT_EQ(p.APMCur->value(), 254);
    EXPECT_TRUE(p.btAPMSet->isEnabled());

    platform::sim::ClearCommandJournals();
    p.APMCur->setValue(64);
    p.btAPMSet->click();
    // The journal is not cleared between the two clicks, so the check below also covers their
    // order: level 64 first, then off.
    p.slAPM->click();  // off
    EXPECT_EQ(FeatureCommands("sim:full"), (std::vector<Sent>{{0x05, 64, 0xEF}, {0x85, 0, 0xEF}}));
    EXPECT_EQ(p.lbAPM->text(), QStringLiteral("OFF "));
    EXPECT_EQ(p.APMShape->Color(), kLightOff);
    EXPECT_FALSE(p.APMCur->isEnabled());
}

TEST_F(FeaturesPageTest, TheStandbyTimerTextsAndWords) {
    Open("sim:full");
    TFeaturesPage& p = page();
    // The ends of each range of the timer code. Up to 240 it counts 5 seconds a step (240 * 5 =
    // 1200 sec); from 241 to 251 it counts half hours, (251 - 240) * 30 = 330 min; 252 and 253
    // have fixed meanings and 0 turns the timer off.
    const std::pair<int, const char*> cases[] = {{241, "30 min"},     {251, "330 min"},  {252, "21 min"},
                                                 {253, "8-12 hours"}, {240, "1200 sec"}, {0, "Disable"}};
    std::vector<Sent> expected;
    for (const auto& [position, text] : cases) {
        p.PMBar->setValue(position);
        EXPECT_EQ(p.PMCur->text(), QLatin1String(text)) << position;
        p.btPMSet->click();
        // The bar position is sent unconverted as the count of IDLE, which is why the texts must
        // match the drive's reading of that byte.
        expected.push_back({0, uint8_t(position), 0xE3});
        EXPECT_EQ(p.PMBar->value(), position);  // the bar keeps the user's choice
    }
    EXPECT_EQ(FeatureCommands("sim:full"), expected);
    // Every accepted setting is followed by two identity reads: 2 * 6 = 12 here.
    EXPECT_EQ(IdentifyCount("sim:full"), 2 * int(std::size(cases)));
    EXPECT_EQ(p.lbPM->text(), QStringLiteral("Supported "));
}

TEST_F(FeaturesPageTest, ARefusedSettingIsSaidAndThePageKeepsWhatTheDriveHas) {
    Open("sim:refuse");
    TFeaturesPage& p = page();
    ASSERT_EQ(p.lbAAM->text(), QStringLiteral("ON "));
    // Created before the first refused click, since each refusal opens a message box that has to
    // be answered before the click returns.
    ModalAnswerer modal;
    p.slAAM->click();  // off: refused
    p.APMCur->setValue(90);
    p.slAPM->click();  // on: refused
    p.PMBar->setValue(12);
    p.btPMSet->click();
    // An assertion rather than an expectation, because the loop below indexes three entries.
    ASSERT_EQ(modal.seen().size(), 3u);
    const char* groups[] = {"Automatic Acoustic Management", "Advanced Power Management", "Power Management"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(modal.seen()[i].title, QLatin1String(groups[i]));
        EXPECT_TRUE(modal.seen()[i].text.startsWith(QStringLiteral("The drive did not take the command.\n")))
            << modal.seen()[i].text.toStdString();
        // The opening line with its line break is 36 characters long, so more than 40 means that a
        // reason follows it.
        EXPECT_GT(modal.seen()[i].text.size(), 40);
    }
    // Refused commands are in the journal too. Exactly three entries also prove that moving the
    // switches back sends nothing of its own.
    EXPECT_EQ(FeatureCommands("sim:refuse"), (std::vector<Sent>{{0xC2, 0, 0xEF}, {0x05, 254, 0xEF}, {0, 12, 0xE3}}));
    EXPECT_EQ(IdentifyCount("sim:refuse"), 0);  // nothing to refresh
    // The switches are back where the drive is.
    EXPECT_TRUE(p.slAAM->isChecked());
    EXPECT_EQ(p.lbAAM->text(), QStringLiteral("ON "));
    EXPECT_FALSE(p.slAPM->isChecked());
    EXPECT_EQ(p.lbAPM->text(), QStringLiteral("OFF "));
    // Both switches end with the same Tag as after loading, ready for the next click.
    EXPECT_EQ(p.slAAM->Tag, 1);
    EXPECT_EQ(p.slAPM->Tag, 1);
}

TEST_F(FeaturesPageTest, ASecondCommandWhileOneWaitsIsRefused) {
    Open("sim:full");
    TFeaturesPage& p = page();
    bool fired = false, pageDisabled = false, waiting = false;
    // Runs while the first command lets window messages run between its identity reads.
    QTimer::singleShot(0, &p, [&] {
        fired = true;
        // Both must hold while the command waits: the button is unusable, and so is the whole
        // current page of the wizard.
        pageDisabled = !p.btAAMSet->isEnabled() && !w().sWizard->currentWidget()->isEnabled();
        waiting = TWaitingCommand::Waiting();
        // The handler is called directly, with the button as its argument, because click() on a
        // disabled button would not reach it. This tests the refusal inside the handler, not just
        // the disabled page.
        p.btAAMSetClick(p.btAPMSet);
        p.btAAMSetClick(p.btPMSet);
        p.Spindle->btStopSpindleClick(p.Spindle->btStopSpindle);
        w().SpindleS->btStopSpindleClick(w().SpindleS->btStopSpindle);
    });
    // Returns when the command has ended; the queued timer fires inside this call. The box still
    // holds the 254 loaded from the drive, hence the word expected below.
    p.btAAMSet->click();
    // Without this check the test could pass with no second command ever tried.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(pageDisabled);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(FeatureCommands("sim:full"), (std::vector<Sent>{{0x42, 254, 0xEF}}));
    EXPECT_FALSE(TWaitingCommand::Waiting());
    EXPECT_TRUE(w().sWizard->currentWidget()->isEnabled());
    // Afterwards the next one goes through.
    p.btAAMSetClick(p.btPMSet);
    // The call refused earlier is now accepted: one command from before plus this one.
    EXPECT_EQ(FeatureCommands("sim:full").size(), 2u);
}

// Follows one stop and one start on each kind of connection. The ATA port gets ATA commands; the
// SAT drive and the SCSI disk both get START STOP UNIT, although the SAT drive uses the ATA
// features page.
TEST_F(FeaturesPageTest, SpindleButtonsOnBothPages) {
    struct Case {
        const char* path;
        int toolsPage;
        std::vector<Sent> ata;        // STANDBY and RECALIBRATE at an ATA port
        std::vector<uint8_t> starts;  // START STOP UNIT byte 4 through a SCSI layer
    };
    const Case cases[] = {{"sim:ide", PageFeatures, {{0, 0, 0xE2}, {0, 0, 0x10}}, {}},
                          {"sim:full", PageFeatures, {}, {0x00, 0x01}},
                          {"sim:sas", PageSCSIFeatures, {}, {0x00, 0x01}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Open(c.path);
        ASSERT_EQ(w().CurrentPage(), c.toolsPage);
        TSpindleGroup* group = c.toolsPage == PageFeatures ? page().Spindle : w().SpindleS;
        ASSERT_TRUE(group->isVisible());
        // Taken before the first click, to check that the light returns to this colour afterwards.
        const QColor idle = group->SpindleShape->Color();
        // What the status shows each time the command lets window messages run.
        std::vector<std::pair<QString, QColor>> seen;
        QTimer watch;
        // A zero interval makes the timer fire whenever events are processed, so it samples the
        // status from inside the blocking click.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { seen.emplace_back(group->lbSpindle->text(), group->SpindleShape->Color()); });
        watch.start();
        group->btStopSpindle->click();
        const std::pair<QString, QColor> down{QStringLiteral("Spinning Down..."), kSpindleBusy};
        // Looks for one matching sample instead of comparing the list, as the number of samples
        // depends on how often events run.
        EXPECT_NE(std::find(seen.begin(), seen.end(), down), seen.end());
        EXPECT_EQ(group->lbSpindle->text(), QStringLiteral("Idle"));
        EXPECT_EQ(group->SpindleShape->Color(), idle);
        seen.clear();
        group->btStartSpindle->click();
        watch.stop();
        const std::pair<QString, QColor> up{QStringLiteral("Spinning Up..."), kSpindleBusy};
        EXPECT_NE(std::find(seen.begin(), seen.end(), up), seen.end());
        EXPECT_EQ(FeatureCommands(c.path), c.ata);
        // Byte 4 of START STOP UNIT (1B) carries the start bit: 0 stops and 1 starts. Both clicks
        // are in the journal, so {0x00, 0x01} also checks their order.
        std::vector<uint8_t> starts;
        for (const auto& r : platform::sim::CommandJournal(c.path))
            if (r.carrier == "scsi" && r.bytes[0] == 0x1B) starts.push_back(r.bytes[4]);
        EXPECT_EQ(starts, c.starts);
        w().ShowPage(PageStart);
    }
}

TEST_F(FeaturesPageTest, ARefusedSpinIsSaid) {
    Open("sim:idefail");
    ModalAnswerer modal;
    // sim:idefail refuses STANDBY, the command a stop sends at an ATA port. The status must return
    // to "Idle" after a refusal too, not stay at "Spinning Down...".
    page().Spindle->btStopSpindle->click();
    ASSERT_EQ(modal.seen().size(), 1u);
    EXPECT_EQ(modal.seen()[0].title, QStringLiteral("Spindle Control"));
    EXPECT_TRUE(modal.seen()[0].text.startsWith(QStringLiteral("The drive did not take the command.")));
    EXPECT_EQ(page().Spindle->lbSpindle->text(), QStringLiteral("Idle"));
}

TEST_F(FeaturesPageTest, Screenshots) {
    for (int mode : {sm100, sm200}) {
        // The mode is set before the resize so that the Px() sizes are worked out under it.
        UiScale::instance().setMode(mode);
        w().resize(Px(780), Px(580));
        Open("sim:full");
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        const QString suffix = mode == sm200 ? QStringLiteral("-200.png") : QStringLiteral("-100.png");
        // Checks that the picture could be written; its content is not compared with anything.
        EXPECT_TRUE(w().grab().save(ScreenshotFolder() + QStringLiteral("features") + suffix));
        Open("sim:sas");
        QApplication::processEvents();
        EXPECT_TRUE(w().grab().save(ScreenshotFolder() + QStringLiteral("features-scsi") + suffix));
    }
}

}  // namespace
}  // namespace kv::app::test
