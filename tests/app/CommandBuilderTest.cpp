// The command page: what it shows for each drive, the script it writes (byte
// for byte, quoting included), that the script runs exactly those arguments,
// and the save dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/CommandBuilder.h"
#include "app/FeatureWidgets.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// Checks the text alone, without running it. The program's path is quoted like any argument, and
// the command ends with a newline.
TEST(ShellScriptTest, QuotesEveryArgument) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string script;
    };
    // Inside single quotes the shell expands nothing, so $(reboot), backquotes, backslashes and *
    // stay literal. Only the single quote itself needs care: it closes the string, adds \' and
    // opens a new one, so it's becomes 'it'\''s'. An argument of two quotes repeats that twice
    // between the outer pair.
    const Case cases[] = {
        {"/usr/bin/kelvora", {"/dev/sda"}, "#!/bin/sh\n'/usr/bin/kelvora' '/dev/sda'\n"},
        {"/opt/my tools/kelvora",
         {"/dev/disk/by-id/ata-A B", "-AAM", "128", "-Z"},
         "#!/bin/sh\n'/opt/my tools/kelvora' '/dev/disk/by-id/ata-A B' '-AAM' '128' '-Z'\n"},
        {"/home/o'neil/kelvora", {"it's \"x\""}, "#!/bin/sh\n'/home/o'\\''neil/kelvora' 'it'\\''s \"x\"'\n"},
        {"/k",
         {"$(reboot)", "`id`; rm -rf ~", "a\\b", "*"},
         "#!/bin/sh\n'/k' '$(reboot)' '`id`; rm -rf ~' 'a\\b' '*'\n"},
        {"/k", {"''"}, "#!/bin/sh\n'/k' ''\\'''\\'''\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShellScript(c.program, c.args), c.script);
}

// A device path with a space and both kinds of quote.
const char* kOddPath = "/dev/disk/by-id/ata-Odd Drive's \"1\"";

// Starts the whole program on three simulated drives and drives the command page through its real
// widgets.
class CommandPageTest : public ::testing::Test {
protected:
    CommandPageTest() {
        // The settings and the drive set must be on disk before the Program is made with their
        // paths.
        folder.WriteSettings(CurrentVersionSettings("mLeft=0\nmTop=0\n"));
        // The drives differ in what they report. "odd" sets no identify words, "quiet" has AAM off
        // and APM on, and "bare" lacks both as well as power management. In "quiet", word 86 is
        // 0x3C09: bit 9 (AAM on) is clear and bit 3 (APM on) is set. Word 91 holds the APM level,
        // 0x80 or 128, and the high byte of word 94 the recommended AAM level, also 128.
        const std::string drives =
            std::string("[odd]\npath = ") + kOddPath +
            "\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = ODD PATH\n"
            "[quiet]\npath = /dev/sdq\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = AAM OFF APM ON\n"
            "identify_words = 86:0x3C09, 91:0x0080, 94:0x8000\n"
            "[bare]\npath = /dev/sdb\nbus = SCS\nkind = sat\nsectors = 2048\nmodel = NO FEATURES\n"
            "identify_words = 82:0x7463, 83:0x7C01, 85:0x7461, 86:0x3C01\n";
        sim = folder.WriteSim(drives);
        program = std::make_unique<Program>(TAppOptions{sim, folder.dir(), {}});
        program->main->show();
    }
    TfmMain& w() { return *program->main; }
    TCommandPage& page() { return *program->main->CommandPage; }
    // Selects drives in turn until the path matches. Without a match the last one stays selected
    // and the assertion fails. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void Open(const std::string& path) {
        for (int i = 0; i < w().DriveBox->count(); ++i) {
            w().DriveBox->setCurrentIndex(i);
            if (w().SelectedDisk()->DevID() == path) break;
        }
        ASSERT_EQ(w().SelectedDisk()->DevID(), path);
        // The button opens the page named by its Tag property; 4 leads to the command page.
        w().btToolsControl->setProperty("Tag", 4);
        w().btToolsControl->click();
        ASSERT_EQ(w().CurrentPage(), PageCmd);
    }
    // Writes to the same file each time and returns its bytes. EXPECT is used because ASSERT needs
    // a function returning void. The owner's execute bit matters, since one test starts the file
    // directly.
    QByteArray Saved() {
        const QString file = QString::fromStdString(folder.dir()) + QStringLiteral("cmd.sh");
        QString error;
        EXPECT_TRUE(page().SaveCommandFile(w().SelectedDisk(), file, error)) << error.toStdString();
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.permissions() & QFile::ExeOwner);
        return f.readAll();
    }
    // Members are destroyed in reverse order, so the program is gone before its temporary folder
    // is removed.
    ProgramFolder folder;
    std::string sim;
    std::unique_ptr<Program> program;
};

