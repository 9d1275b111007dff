// Whole checks against a loopback HTTPS server started by the test: each kind
// of description ends as it should, and nothing is written outside the test's
// own folder.
#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

#include "tests/update/UpdateTestSupport.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

namespace kv::update::test {
namespace {

// The one server of the test program, serving a folder each test adds to;
// started when a test first needs it and stopped after the last test.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The server has to end before the folder it serves and its certificate are removed.
        fServer.reset();
        fDir.reset();
    }
    // The folder must exist before the server starts on it. A server that failed to start is kept
    // and not tried again, so running() tells whether it can be used.
    HttpsServer& server() {
        if (!fServer) {
            fDir = std::make_unique<QTemporaryDir>();
            fWww = fDir->path() + "/www/";
            QDir().mkpath(fWww);
            fServer = std::make_unique<HttpsServer>(fWww, fDir->path() + "/certs");
        }
        return *fServer;
    }
    QString www() {
        // Called for its effect: fWww is only set once the server has been made.
        server();
        return fWww;
    }

private:
    std::unique_ptr<QTemporaryDir> fDir;
    QString fWww;
    std::unique_ptr<HttpsServer> fServer;
};
// GoogleTest takes ownership and deletes the environment, so this pointer is only for use.
// Registering while globals are set up puts it ahead of RUN_ALL_TESTS, as GoogleTest requires.
auto* const gServer = static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

// One test's world: a program folder, a current directory that must stay
// empty, and the test's folder on the server.
class UpdateWorld {
public:
    // Relies on root being declared before app and cwd, since members are made in the order of
    // their declaration.
    UpdateWorld() : app(root.path() + "/app/"), cwd(root.path() + "/cwd/") {
        // The temporary folder's unique name also serves as the folder name on the shared server,
        // which keeps the tests' files apart.
        name = QFileInfo(root.path()).fileName();
        served = gServer->www() + name + "/kelvora/";
        QDir().mkpath(cwd);
        WriteFile(app + "kelvora", "old program");
        WriteFile(app + "data.txt", "old data");
        WriteFile(app + "plugins/tool.txt", "old tool");
        updater.ProgramFile = app + "kelvora";
        updater.WebInfoFileName = QStringLiteral("update.xml");
        updater.ApplicationName = updater.Company = QStringLiteral("KELVORA");
        updater.Author = QStringLiteral("Kelvora developers");
        updater.ApplicationVersion.MajorVersion = 4;
        updater.AutoGetExeVersion = false;
        updater.DoSilentUpdate = true;
        updater.ShowUserMessages = false;
        updater.PublicKey = key.PublicKey();
        // The callbacks hold this, so the object has to stay where it was made. They only record
        // what happened, and the tests compare codes and parameters afterwards.
        updater.OnError = [this](TWebUpdater*, TErrorMessage code, const QString& parameter, const QString&) {
            errors.push_back(code);
            parameters << parameter;
        };
        updater.OnSuccess = [this](TWebUpdater*, TSuccessMessage code, const QString&, const QString&) {
            successes.push_back(code);
        };
        updater.OnChangeText = [this](TWebUpdater*, const QString& text) { statuses << text; };
        // Takes the place of really running the script: the path is kept and success is reported,
        // so no test restarts a program.
        updater.StartScript = [this](const QString& script) {
            startedScript = script;
            return true;
        };
    }
    // Only the part on the shared server needs removing by hand; QTemporaryDir deletes the rest.
    ~UpdateWorld() { QDir(gServer->www() + name).removeRecursively(); }

    // The full name is needed because this method hides the free function of the same name.
    void Serve(const Description& d) { update::test::Serve(d, key, served); }

    bool Run(const QString& url, bool trustServer = true) {
        updater.WebURL = url;
        // The self-signed certificate is accepted only when it is added here; without it the
        // connection has to fail.
        if (trustServer) updater.ExtraCaCertificates = gServer->server().certificate();
        // The picture is taken just before the run, after the test has set up its files, so
        // Changes and Removed show the work of the last run alone.
        before = FilesUnder(root.path());
        beforeTemp = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString previous = QDir::currentPath();
        // A relative path used by mistake would write here, inside the watched root, and so appear
        // in Changes.
        QDir::setCurrent(cwd);
        const bool result = updater.Start();
        QDir::setCurrent(previous);
        return result;
    }
    bool Run() { return Run(Address()); }
    QString Address() const { return gServer->server().url() + "/" + name + "/kelvora"; }

