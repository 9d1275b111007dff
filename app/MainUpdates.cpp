// The main window's update checker: its settings, the check at start-up and
// "Check Now".
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/MainWindow.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/IniFile.h"
#include "update/SafePaths.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

namespace kv::app {

uint8_t LastUpdateError = 0;

namespace {

constexpr const char* kUpdateCaption = "Kelvora Update";
constexpr const char* kErrorDuringUpdate = "Error During Update";
constexpr const char* kUpToDate = "Kelvora Is Up To Date";
constexpr const char* kProgramName = "KELVORA";
// The author text the program and the server's description both carry.
constexpr const char* kAuthorText = "Kelvora developers";

// Download, description and run failures: the ones the user is told about.
bool IsFailure(uint8_t code) {
    return code == update::emXmlError || code == update::emDownloadInfo || code == update::emError;
}

}  // namespace

void TfmMain::CreateWebUpdater() {
    using namespace update;
    WebUpdater1 = new TWebUpdater(this);
    WebUpdater1->setObjectName(QStringLiteral("WebUpdater1"));
    WebUpdater1->WebInfoFileName = QStringLiteral("update.xml");
    WebUpdater1->AutoGetExeVersion = false;
    WebUpdater1->Caption = QStringLiteral("Checking for updates... Please wait.");
    WebUpdater1->ErrorMessage = QStringLiteral("An error ocurred while ");
    WebUpdater1->AbortMessage = QStringLiteral("Aborted! (User Request).");
    WebUpdater1->SuccessMessageText = QStringLiteral("Program Updated!");
    WebUpdater1->ShowUserMessages = false;
    WebUpdater1->OnError = [](TWebUpdater*, TErrorMessage code, const QString&, const QString&) {
        LastUpdateError = code;
    };
}

void TfmMain::ShowUpdateBox(const QString& text, bool error) {
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, QLatin1String(kUpdateCaption), text,
                    QMessageBox::Ok, this);
    box.exec();
}

bool TfmMain::RunUpdateCheck(update::TWebUpdater& updater, bool atStartup) {
    settings::MainSection main;
    {
        platform::IniFile ini(fSettingsPath);
        main = settings::MainSection::Read(ini);
    }
    QString address = QString::fromStdString(main.UpdateURL).trimmed();
    while (address.endsWith(QLatin1Char('/'))) address.chop(1);
    updater.WebURL = address;
    // No server known yet: nothing to ask at start-up; "Check Now" says that the check failed.
    if (address.isEmpty() && atStartup) {
        qInfo("Update check: no update address is set (%s in the settings file).", settings::kUpdateURL);
        return false;
    }
    // A key setting that is not a key leaves none: no description is accepted then.
    updater.PublicKey = main.UpdateKey.empty() ? update::BuiltInPublicKey()
                                               : update::DecodePublicKey(QString::fromStdString(main.UpdateKey));
    updater.ApplicationVersion.MajorVersion = ProgramVersion[0];
    updater.ApplicationVersion.MinorVersion = ProgramVersion[1];
    updater.ApplicationVersion.ReleaseVersion = ProgramVersion[2];
    updater.ApplicationVersion.BuildVersion = ProgramVersion[3];
    updater.ApplicationName = updater.Company = QLatin1String(kProgramName);
    updater.Author = QLatin1String(kAuthorText);
    updater.InstalledBySystemPackage = update::IsSystemPackageInstall(updater.ProgramFile);
    // A packaged program's folder is not its own to write: the check works in the user's data folder.
    if (updater.InstalledBySystemPackage) {
        updater.WorkFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/');
        QDir().mkpath(updater.WorkFolder);
    }

    // Each check answers for itself: an error left from an earlier check would turn an up-to-date
    // answer into "Error During Update" and keep a finished update from ending the program.
    LastUpdateError = 0;
    bool result = false;
    try {
        result = updater.Start();
    } catch (...) {
        if (!updater.DoSilentUpdate) ShowUpdateBox(QLatin1String(kErrorDuringUpdate), true);
        throw;
    }
    // At start-up an unreachable server is a line on the program's output, never a box at every start.
    const bool quiet = atStartup && updater.DescriptionUnreachable();
    if (quiet)
        qInfo("Update check: %s could not be reached.",
              qPrintable(updater.WebURL + QLatin1Char('/') + updater.WebInfoFileName));
    const bool tellUser = !updater.DoSilentUpdate && !quiet;
    if (updater.LeftToPackageManager() && (!atStartup || !updater.DoSilentUpdate))
        ShowUpdateBox(QStringLiteral("A new update is available for: %1\nInstall it with the system's package manager.")
                          .arg(QLatin1String(kProgramName)),
                      false);
    if (!result) {
        if (IsFailure(LastUpdateError) && tellUser) ShowUpdateBox(QLatin1String(kErrorDuringUpdate), true);
        return false;
    }
    if (!IsFailure(LastUpdateError)) {
        fTerminate = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    } else if (tellUser) {
        ShowUpdateBox(QLatin1String(kErrorDuringUpdate), true);
    }
    return true;
}

void TfmMain::CheckNow1Click() {
    const bool updated = RunUpdateCheck(*WebUpdater1, false);
    if (!updated && !WebUpdater1->LeftToPackageManager() && !IsFailure(LastUpdateError))
        ShowUpdateBox(QLatin1String(kUpToDate), false);
}

}  // namespace kv::app
