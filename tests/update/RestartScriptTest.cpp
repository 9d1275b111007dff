// The restart script, run for real by /bin/sh over names chosen to break a
// script that quotes carelessly.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "update/RestartScript.h"

namespace kv::update::test {
namespace {

// A process id that no longer runs: the script must not wait for it.
qint64 EndedProcessId() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    // The process id is only known once the process has started.
    p.waitForStarted(10000);
    // Must be read before the wait below, because QProcess reports 0 once the process has
    // finished.
    const qint64 pid = p.processId();
    // Also collects the ended child, so that its id does not linger in the process table.
    p.waitForFinished(10000);
    return pid;
}

// Looks every 50 ms for up to 20 seconds, since the restarted program may write its file after the
// script itself has ended. The last look decides, so a file that appears just as the time runs out
// still counts.
bool WaitForFile(const QString& path) {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < 20000) QThread::msleep(50);
    return QFile::exists(path);
}

// Within single quotes the shell expands nothing, so only the single quote needs care: it closes
// the string, adds an escaped quote and opens the string again, which turns it's into 'it'\''s'.
// An empty name still gives '', so it stays an argument of its own.
TEST(RestartScriptTest, QuotesEveryPathSoNoNameRunsAnything) {
    EXPECT_EQ(ShellQuote(QStringLiteral("plain")), QStringLiteral("'plain'"));
    EXPECT_EQ(ShellQuote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(ShellQuote(QString()), QStringLiteral("''"));
}

TEST(RestartScriptTest, ReplacesTheFilesRestartsTheProgramAndTidiesUp) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folder's own name holds a command substitution, so every path built from it tests the
    // quoting, not just the file names.
    const QString app = root.path() + QStringLiteral("/app $(touch INJECTED)/");
    const QString updates = app + QStringLiteral("Updates/");
    const QString backup = app + QStringLiteral("Backup/2026_01_01_00_00_00/");
    // Combines a single quote, both forms of command substitution, a command separator and double
    // quotes. Each command would create a file of its own, which tells afterwards which form got
    // through.
    const QString hostile = QStringLiteral("it's $(touch INJECTED) `touch INJECTED2`; touch INJECTED3 \"q\".txt");
    // This folder is not created here, so the script has to make it before it can copy the tool
    // there.
    const QString sub = app + QStringLiteral("new 'folder'/");

    // The program: a script that notes that it was started again.
    const QString program = app + QStringLiteral("kel vora's");
    // The program finds its folder through $0, so the note lands beside it whatever the current
    // directory is.
    ASSERT_TRUE(WriteFile(program, "#!/bin/sh\necho restarted > \"$(dirname \"$0\")/restarted.txt\"\n"));
    // WriteFile does not make a file executable, and the script could not start the program
    // without this bit.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(app + hostile, "old hostile"));
    ASSERT_TRUE(WriteFile(updates + hostile, "new hostile"));
    ASSERT_TRUE(WriteFile(backup + hostile, "old hostile"));
    ASSERT_TRUE(WriteFile(updates + QStringLiteral("tool"), "new tool"));
    // A file whose new copy never arrived comes back from the backup.
    ASSERT_TRUE(WriteFile(app + QStringLiteral("gone.txt"), "old gone"));
    // There is deliberately no copy of this file in the updates folder, only this one in the
    // backup.
    ASSERT_TRUE(WriteFile(backup + QStringLiteral("gone.txt"), "old gone"));

    TRestartScript s;
    s.updatesFolder = updates;
    s.backupFolder = backup;
    s.programFile = program;
    s.scriptFile = app + QStringLiteral("kel vora's.sh");
    // With an ended process the script goes straight on to the copying; the waiting has its own
    // test below.
    s.waitForProcessId = EndedProcessId();
    s.files = {{hostile, app}, {QStringLiteral("tool"), sub}, {QStringLiteral("gone.txt"), app}};
    ASSERT_TRUE(WriteFile(s.scriptFile, BuildRestartScript(s).toUtf8()));

    // An injected touch with a relative name would write into the current directory. Keeping that
    // directory under the root lets the search at the end find such a file.
    const QString cwd = root.path() + QStringLiteral("/cwd/");
    QDir().mkpath(cwd);
    QProcess sh;
    sh.setWorkingDirectory(cwd);
    sh.start(QStringLiteral("/bin/sh"), {s.scriptFile});
    ASSERT_TRUE(sh.waitForFinished(30000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();

    EXPECT_EQ(ReadFile(app + hostile), "new hostile");
    EXPECT_EQ(ReadFile(sub + QStringLiteral("tool")), "new tool");
    EXPECT_EQ(ReadFile(app + QStringLiteral("gone.txt")), "old gone");
    ASSERT_TRUE(WaitForFile(app + QStringLiteral("restarted.txt")));
    // Cleaning up is the script's own work: it removes the updates folder and finally itself.
    EXPECT_FALSE(QDir(updates).exists());
    EXPECT_FALSE(QFile::exists(s.scriptFile));
    // Nothing a name held was run, anywhere.
    for (const auto& [path, content] : FilesUnder(root.path()))
        EXPECT_FALSE(path.endsWith(QStringLiteral("INJECTED")) || path.endsWith(QStringLiteral("INJECTED2")) ||
                     path.endsWith(QStringLiteral("INJECTED3")))
            << path.toStdString();
}

TEST(RestartScriptTest, WaitsForTheProgramToEndBeforeReplacingAnything) {
    QTemporaryDir root;
    const QString app = root.path() + QStringLiteral("/");
    ASSERT_TRUE(WriteFile(app + QStringLiteral("prog"), "#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE(WriteFile(app + QStringLiteral("data"), "old"));
    ASSERT_TRUE(WriteFile(app + QStringLiteral("Updates/data"), "new"));
    QProcess running;
    // A real process stands in for the program that is being updated. Its 30 seconds outlast the
    // 1.5 seconds during which the script is watched.
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted(10000));

    TRestartScript s;
    s.updatesFolder = app + QStringLiteral("Updates/");
    s.backupFolder = app + QStringLiteral("Backup/x/");
    s.programFile = app + QStringLiteral("prog");
    s.scriptFile = app + QStringLiteral("prog.sh");
    s.waitForProcessId = running.processId();
    s.files = {{QStringLiteral("data"), app}};
    ASSERT_TRUE(WriteFile(s.scriptFile, BuildRestartScript(s).toUtf8()));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {s.scriptFile});
    ASSERT_TRUE(sh.waitForStarted(10000));
    // While the program runs, the script waits and the old file stays.
    EXPECT_FALSE(sh.waitForFinished(1500));
    EXPECT_EQ(ReadFile(app + QStringLiteral("data")), "old");
    running.kill();
    // A killed child keeps its process id until its parent collects it, so without this wait the
    // script could go on seeing the process.
    running.waitForFinished(10000);
    // Only after the script has ended is the new content certain to be in place.
    ASSERT_TRUE(sh.waitForFinished(30000));
    EXPECT_EQ(ReadFile(app + QStringLiteral("data")), "new");
}

}  // namespace
}  // namespace kv::update::test
