// The update checker in the program: the check at start-up, "Check Now", and
// the settings that name the server and the key.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "disk/Startup.h"
#include "tests/app/AppTestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/TWebUpdater.h"

namespace kv::app::test {
namespace {

using update::test::Description;

// Starts the program on a folder prepared by the test and drives its update check, either through
// the window's creation or by triggering CheckNow1. The order is the same throughout: settings
// first, then the ModalAnswerer, then the Program, because the start-up check reads its settings
// and may show boxes while the Program is being built. UpdateSetup adds a local HTTPS server and a
// signing key, and what is served there decides whether a check meets the same version, a newer
// one or a description it must refuse. Outcomes are read from the recorded boxes, LastUpdateError,
// TerminateRequested and the files left in the folder.
const char* kOneDrive = "[a]\nname = Alpha Drive\nsectors = 2000\n";
// Loopback port 1 is expected to have no listener, so the connection fails without leaving the
// machine.
const char* kClosedPort = "https://127.0.0.1:1/kelvora";

// Title and text must both match exactly. The search covers every box recorded so far, so a box
// from an earlier check in the same test also counts.
bool SawUpdateBox(const ModalAnswerer& modal, const QString& text) {
    for (const auto& s : modal.seen())
        if (s.title == QStringLiteral("Kelvora Update") && s.text == text) return true;
    return false;
}

bool SawAnyUpdateBox(const ModalAnswerer& modal) {
    for (const auto& s : modal.seen())
        if (s.title == QStringLiteral("Kelvora Update")) return true;
    return false;
}

// A program folder whose settings point at an update server, and that server.
struct UpdateSetup {
    // The server must be running before the settings are written, because its address becomes part
    // of UpdateURL. The "/kelvora" added to that address corresponds to the "kelvora/" folder
    // under www, where the tests publish their descriptions.
    explicit UpdateSetup(const std::string& extraSettings = "AcceptUpdate=NO\nCheckUpdate=NO\n") {
        ReadProgramVersion();
        www = serverDir.path() + "/www/";
        served = www + "kelvora/";
        server = std::make_unique<update::test::HttpsServer>(www, serverDir.path() + "/certs");
        folder.WriteSettings(CurrentVersionSettings(extraSettings + "UpdateURL=" + server->url().toStdString() +
                                                    "/kelvora\nUpdateKey=" + key.PublicKey().toBase64().toStdString() +
                                                    "\n"));
    }
    Description AtVersion(int build) const {
        Description d;
        d.version = {QString::number(ProgramVersion[0]), QString::number(ProgramVersion[1]),
                     QString::number(ProgramVersion[2]), QString::number(ProgramVersion[3] + build)};
        return d;
    }
    QString dir() const { return QString::fromStdString(folder.dir()); }

    ProgramFolder folder;
    QTemporaryDir serverDir;
    QString www, served;
    update::test::TestKey key;
    // Declared after serverDir so that it is destroyed first, while the folder it serves from
    // still exists.
    std::unique_ptr<update::test::HttpsServer> server;
};

TEST(UpdateCheckTest, StartupCheckOfAnUnreachableServerShowsNoBox) {
    ProgramFolder folder;
    folder.WriteSettings(
        CurrentVersionSettings("CheckUpdate=YES\nAcceptUpdate=NO\nUpdateURL=" + std::string(kClosedPort) + "\n"));
    ModalAnswerer modal;
    Program p({folder.WriteSim(kOneDrive), folder.dir(), {}});
    EXPECT_FALSE(SawAnyUpdateBox(modal));
    // The failure is still recorded although no box is shown; this tells a silent failed check
    // from one that never ran.
    EXPECT_EQ(LastUpdateError, update::emError);
    EXPECT_FALSE(p.main->TerminateRequested());
    EXPECT_EQ(p.main->DriveBox->count(), 1);
}

TEST(UpdateCheckTest, StartupWithoutAnAddressAsksNothingAndWritesNothing) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings("CheckUpdate=YES\nAcceptUpdate=NO\n"));
    ModalAnswerer modal;
    // No check runs: the last error is left as it was.
    LastUpdateError = 99;
    Program p({folder.WriteSim(kOneDrive), folder.dir(), {}});
    EXPECT_FALSE(SawAnyUpdateBox(modal));
    EXPECT_EQ(LastUpdateError, 99);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.dir()) + "Updater.txt"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.dir()) + "update.xml"));
}

TEST(UpdateCheckTest, StartupCheckInstallsANewerVersionAndEndsTheProgram) {
    UpdateSetup s("CheckUpdate=YES\nAcceptUpdate=YES\n");
    ASSERT_TRUE(s.server->running());
    // Published before the Program is built, since the check happens during construction.
    update::test::Serve(s.AtVersion(1), s.key, s.served);
    // The start-up check runs inside the window's creation: the test's certificate is trusted program-wide.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(s.server->certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    ModalAnswerer modal;
    Program p({s.folder.WriteSim(kOneDrive), s.folder.dir(), {}});
    // Put back at once, so that the test's certificate is not trusted by later tests in the same
    // process.
    QSslConfiguration::setDefaultConfiguration(original);
    EXPECT_EQ(update::test::ReadFile(s.dir() + "data.txt"), "new data");
    EXPECT_TRUE(p.main->TerminateRequested());
    EXPECT_FALSE(SawAnyUpdateBox(modal));
    EXPECT_EQ(LastUpdateError, 0);
}