    // Files added or changed under the test's folder; a run's backup folder is written "Backup/*/".
    std::map<QString, QByteArray> Changes() const {
        std::map<QString, QByteArray> changes;
        static const QRegularExpression stamp(QStringLiteral("Backup/\\d{4}(_\\d\\d){5}/"));
        for (const auto& [path, content] : FilesUnder(root.path())) {
            const auto old = before.find(path);
            // New files and files with other content count; those that have gone are left to
            // Removed.
            if (old == before.end() || old->second != content)
                changes[QString(path).replace(stamp, QStringLiteral("Backup/*/"))] = content;
        }
        return changes;
    }
    QStringList Removed() const {
        QStringList removed;
        const auto now = FilesUnder(root.path());
        for (const auto& entry : before)
            if (!now.count(entry.first)) removed << entry.first;
        return removed;
    }
    // What the traversal names aim at in the system's temporary folder, which holds the test's own
    // (other entries there come and go with other programs).
    QStringList NewInTemp() const {
        // Only names with "escape" in them count, so a new traversal case must use such a file
        // name to be noticed here.
        QStringList added;
        for (const QString& e : QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!beforeTemp.contains(e) && e.contains(QLatin1String("escape"))) added << e;
        return added;
    }

    // Declared first, so it is made before the paths that depend on it and deleted after
    // everything else here.
    QTemporaryDir root;
    QString app, cwd, name, served;
    TestKey key;
    TWebUpdater updater;
    // Codes are kept as plain numbers, so the cases can list them in the order in which they were
    // raised. They add up over several runs of the same world.
    std::vector<int> errors;
    QStringList parameters;
    std::vector<int> successes;
    QStringList statuses;
    QString startedScript;
    std::map<QString, QByteArray> before;
    QStringList beforeTemp;
};

using Files = std::map<QString, QByteArray>;
// The start of a message; the cases add the part of the description that was at fault.
const QString kXmlFileError = QStringLiteral("An error has been found in the update XML file in the ");
const QString kParseError = QStringLiteral("An error occurred while  trying to parse the XML file!");