// The order of the cases matters: the drive without AAM comes between two that have it, so a
// control left disabled by one drive would show up at the next. The texts are compared with their
// trailing space.
TEST_F(CommandPageTest, ShowsTheDriveAndSendsNothing) {
    struct Case {
        const char* path;
        const char* aam;
        QColor aamLight;
        bool aamUse;
        int aamCurrent;
        const char* aamRecommended;
        const char* apm;
        bool apmUse;
        int apmCurrent;
        const char* pm;
        bool pmUse;
    };
    const Case cases[] = {
        {kOddPath, "ON ", kLightOn, true, 254, "128", "OFF ", true, 1, "Supported ", true},
        {"/dev/sdb", "Not Supported ", kLightNotSupported, false, 128, "0", "Not Supported ", false, 1,
         "Not Supported ", false},
        // After a drive without AAM, one with it: its "Use it" is there again.
        {"/dev/sdq", "OFF ", kLightOff, true, 128, "128", "ON ", true, 128, "Supported ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Open(c.path);
        TCommandPage& p = page();
        EXPECT_EQ(p.lbAAMCmd->text(), QLatin1String(c.aam));
        EXPECT_EQ(p.AAMCmdShape->Color(), c.aamLight);
        EXPECT_EQ(p.cbAAM->isEnabled(), c.aamUse);
        EXPECT_EQ(p.AAMCmdCur->value(), c.aamCurrent);
        EXPECT_EQ(p.AAMCmdVendor->text(), QLatin1String(c.aamRecommended));
        EXPECT_EQ(p.lbAPMCmd->text(), QLatin1String(c.apm));
        EXPECT_EQ(p.cbAPM->isEnabled(), c.apmUse);
        EXPECT_EQ(p.APMCmdCur->value(), c.apmCurrent);
        EXPECT_EQ(p.lbCmdPM->text(), QLatin1String(c.pm));
        EXPECT_EQ(p.cbPM->isEnabled(), c.pmUse);
        // Unticked: the controls they govern are off.
        for (QCheckBox* b : {p.cbAAM, p.cbAPM, p.cbPM}) EXPECT_FALSE(b->isChecked());
        for (QWidget* x : std::initializer_list<QWidget*>{p.AAMCmdCur, p.slAAMCmd, p.APMCmdCur, p.slAPMCmd, p.PMBarCmd})
            EXPECT_FALSE(x->isEnabled());
        // Leaves the page so that the next Open enters it anew for another drive.
        w().ShowPage(PageStart);
    }
}

// One page is changed step by step and saved after each step, so every expected script builds on
// the state left by the steps before.
TEST_F(CommandPageTest, WritesTheScriptByteForByte) {
    Open(kOddPath);
    TCommandPage& p = page();
    p.ProgramPath = QStringLiteral("/opt/Kel vora/it's/kelvora");
    // The path's single quote appears as '\'' while its double quotes stay as they are.
    const std::string head = "#!/bin/sh\n'/opt/Kel vora/it'\\''s/kelvora' '/dev/disk/by-id/ata-Odd Drive'\\''s \"1\"'";
    // Nothing ticked: the program and the drive.
    EXPECT_EQ(Saved().toStdString(), head + "\n");

    p.cbAAM->click();
    EXPECT_TRUE(p.AAMCmdCur->isEnabled());
    EXPECT_TRUE(p.slAAMCmd->isEnabled());
    p.AAMCmdCur->setValue(128);
    p.cbPM->click();
    p.PMBarCmd->setValue(12);
    // The timer counts in steps of 5 seconds, so 12 shows as 60 sec. The script gets the raw 12.
    EXPECT_EQ(p.PMCmdCur->text(), QStringLiteral("60 sec"));
    p.cbSpindle->click();
    EXPECT_EQ(Saved().toStdString(), head + " '-AAM' '128' '-PM' '12' '-Z'\n");

    // Switch off: "0" whatever "Current" holds; the switch says so and sends nothing.
    p.slAAMCmd->click();
    // This drive starts with AAM on, so one click on the switch turns it off. The 128 set earlier
    // is then replaced by 0 in the script.
    EXPECT_EQ(p.lbAAMCmd->text(), QStringLiteral("OFF "));
    EXPECT_EQ(p.AAMCmdShape->Color(), kLightOff);
    p.cbAPM->click();
    p.slAPMCmd->click();  // on
    EXPECT_EQ(p.lbAPMCmd->text(), QStringLiteral("ON "));
    p.APMCmdCur->setValue(200);
    // Options come in a fixed order, not in the order of the clicks: APM was ticked last but
    // stands before PM.
    EXPECT_EQ(Saved().toStdString(), head + " '-AAM' '0' '-APM' '200' '-PM' '12' '-Z'\n");

    // Unticking takes an option out again and greys its controls.
    p.cbPM->click();
    EXPECT_FALSE(p.PMBarCmd->isEnabled());
    EXPECT_EQ(Saved().toStdString(), head + " '-AAM' '0' '-APM' '200' '-Z'\n");

    // Loading again unticks everything but "Spin Down".
    Open(kOddPath);
    p.ProgramPath = QStringLiteral("/k");
    // The tick comes from the click before the reload, so -Z is the only option left in the
    // script.
    EXPECT_TRUE(p.cbSpindle->isChecked());
    EXPECT_EQ(Saved().toStdString(), "#!/bin/sh\n'/k' '/dev/disk/by-id/ata-Odd Drive'\\''s \"1\"' '-Z'\n");
}

TEST_F(CommandPageTest, TheScriptRunsExactlyItsArguments) {
    Open(kOddPath);
    TCommandPage& p = page();
    // A stand-in program in a folder whose name would break unquoted shell words.
    const QString dir = QString::fromStdString(folder.dir()) + QStringLiteral("a b'c $(x)/");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString record = QString::fromStdString(folder.dir()) + QStringLiteral("args.txt");
    const QString standIn = dir + QStringLiteral("kelvora");
    {
        // The block closes the file, so its content is written out before anything executes it.
        QFile f(standIn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Prints each argument on a line of its own, so a path split at its space would show up as
        // two lines.
        f.write(
            ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toStdString() + "'\n").c_str());
    }
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.ProgramPath = standIn;
    // Only the box is ticked. The switch stays off as the drive reports it, so 0 is expected.
    p.cbAPM->click();
    // Sets the state instead of toggling it, because this box keeps its tick across loads.
    p.cbSpindle->setChecked(true);
    Saved();
    QProcess sh;
    // Started directly, not through a shell command line, so the first line and the execute bit
    // are tested too.
    sh.start(QString::fromStdString(folder.dir()) + QStringLiteral("cmd.sh"), {});
    ASSERT_TRUE(sh.waitForFinished(60000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "$@" leaves out the program's own name, so the drive's path comes first.
    EXPECT_EQ(f.readAll().toStdString(), std::string(kOddPath) + "\n-APM\n0\n-Z\n");
}

TEST_F(CommandPageTest, TheSaveButtonAsksForTheFile) {
    Open("/dev/sdq");
    page().ProgramPath = QStringLiteral("/k");
    const QString file = QString::fromStdString(folder.dir()) + QStringLiteral("quiet");
    ModalAnswerer modal;
    // Queued before the click, since the click does not return until the dialog has been closed.
    modal.Push([file](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        // accept is protected in QFileDialog but public in QDialog, hence the cast; the virtual
        // call still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    w().sSpeedButton4->click();
    // Exactly one window: the save brought up no further message.
    ASSERT_EQ(modal.seen().size(), 1u);
    QFile f(file + QStringLiteral(".sh"));  // the default suffix
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "#!/bin/sh\n'/k' '/dev/sdq'\n");

    // A file that cannot be written gives its reason.
    QString error;
    // The folders in this path do not exist, so the file cannot be created.
    EXPECT_FALSE(page().SaveCommandFile(
        w().SelectedDisk(), QString::fromStdString(folder.dir()) + QStringLiteral("no/such/folder/x.sh"), error));
    EXPECT_FALSE(error.isEmpty());
}

// Checks only that the picture could be saved; it is not compared with another. The fixed window
// size keeps its layout alike between runs.
TEST_F(CommandPageTest, Screenshots) {
    w().resize(780, 580);
    Open(kOddPath);
    page().cbAAM->click();
    page().cbPM->click();
    page().PMBarCmd->setValue(241);
    page().cbSpindle->setChecked(true);
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(ScreenshotFolder() + QStringLiteral("command-100.png")));
}

}  // namespace
}  // namespace kv::app::test
