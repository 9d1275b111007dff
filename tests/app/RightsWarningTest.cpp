// The start-up's rights warning: a user without root gets exactly one warning
// box in the program's words and the start-up goes on; root gets none. Run as
// root, the non-root side is shown by running this program once more as the
// user "nobody", so both sides run wherever the tests run as root.
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

const QString kWarningText = QStringLiteral("It looks like you don`t have privilegies of local administrator\r") +
                             QString(15, QLatin1Char(' ')) + QStringLiteral("Program may work incorrectly");

TEST(RightsWarningTest, FollowsWhoRunsTheProgram) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    ModalAnswerer others;
    Program p({folder.WriteSim("[a]\nname = Alpha Drive\nsectors = 4000\n"), folder.dir(), {}});
    // The start-up went on past the warning either way.
    EXPECT_EQ(p.main->DriveBox->count(), 1);
    EXPECT_TRUE(others.seen().empty()) << others.seen().front().title.toStdString();
    const auto& seen = p.rightsWarnings.seen();
    if (geteuid() == 0) {
        EXPECT_TRUE(seen.empty());
        return;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].className, QStringLiteral("QMessageBox"));
    EXPECT_EQ(seen[0].title, QStringLiteral("Not Enough Privilegies"));
    EXPECT_EQ(seen[0].text, kWarningText);
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
}

TEST(RightsWarningTest, AUserWithoutRootIsWarned) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user; FollowsWhoRunsTheProgram shows this user's side";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    // A copy of this program in a folder of nobody's own, which is also its home.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(chown(home.path().toLocal8Bit().constData(), uid, gid), 0);
    const QString copy = home.filePath(QStringLiteral("kv_tests_app"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([uid, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    });
    child.start(copy, {QStringLiteral("--gtest_filter=RightsWarningTest.FollowsWhoRunsTheProgram")});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
}

}  // namespace
}  // namespace kv::app::test
