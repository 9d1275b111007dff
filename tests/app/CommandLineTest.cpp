// The command-line mode: every message, the words sent in order, what stays
// applied after an error, and the exit code; in-process and as the program.
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/sim/SimJournal.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

const char* kDrives =
    "[ata]\npath = /dev/sdq\nbus = IDE\nkind = ata\nsectors = 2048\nmodel = COMMAND LINE DRIVE\n"
    "[refuse]\npath = /dev/sdr\nbus = IDE\nkind = ata\nsectors = 2048\nmodel = REFUSES\nata_fail = EF, E3, E2\n"
    "[sas]\npath = /dev/sds\nbus = SCS\nkind = scsi\nsectors = 2048\ncontroller = PCI\\CC_010700\n";

// Features, count and command of every feature command at a drive, in order.
using Word = std::tuple<uint8_t, uint8_t, uint8_t>;
std::vector<Word> FeatureCommands(const std::string& path) {
    std::vector<Word> out;
    for (const auto& r : platform::sim::CommandJournal(path))
        if (r.carrier != "scsi" && (r.bytes[6] == 0xEF || r.bytes[6] == 0xE3 || r.bytes[6] == 0xE2))
            out.emplace_back(r.bytes[0], r.bytes[1], r.bytes[6]);
    return out;
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> messages;
    std::vector<Word> sent;  // at the first argument's drive
    int exitCode;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, AppliesInOrderAndSaysWhatFailed) {
    const Case& c = GetParam();
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    const std::string sim = folder.WriteSim(kDrives);
    platform::sim::ClearCommandJournals();
    ModalAnswerer modal;
    Program p({sim, folder.dir(), c.args});
    EXPECT_TRUE(p.main->CommandLine);
    ASSERT_EQ(modal.seen().size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
        EXPECT_EQ(modal.seen()[i].title, QStringLiteral("Kelvora Command Line"));
        EXPECT_EQ(modal.seen()[i].text, QLatin1String(c.messages[i]));
        EXPECT_EQ(modal.seen()[i].className, QStringLiteral("QMessageBox"));
    }
    EXPECT_EQ(FeatureCommands(c.args[0]), c.sent);
    EXPECT_EQ(p.main->CommandLineExitCode(), c.exitCode);
}

const Word kIdle12{0x00, 12, 0xE3};
const Word kStandby{0x00, 0x00, 0xE2};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        Case{"OnlyTheDrive", {"/dev/sdq"}, {}, {}, clAllDone},
        Case{"EveryOption",
             {"/dev/sdq", "-AAM", "0", "-AAM", "1", "-APM", "0", "-APM", "254", "-PM", "253", "-Z"},
             {},
             {{0xC2, 0, 0xEF}, {0x42, 1, 0xEF}, {0x85, 0, 0xEF}, {0x05, 0xFE, 0xEF}, {0, 0xFD, 0xE3}, kStandby},
             clAllDone},
        Case{"OptionWordsInAnyCase", {"/dev/sdq", "-aam", "128", "-Apm", "255", "-pm", "12", "-z"}, {},
             {{0x42, 128, 0xEF}, {0x05, 0xFF, 0xEF}, kIdle12, kStandby}, clAllDone},
        Case{"SpinDownThenTimer", {"/dev/sdq", "-Z", "-PM", "12"}, {}, {kStandby, kIdle12}, clAllDone},
        Case{"DriveNameIsCaseSensitive", {"/DEV/SDQ", "-AAM", "128"}, {kCannotFindDrive}, {}, clCommandLineBad},
        Case{"NoSuchDrive", {"/dev/sdz"}, {kCannotFindDrive}, {}, clCommandLineBad},
        Case{"ValueAbove255", {"/dev/sdq", "-PM", "12", "-AAM", "256", "-Z"}, {kIncorrectCommandLine}, {kIdle12},
             clCommandLineBad},
        Case{"NegativeValue", {"/dev/sdq", "-PM", "12", "-AAM", "-1"}, {kIncorrectCommandLine}, {kIdle12},
             clCommandLineBad},
        Case{"ValueNotANumber", {"/dev/sdq", "-PM", "12", "-APM", "x"}, {kIncorrectCommandLine}, {kIdle12},
             clCommandLineBad},
        Case{"ValueWithTrailingText", {"/dev/sdq", "-PM", "12k"}, {kIncorrectCommandLine}, {}, clCommandLineBad},
        Case{"OptionWithoutValue", {"/dev/sdq", "-PM", "12", "-AAM"}, {kIncorrectCommandLine}, {kIdle12},
             clCommandLineBad},
        Case{"UnknownOption", {"/dev/sdq", "-Z", "-FAST", "-PM", "12"}, {kIncorrectCommandLine}, {kStandby},
             clCommandLineBad},
        // Refusals: -AAM and -APM say nothing but count; -PM and -Z are said and the rest goes on.
        Case{"RefusingDrive", {"/dev/sdr", "-AAM", "128", "-APM", "1", "-PM", "12", "-Z", "-PM", "1"},
             {kSetPmError, kSpindownError, kSetPmError},
             {{0x42, 128, 0xEF}, {0x05, 1, 0xEF}, kIdle12, kStandby, {0, 1, 0xE3}},
             clCommandFailed},
        Case{"UnreportedAcousticFailureStillCounts", {"/dev/sdr", "-AAM", "128"}, {}, {{0x42, 128, 0xEF}},
             clCommandFailed},
        // A SCSI disk spins down through START STOP UNIT; SET FEATURES cannot reach it.
        Case{"ScsiDisk", {"/dev/sds", "-Z", "-PM", "5"}, {kSetPmError}, {}, clCommandFailed}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

// The program itself: it ends after the command line with the exit code, every
// message also on the terminal, and without a box where no one could answer it.
TEST(CommandLineProgramTest, EndsWithTheExitCodeAndSaysEachMessage) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    const std::string sim = folder.WriteSim(kDrives);
    // The program reads its settings beside itself: a copy in the test's folder.
    const QString program = QString::fromStdString(folder.dir()) + QStringLiteral("kelvora");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVORA_BINARY_DIR "/app/kelvora"), program));
    struct Run {
        QStringList args;
        int exitCode;
        QString err;
    };
    // clang-format off
    const Run runs[] = {
        {{QStringLiteral("/dev/sdq"), QStringLiteral("-AAM"), QStringLiteral("128"), QStringLiteral("-Z")}, 0, {}},
        {{QStringLiteral("/dev/sdz")}, 2, QStringLiteral("kelvora: Cannot find specified drive\n")},
        {{QStringLiteral("/dev/sdq"), QStringLiteral("-AAM")}, 2, QStringLiteral("kelvora: Incorrect command line\n")},
        {{QStringLiteral("/dev/sdr"), QStringLiteral("-PM"), QStringLiteral("1"), QStringLiteral("-Z")}, 1,
         QStringLiteral("kelvora: Set PM Error\nkelvora: Spindown Error\n")},
    };
    // clang-format on
    for (const Run& r : runs) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, QStringList{QStringLiteral("--sim"), QString::fromStdString(sim)} + r.args);
        ASSERT_TRUE(process.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), r.exitCode);
        // Qt's own notes about the offscreen platform aside, the terminal holds exactly the messages.
        QStringList lines;
        for (const QString& l : QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("kelvora: "))) lines << l + QLatin1Char('\n');
        EXPECT_EQ(lines.join(QString()), r.err);
    }
}

}  // namespace
}  // namespace kv::app::test