// One description and everything its run should leave behind. Empty changes mean that the program
// folder ends exactly as it began, without a log, downloads or a backup.
struct Case {
    const char* name;
    Description description;
    bool started;             // Start's result
    std::vector<int> errors;  // in order
    QString lastParameter;    // of the last error, when it matters
    Files changes;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Starts from the valid default description, so a case states only what it changes.
Description With(std::function<void(Description&)> change) {
    Description d;
    change(d);
    return d;
}

// Each case gets a world of its own, so they can run in any order or alone.
class DescriptionTest : public ::testing::TestWithParam<Case> {};

TEST_P(DescriptionTest, EndsAsItShouldAndWritesOnlyInTheProgramFolder) {
    // Without the server nothing could be fetched, and the cases would fail with errors that hide
    // the real reason.
    ASSERT_TRUE(gServer->server().running());
    const Case& c = GetParam();
    UpdateWorld w;
    w.Serve(c.description);
    EXPECT_EQ(w.Run(), c.started);
    EXPECT_EQ(w.errors, c.errors) << w.parameters.join(" | ").toStdString();
    // An empty text means that the case does not care about the parameter, not that the parameter
    // must be empty.
    if (!c.lastParameter.isEmpty()) {
        ASSERT_FALSE(w.parameters.isEmpty());
        EXPECT_EQ(w.parameters.last(), c.lastParameter);
    }
    EXPECT_EQ(w.Changes(), c.changes);
    EXPECT_TRUE(w.Removed().isEmpty()) << w.Removed().join(", ").toStdString();
    EXPECT_TRUE(w.NewInTemp().isEmpty()) << w.NewInTemp().join(", ").toStdString();
    // No case here reaches a restart. The only file marked for one belongs to a description whose
    // download is refused.
    EXPECT_TRUE(w.startedScript.isEmpty());
    EXPECT_FALSE(w.updater.Busy());
}

// What a plain successful update leaves: the new file and a backup of the old one. The log and the
// Updates folder are absent because they are cleaned up at the end.
const Files kUpdated{{"app/data.txt", "new data"}, {"app/Backup/*/data.txt", "old data"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionTest,
    ::testing::Values(
        Case{"Newer", {}, true, {}, {}, kUpdated},
        Case{"NewerIntoAFolder",
             With([](Description& d) {
                 d.version = {"4", "1", "0", "0"};
                 // The tool replaces an existing file, whose backup is stored under its bare name
                 // without the plugins folder. The other file is new, so it has no backup and its
                 // folders have to be made.
                 d.files = {{"tool.txt", "plugins\\", "no", "new tool", {}}, {"fresh.txt", "res\\xslt\\", "no", "fresh", {}}};
             }),
             true, {}, {},
             Files{{"app/plugins/tool.txt", "new tool"}, {"app/Backup/*/tool.txt", "old tool"},
                   {"app/res/xslt/fresh.txt", "fresh"}}},
        Case{"Same", With([](Description& d) { d.version = {"4", "0", "0", "0"}; }), false, {}, {}, {}},
        Case{"Older", With([](Description& d) { d.version = {"3", "9", "9", "9"}; }), false, {}, {}, {}},
        Case{"AnotherProgram", With([](Description& d) { d.applicationName = "OTHER"; }), true, {14, 13}, kParseError, {}},
        Case{"MissingCompany", With([](Description& d) { d.omit = "Company"; }), true, {13}, kXmlFileError + "Company", {}},
        Case{"MissingVersion", With([](Description& d) { d.omit = "BuildVersion"; }), true, {13}, kXmlFileError + "Version", {}},
        Case{"MissingInstructions", With([](Description& d) { d.omit = "Instructions"; }), true, {13},
             kXmlFileError + "Instructions section", {}},
        Case{"NoFiles", With([](Description& d) { d.files.clear(); }), true, {13}, kParseError, {}},
        Case{"VersionNotANumber", With([](Description& d) { d.version[0] = "four"; }), true, {10, 13},
             kXmlFileError + "Version", {}},
        Case{"SignedByAnotherKey", With([](Description& d) { d.signing = Signing::OtherKey; }), true, {14, 13}, kParseError, {}},
        Case{"ChangedAfterSigning", With([](Description& d) { d.signing = Signing::TextChangedAfterSigning; }), true,
             {14, 13}, kParseError, {}},
        Case{"NoSignature", With([](Description& d) { d.signing = Signing::Missing; }), true, {8, 13}, kParseError, {}},
        Case{"TamperedFile",
             With([](Description& d) { d.files = {{"data.txt", "", "no", "new data", QByteArray("evil data")}}; }),
             false, {9}, {}, {}},
        Case{"TamperedSecondFile",
             With([](Description& d) {
                 // The first file is intact, yet it must not be installed either: nothing is
                 // replaced until each listed file has matched its digest.
                 d.files = {{"data.txt", "", "no", "new data", {}}, {"tool.txt", "plugins", "yes", "new tool", QByteArray("evil")}};
             }),
             false, {9}, {}, {}},
        Case{"TraversalName", With([](Description& d) { d.files = {{"../escape-name.txt", "", "no", "evil", {}}}; }), true,
             {2, 13}, kXmlFileError + "Instructions section", {}},
        Case{"TraversalDestination", With([](Description& d) { d.files = {{"escape.txt", "..\\..\\", "no", "evil", {}}}; }),
             true, {2, 13}, kXmlFileError + "Instructions section", {}},
        Case{"HiddenTraversalDestination",
             With([](Description& d) { d.files = {{"escape.txt", "plugins\\..\\..\\", "no", "evil", {}}}; }), true, {2, 13},
             kXmlFileError + "Instructions section", {}},
        Case{"AbsoluteDestination",
             With([](Description& d) { d.files = {{"escape.txt", "/tmp/", "no", "evil", {}}}; }), true, {2, 13},
             kXmlFileError + "Instructions section", {}},
        Case{"DriveDestination",
             With([](Description& d) { d.files = {{"escape.txt", "C:\\Windows\\", "no", "evil", {}}}; }), true, {2, 13},
             kXmlFileError + "Instructions section", {}},
        Case{"OneBadEntryRefusesTheWholeDescription",
             With([](Description& d) {
                 // The first entry alone would be fine. One refused destination rejects the whole
                 // list before a file is copied.
                 d.files = {{"data.txt", "", "no", "new data", {}}, {"escape.txt", "..", "no", "evil", {}}};
             }),
             true, {2, 13}, kXmlFileError + "Instructions section", {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(WebUpdaterTest, RestartFilesWaitForTheScriptWhichQuotesTheirPaths) {
    UpdateWorld w;
    Description d;
    // One file of each kind, so the same run shows the immediate copy and the one put off until
    // the program has ended.
    d.files = {{"data.txt", "", "no", "new data", {}}, {"kelvora", "", "yes", "new program", {}}};
    w.Serve(d);
    EXPECT_TRUE(w.Run());
    EXPECT_TRUE(w.errors.empty()) << w.parameters.join(" | ").toStdString();
    EXPECT_TRUE(w.updater.NeedTerminate());
    // The script is named after the program file, with .sh added. If no script was started there
    // is nothing to read below, so the test ends here.
    ASSERT_EQ(w.startedScript, w.app + "kelvora.sh");
    const QByteArray script = ReadFile(w.startedScript);
    // Program file and data file: replaced later, and now.
    EXPECT_EQ(ReadFile(w.app + "kelvora"), "old program");
    EXPECT_EQ(ReadFile(w.app + "data.txt"), "new data");
    // The downloaded copy has to outlive the run, as the script takes it from there later.
    EXPECT_EQ(ReadFile(w.app + "Updates/kelvora"), "new program");
    // The two dashes end cp's options, so a path starting with a dash would still be read as a
    // path.
    EXPECT_TRUE(script.contains(("cp -- '" + w.app + "Updates/kelvora' '" + w.app + "kelvora'").toUtf8()))
        << script.toStdString();
    EXPECT_EQ(w.successes, std::vector<int>{smDone});
}

TEST(WebUpdaterTest, ARestartScriptThatCannotStartRaisesTheError) {
    UpdateWorld w;
    Description d;
    d.files = {{"kelvora", "", "yes", "new program", {}}};
    w.Serve(d);
    // Replaces the recording callback from the constructor with one that reports a failed start.
    w.updater.StartScript = [](const QString&) { return false; };
    // This failure leaves Start as an exception instead of going through OnError, so a caller has
    // to be ready to catch it.
    try {
        w.Run();
        // Reached only when Run returns normally; without this line a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "An error occurred while trying to run the cmd file. ");
    }
    EXPECT_EQ(ReadFile(w.app + "kelvora"), "old program");
}

TEST(WebUpdaterTest, ProgramFromASystemPackageOnlyReportsTheNewVersion) {
    UpdateWorld w;
    w.Serve(Description{});
    w.updater.InstalledBySystemPackage = true;
    // False together with an empty error list means that the updater stopped on purpose, not that
    // something went wrong.
    EXPECT_FALSE(w.Run());
    EXPECT_TRUE(w.errors.empty());
    EXPECT_TRUE(w.updater.LeftToPackageManager());
    EXPECT_EQ(w.successes, std::vector<int>{smUpdateNeeded});
    // The status names the program file, in lower case, unlike the question box, which uses the
    // application name.
    EXPECT_TRUE(w.statuses.contains("A new update is available for: kelvora"));
    // The description was fetched and read, but that too must leave no file behind.
    EXPECT_TRUE(w.Changes().empty());
}

TEST(WebUpdaterTest, UnreachableOrUntrustedServersAndPlainHttpFetchNothing) {
    struct Way {
        const char* name;
        // Takes the world as an argument because a valid address contains the world's own folder
        // name on the server.
        std::function<QString(const UpdateWorld&)> url;
        bool trust;
    };
    // The plain http case keeps the host, port and path of the working server, so the scheme is
    // the only difference. The last case has a perfect address and lacks only the trusted
    // certificate.
    const Way ways[] = {
        {"closed port", [](const UpdateWorld&) { return QStringLiteral("https://127.0.0.1:1/kelvora"); }, true},
        {"plain http", [](const UpdateWorld& w) { return QString(w.Address()).replace("https://", "http://"); }, true},
        {"no address", [](const UpdateWorld&) { return QString(); }, true},
        {"untrusted certificate", [](const UpdateWorld& w) { return w.Address(); }, false},
    };
    for (const Way& way : ways) {
        UpdateWorld w;
        w.Serve(Description{});
        // Start returns true here although nothing was fetched, so its result alone does not mean
        // success; the errors have to be read as well.
        EXPECT_TRUE(w.Run(way.url(w), way.trust)) << way.name;
        EXPECT_EQ(w.errors, (std::vector<int>{8, 13})) << way.name;
        EXPECT_TRUE(w.updater.DescriptionUnreachable()) << way.name;
        EXPECT_TRUE(w.Changes().empty()) << way.name;
    }
}

TEST(WebUpdaterTest, LogKeepsTheRunWhenAskedTo) {
    UpdateWorld w;
    w.Serve(Description{});
    // Otherwise the log is removed at the end of a successful run and there would be nothing to
    // read.
    w.updater.DeleteLogOnComplete = false;
    EXPECT_TRUE(w.Run());
    const QString log = QString::fromLocal8Bit(ReadFile(w.app + "Updater.txt"));
    // The entries come from different stages of a run, from the start through download, parsing
    // and version check to copying and cleaning up. Only their presence is checked, not their
    // order.
    for (const char* entry :
         {"Initializing the updater.", "Start downloading xml remote file.", "Parsing XML Head section",
          "Parsing XML tag: ApplicationName", "Result: MATCH.", "New Major Version: 4", "App Build Version: 0",
          "New Build Version: 1", "Adding files into the update list: data.txt", "was successful.",
          "--> has been copied to: ", "Cleaning unnecessary files. "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(entry))) << entry;
    // The run's first line is its start; nothing of an earlier run stays.
    EXPECT_TRUE(w.Run());
    // A log that was appended to would hold this line twice after the second run.
    EXPECT_EQ(QString::fromLocal8Bit(ReadFile(w.app + "Updater.txt")).count("Initializing the updater."), 1);
}

TEST(WebUpdaterTest, AFileAlreadyDownloadedIsUsedOnlyWhenItMatchesItsDigest) {
    UpdateWorld w;
    w.Serve(Description{});
    // Keeps the downloaded copy after the first run, because the second run has to find it.
    w.updater.DeleteUpdatesOnComplete = false;
    // The name is right but the content is not, so the digest has to reject this copy and cause a
    // fresh download.
    WriteFile(w.app + "Updates/data.txt", "stale copy");
    EXPECT_TRUE(w.Run());
    EXPECT_EQ(ReadFile(w.app + "data.txt"), "new data");
    // A matching copy is used without the server: it no longer has the file.
    QFile::remove(w.served + "data.txt");
    // Puts the old content back; otherwise the last check would pass even if the second run did
    // nothing.
    WriteFile(w.app + "data.txt", "old data");
    EXPECT_TRUE(w.Run());
    // The list covers both runs, so the rejected stale copy must not have been reported as an
    // error either.
    EXPECT_TRUE(w.errors.empty()) << w.parameters.join(" | ").toStdString();
    EXPECT_EQ(ReadFile(w.app + "data.txt"), "new data");
}

TEST(WebUpdaterTest, AbortingTheQuestionChangesNothing) {
    UpdateWorld w;
    w.Serve(Description{});
    // The question is only asked when the update is not silent.
    w.updater.DoSilentUpdate = false;
    QString asked;
    QTimer answer;
    // Start blocks while the box is open, but the box runs an event loop of its own in which this
    // timer still fires. Until the box appears there is no active modal widget and the tick does
    // nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Copied before the click, because the box may be gone once Start has returned.
            asked = box->text();
            box->button(QMessageBox::Abort)->click();
        }
    });
    // Has to run before Start is called, as nothing after that call is reached until the box has
    // been answered.
    answer.start(20);
    EXPECT_FALSE(w.Run());
    EXPECT_TRUE(asked.startsWith("A new update is available for: KELVORA!")) << asked.toStdString();
    // The server sends this line with two leading blanks, so the check also shows that they are
    // trimmed.
    EXPECT_TRUE(asked.contains("Update Changes: \nFaster scans")) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith("Press \"OK\" to update KELVORA or press \"Abort\".")) << asked.toStdString();
    // Choosing Abort is reported through OnError like a failure, with a code of its own by which a
    // caller can tell it apart.
    EXPECT_EQ(w.errors, std::vector<int>{emExit});
    EXPECT_TRUE(w.Changes().empty());
}

}  // namespace
}  // namespace kv::update::test