TEST(UpdateCheckTest, CheckNowTellsWhatItFound) {
    UpdateSetup s;
    ASSERT_TRUE(s.server->running());
    ModalAnswerer modal;
    Program p({s.folder.WriteSim(kOneDrive), s.folder.dir(), {}});
    // Setting the certificate after construction is early enough here: CheckUpdate=NO keeps the
    // start-up check from running first.
    p.main->WebUpdater1->ExtraCaCertificates = s.server->certificate();

    // Same version.
    update::test::Serve(s.AtVersion(0), s.key, s.served);
    p.main->CheckNow1->trigger();
    EXPECT_TRUE(SawUpdateBox(modal, "Kelvora Is Up To Date"));
    EXPECT_FALSE(SawUpdateBox(modal, "Error During Update"));

    // A description signed by another key.
    Description other = s.AtVersion(1);
    other.signing = update::test::Signing::OtherKey;
    update::test::Serve(other, s.key, s.served);
    p.main->CheckNow1->trigger();
    EXPECT_TRUE(SawUpdateBox(modal, "Error During Update"));
    // The offered version is newer, so the signature is the only reason for data.txt to be absent.
    EXPECT_FALSE(QFile::exists(s.dir() + "data.txt"));
    EXPECT_FALSE(p.main->TerminateRequested());

    // An error of the check before is not taken for one of this check.
    update::test::Serve(s.AtVersion(0), s.key, s.served);
    // The first check's "Up To Date" box is still in the list, so a plain search would succeed
    // even if this check showed nothing. Counting first and then reading the last box ties the
    // answer to this check.
    const size_t boxes = modal.seen().size();
    p.main->CheckNow1->trigger();
    ASSERT_EQ(modal.seen().size(), boxes + 1);
    EXPECT_EQ(modal.seen().back().text, QStringLiteral("Kelvora Is Up To Date"));
}

TEST(UpdateCheckTest, CheckNowOfAnUnreachableServerReportsTheError) {
    ProgramFolder folder;
    folder.WriteSettings(
        CurrentVersionSettings("CheckUpdate=NO\nAcceptUpdate=NO\nUpdateURL=" + std::string(kClosedPort) + "\n"));
    ModalAnswerer modal;
    Program p({folder.WriteSim(kOneDrive), folder.dir(), {}});
    p.main->CheckNow1->trigger();
    EXPECT_TRUE(SawUpdateBox(modal, "Error During Update"));
    EXPECT_FALSE(SawUpdateBox(modal, "Kelvora Is Up To Date"));
}

TEST(UpdateCheckTest, AKeySettingThatIsNoKeyAcceptsNoDescription) {
    UpdateSetup s;
    ASSERT_TRUE(s.server->running());
    // Replaces the settings written by UpdateSetup, keeping the server's address but not its key.
    // The description served next is correctly signed with s.key, so a refusal can only come from
    // the setting.
    s.folder.WriteSettings(CurrentVersionSettings("CheckUpdate=NO\nAcceptUpdate=NO\nUpdateURL=" +
                                                  s.server->url().toStdString() + "/kelvora\nUpdateKey=not a key\n"));
    update::test::Serve(s.AtVersion(1), s.key, s.served);
    ModalAnswerer modal;
    Program p({s.folder.WriteSim(kOneDrive), s.folder.dir(), {}});
    p.main->WebUpdater1->ExtraCaCertificates = s.server->certificate();
    p.main->CheckNow1->trigger();
    EXPECT_TRUE(SawUpdateBox(modal, "Error During Update"));
    EXPECT_FALSE(QFile::exists(s.dir() + "data.txt"));
}

TEST(UpdateCheckTest, AutomaticCheckSettingFollowsTheMenuItem) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings("CheckUpdate=NO\n"));
    ModalAnswerer modal;
    Program p({folder.WriteSim(kOneDrive), folder.dir(), {}});
    EXPECT_TRUE(p.main->AutoCheckUpdates->isEnabled());
    EXPECT_FALSE(p.main->AutoCheckUpdates->isChecked());
    p.main->AutoCheckUpdates->trigger();
    // Read while the program is still open: the setting has to reach the file when the item is
    // triggered, not at exit.
    EXPECT_EQ(folder.ReadSetting("CheckUpdate"), "YES");
    p.main->AutoCheckUpdates->trigger();
    EXPECT_EQ(folder.ReadSetting("CheckUpdate"), "NO");
}

}  // namespace
}  // namespace kv::app::test
