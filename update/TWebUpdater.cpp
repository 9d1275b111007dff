// The run of one check and the component's reporting.
#include "update/TWebUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>
#include <QWidget>

#include <tuple>

#include "update/AppWUStrings.h"
#include "update/Signature.h"

namespace kv::update {

bool TVersion::IsNewer() const {
    return std::tie(NewMajorVersion, NewMinorVersion, NewReleaseVersion, NewBuildVersion) >
           std::tie(MajorVersion, MinorVersion, ReleaseVersion, BuildVersion);
}

// The program path and process number come from QCoreApplication, so the application object must
// exist before an updater is made. The owner is the QObject parent, the parent of the dialogs and
// the source of the window whose title a run changes.
TWebUpdater::TWebUpdater(QWidget* owner)
    : QObject(owner),
      WebInfoFileName(QLatin1String(text::kDefaultInfoFile)),
      ErrorMessage(QLatin1String(text::kDefaultErrorMessage)),
      AbortMessage(QLatin1String(text::kDefaultAbortMessage)),
      SuccessMessageText(QLatin1String(text::kDefaultSuccess)),
      About(QLatin1String(text::kAbout)),
      PublicKey(BuiltInPublicKey()),
      ProgramFile(QCoreApplication::applicationFilePath()),
      WaitForProcessId(QCoreApplication::applicationPid()),
      fOwner(owner) {}

TWebUpdater::~TWebUpdater() {
    Stop();
    while (fBusy) QCoreApplication::processEvents();
}

QString TWebUpdater::ApplicationFolder() const { return QFileInfo(ProgramFile).absolutePath() + QLatin1Char('/'); }

// Only the last suffix is replaced: /opt/app/kv.bin gives /opt/app/kv.sh, and kv.2.bin gives
// kv.2.sh.
QString TWebUpdater::BatchFileName() const {
    const QFileInfo program(ProgramFile);
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".sh");
}

QString TWebUpdater::InWork(const QString& relative) const {
    QString path = relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path passes through unchanged, so a path that has already been resolved may be
    // given again. DeleteFolder relies on this when it hands full paths to DeleteFiles.
    if (QDir::isAbsolutePath(path)) return path;
    QString work = WorkFolder.isEmpty() ? ApplicationFolder() : WorkFolder;
    if (!work.endsWith(QLatin1Char('/'))) work += QLatin1Char('/');
    return work + path;
}

QString TWebUpdater::InProgram(const QString& relative) const { return ApplicationFolder() + relative; }

QString TWebUpdater::DescriptionAddress() const { return WebURL + QLatin1Char('/') + WebInfoFileName; }

QString TWebUpdater::FullLogFileName() const {
    // A separator or colon marks the name as a path of the caller's own, used as it stands; a bare
    // name goes into the work folder.
    if (LogFileName.contains(QLatin1Char('\\')) || LogFileName.contains(QLatin1Char(':')) ||
        LogFileName.contains(QLatin1Char('/')))
        return LogFileName;
    return InWork(LogFileName);
}

// --- The log ---

namespace {

QString Now() { return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat); }

// The mode decides what happens to the old contents: Truncate with an empty text empties or
// creates the file, Append adds to it. The file is closed on return, so no handle stays open
// between entries and the log can be read or deleted during a run.
bool AppendTo(const QString& path, const QString& text, QIODevice::OpenMode mode, QString& error) {
    QFile file(path);
    if (!file.open(mode | QIODevice::WriteOnly | QIODevice::Text)) {
        error = file.errorString();
        return false;
    }
    // SendErrorReport reads the log back with the matching fromLocal8Bit; change both together.
    file.write(text.toLocal8Bit());
    return true;
}

}  // namespace

void TWebUpdater::ClearLog() {
    QString error;
    if (!AppendTo(FullLogFileName(), QString(), QIODevice::Truncate, error))
        qWarning("%s\n%s\n%s", text::kLogFileError, qPrintable(LogFileName), qPrintable(error));
}

// An entry is the optional time, the optional header, the text and a blank line that parts it from
// the next.
void TWebUpdater::Log(const QString& entry) {
    QString text;
    if (LogAddTime) text += Now() + QLatin1Char('\n');
    if (!LogHeaderText.isEmpty()) text += LogHeaderText + QLatin1Char('\n');
    text += entry + QStringLiteral("\n\n");
    QString error;
    // A log that cannot be written must not stop the check; the line goes to the program's own output.
    if (!AppendTo(FullLogFileName(), text, QIODevice::Append, error))
        qWarning("%s\n%s\n%s", text::kLogFileError, qPrintable(LogFileName), qPrintable(error));
}

// --- Reporting ---

void TWebUpdater::Status(const QString& text) {
    // The log comes first, so the entry is already on disk when a handler runs.
    Log(text);
    if (OnChangeText) OnChangeText(this, text);
    if (StatusBar) StatusBar->showMessage(text);
}

// Reports an error but does not end the run; the caller decides whether to call Finish. The
// handler gets the bare parameter as well as the full message, and runs before the dialog, which
// blocks until it is closed.
void TWebUpdater::Error(TErrorMessage code, const QString& parameter) {
    QString message;
    // Most texts are tails that follow the configurable ErrorMessage; the abort, busy and general
    // error texts stand without it.
    const auto em = [this](const char* tail) { return ErrorMessage + QLatin1String(tail); };
    switch (code) {
        case emCreateSubBackup: message = em(text::kCreateSubBackup); break;
        case emFileCopyError: message = em(text::kFileCopyError); break;
        case emXmlError: message = em(text::kXmlError); break;
        case emFileNotExist: message = em(text::kFileNotExist); break;
        case emCreateFolder: message = em(text::kCreateFolder); break;
        case emExit: message = AbortMessage; break;
        case emLocateCurrentVersion: message = em(text::kLocateCurrentVersion); break;
        case emCurrentVersion: break;
        case emDownloadInfo: message = em(text::kDownloadInfo); break;
        case emDownloadFiles: message = em(text::kDownloadFiles); break;
        case emUpdateVersion: message = em(text::kUpdateVersion); break;
        case emBusy: message = QLatin1String(text::kBusy); break;
        case emDelete: message = em(text::kDelete); break;
        case emError: message = QLatin1String(text::kErrorFound); break;
        case emMatch:
            message =
                QLatin1String(text::kSecurityAlert) + QLatin1Char('\n') + ErrorMessage + QLatin1String(text::kMatch);
            break;
    }
    if (!parameter.isEmpty()) message += QLatin1Char('\n') + parameter;
    Status(message);
    if (OnError) OnError(this, code, parameter, message);
    if (ShowUserMessages) QMessageBox(QMessageBox::Critical, QString(), message, QMessageBox::Abort, fOwner).exec();
    // The report mails the log, so it has to come after Status has written this error there.
    if (MailErrorReport) SendErrorReport();
}

// Here the handler runs after the dialog has been closed, the reverse of the order in Error.
void TWebUpdater::Success(TSuccessMessage code) {
    QString message;
    switch (code) {
        case smDone: message = SuccessMessageText; break;
        case smUpdateNotNeeded: message = QLatin1String(text::kUpToDate); break;
        case smUpdateNeeded: message = QLatin1String(text::kNewUpdateFor) + QFileInfo(ProgramFile).fileName(); break;
        case smChecking: message = QLatin1String(text::kChecking); break;
    }
    Status(message);
    if (ShowUserMessages) QMessageBox(QMessageBox::Information, QString(), message, QMessageBox::Ok, fOwner).exec();
    if (OnSuccess) OnSuccess(this, code, QString(), message);
}

void TWebUpdater::Progress(int max, int position) {
    if (ProgressBar) {
        ProgressBar->setMaximum(max);
        ProgressBar->setValue(position);
    }
    if (OnProgress) OnProgress(max, position);
}

// Ends a run from whichever step it stopped at and undoes what Initialise did to the window. The
// busy mark falls last, so a Start made from a progress handler during the tidying is still turned
// away.
void TWebUpdater::Finish() {
    if (fOwner) fOwner->window()->setWindowTitle(fSavedCaption);
    // Override cursors form a stack, so one is taken off only if Initialise put one on.
    // CheckBusyState can get here before that has happened.
    if (fCursorShown) QGuiApplication::restoreOverrideCursor();
    fCursorShown = false;
    Progress(100, 0);
    UpdateInfoText.clear();
    CleanUp();
    fBusy = false;
}

void TWebUpdater::FailRun(const QString& text) {
    Error(emError, text);
    Finish();
}

// Asked between the steps of a run. When it returns true the abort has been reported and Finish
// has run, so the caller must return at once without finishing again.
bool TWebUpdater::Stopped() {
    if (!Quit) return false;
    Error(emExit);
    Finish();
    return true;
}

// --- Operations ---

void TWebUpdater::Stop() {
    // A stop only raises a flag, which the run notices at its next call of Stopped; the step under
    // way is not broken off here. Without a run it does nothing, so no stale flag can block a
    // later Start.
    if (!fBusy) return;
    Quit = true;
    Status(QLatin1String(text::kStopped));
}

// True means that a run is under way. A pending stop is reported and finished here but also gives
// false, which is why Start tests Quit as well.
bool TWebUpdater::CheckBusyState() {
    if (Quit) {
        Error(emExit);
        Finish();
        return false;
    }
    if (fBusy) {
        Error(emBusy);
        return true;
    }
    Log(QLatin1String(text::kRunning));
    return false;
}

bool TWebUpdater::GetFileVersion() {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    int32_t* numbers[] = {&ApplicationVersion.MajorVersion, &ApplicationVersion.MinorVersion,
                          &ApplicationVersion.ReleaseVersion, &ApplicationVersion.BuildVersion};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (!ok) return false;
        *numbers[i] = value;
    }
    return true;
}

bool TWebUpdater::DeleteFiles(const QString& fileName) {
    // The log's own removal is not logged, because an entry would create the file again. The
    // result is false even when the file has gone.
    if (fileName == LogFileName) {
        QFile::remove(FullLogFileName());
        return false;
    }
    if (!QFile::remove(InWork(fileName))) return false;
    Log(QLatin1String(text::kFileDeleted) + fileName);
    return true;
}

bool TWebUpdater::DeleteFolder(const QString& folderName) {
    // rmdir removes only an empty folder, so the files this run listed go first. Anything else in
    // the folder keeps it in place and the result is false. UpdatesFolder must end in "/", since
    // names are joined to it directly.
    if (folderName == UpdatesFolder)
        for (const TUpList* list : {&fCopyList, &fRestartList})
            for (const auto& [name, rec] : *list)
                if (!name.isEmpty()) DeleteFiles(InWork(UpdatesFolder) + name);
    if (!QDir().rmdir(InWork(folderName))) return false;
    Log(QLatin1String(text::kFolderDeleted) + folderName);
    return true;
}

bool TWebUpdater::OpenFolder(const QString& folderName) {
    Log(QLatin1String(text::kOpenFolder) + folderName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folderName));
}

// Opens a filled-in message in the user's mail program. It needs the log file, so it must run
// before CleanUp may delete it; an unreadable log means no message.
void TWebUpdater::SendErrorReport() {
    QFile log(FullLogFileName());
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    const QString body = QString::fromLocal8Bit(log.readAll());
    QUrl mail(QStringLiteral("mailto:") + EMail);
    // Both values go into one arg call. Percent-encoding leaves sequences such as %20, which a
    // second, chained call could take for placeholders. The encoding itself keeps an "&" in the
    // log from ending the body.
    mail.setQuery(QStringLiteral("subject=%1&body=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(text::kMailSubject))),
                           QString::fromLatin1(QUrl::toPercentEncoding(body))));
    QDesktopServices::openUrl(mail);
    Log(QLatin1String(text::kMailing));
}

// Abort and closing the box both count as no; the accepting button is Yes for the restart and OK
// for the update.
bool TWebUpdater::Ask(const QString& text, bool restartQuestion) {
    const auto yes = restartQuestion ? QMessageBox::Yes : QMessageBox::Ok;
    QMessageBox box(QMessageBox::Question, QString(), text, yes | QMessageBox::Abort, fOwner);
    box.setObjectName(QStringLiteral("UpdateQuestion"));
    return box.exec() == yes;
}

// --- The run ---

bool TWebUpdater::Start() {
    if (!Enabled) return false;
    const bool busy = CheckBusyState();
    // A run already under way (or a stop) keeps its state; a second run would overwrite it.
    if (busy || Quit) return false;
    // Set before the first step, since handlers and dialogs can run other code that calls Start
    // again.
    fBusy = true;
    Initialise();
    if (Stopped()) return false;

    // Both failure cases return true, so a caller learns the outcome from the events and not from
    // this result.
    switch (ReadDescription()) {
        case Reading::Failed: return true;
        case Reading::NoFiles: FailRun(ErrorMessage + QLatin1String(text::kXmlError)); return true;
        case Reading::Files: break;
    }
    if (Stopped()) return false;

    if (!CompareVersions()) {
        Status(QLatin1String(text::kNoNewUpdates));
        Finish();
        return false;
    }
    // Tested after the comparison, so a newer version is still reported, but before folders are
    // made or files fetched.
    if (InstalledBySystemPackage) {
        fLeftToPackageManager = true;
        Success(smUpdateNeeded);
        Status(QLatin1String(text::kByPackageManager));
        Finish();
        return false;
    }

    // Built only now because the change log and file lists come from the description; Finish
    // clears it again.
    UpdateInfoText = BuildUpdateInfoText();
    Log(QLatin1String(text::kXmlInformation) + QLatin1Char('\n') + UpdateInfoText.join(QLatin1Char('\n')));
    if (!DoSilentUpdate && !Ask(UpdateInfoText.join(QLatin1Char('\n')), false)) {
        Error(emExit);
        Finish();
        return false;
    }
    if (Stopped()) return false;

    if (!MakeFolders()) {
        FailRun(ErrorMessage + QLatin1String(text::kErrorCreating) + QLatin1String(text::kCreateFolder));
        return false;
    }
    if (Stopped()) return false;
    if (!DownloadFiles()) {
        Finish();
        return false;
    }
    if (Stopped()) return false;

    // Each file is backed up before its copy overwrites it; the other order would save the new
    // file as the backup. Files that must wait for the program's end are in the other list.
    for (const auto& [name, rec] : fCopyList) {
        if (name.isEmpty()) continue;
        BackupFile(rec);
        CopyFile(InWork(UpdatesFolder), InProgram(rec.dlDestination), name);
    }

    if (!fRestartList.empty()) {
        // Set before the question, so that CleanUp keeps the updates folder whatever the answer;
        // the restart script copies from it after this run has finished.
        fNeedTerminate = true;
        const QString question =
            QLatin1String(text::kNeedRestart) + QLatin1Char('\n') + QLatin1String(text::kRestartQuestion);
        Status(question);
        if (DoSilentUpdate || Ask(question, true)) {
            // The backups must exist before the script starts, as it falls back to them when a
            // copy does not arrive.
            for (const auto& [name, rec] : fRestartList)
                if (!name.isEmpty()) BackupFile(rec);
            RunRestart();
            Success(smDone);
            if (OpenAppFolderOnComplete) OpenFolder(ApplicationFolder());
        } else {
            Error(emExit);
        }
        Finish();
    } else if (!fCopyList.empty()) {
        Success(smDone);
        if (OpenAppFolderOnComplete) OpenFolder(ApplicationFolder());
        Finish();
    }
    fBusy = false;
    return true;
}

// Prepares the log, the run's state and the window. The log is emptied first, so it holds the
// entries of a single run, and the lists are cleared before the description is read.
void TWebUpdater::Initialise() {
    ClearLog();
    QString start = Now();
    if (!LogHeaderText.isEmpty()) start += QLatin1Char('\n') + LogHeaderText;
    if (!LogData.isEmpty()) start += QLatin1Char('\n') + LogData.join(QLatin1Char('\n'));
    QString error;
    // Written directly because Log would add the time and the header a second time.
    AppendTo(FullLogFileName(), start + QLatin1Char('\n'), QIODevice::Append, error);
    Log(QLatin1String(text::kInitializing));
    // If the application's version does not have four parts, the numbers the caller set stay in
    // use.
    if (AutoGetExeVersion) GetFileVersion();
    // Each run starts from nothing: files of an earlier run are never used again.
    fNeedTerminate = false;
    fDescriptionUnreachable = false;
    fLeftToPackageManager = false;
    fChangeLog.clear();
    fCopyList.clear();
    fRestartList.clear();
    fRunBackupFolder.clear();
    Log(QLatin1String(text::kUpdatingControls));
    if (fOwner) {
        // Finish puts this title back, so it must be saved before Caption replaces it.
        fSavedCaption = fOwner->window()->windowTitle();
        fOwner->window()->setWindowTitle(Caption);
    }
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    fCursorShown = true;
    Progress(100, 10);
    Status(QLatin1String(text::kChecking));
    Log(QLatin1String(text::kStartFileNames));
    Progress(100, 20);
    Log(QLatin1String(text::kFinishedFileNames));
}

// Needs the description's numbers, so it runs after ReadDescription. All eight numbers are logged
// whatever the result, which lets the log show why an update was or was not offered.
bool TWebUpdater::CompareVersions() {
    const TVersion& v = ApplicationVersion;
    const bool newer = v.IsNewer();
    Status(QLatin1String(newer ? text::kNewUpdateFor : text::kUpToDate));
    const std::pair<const char*, int32_t> lines[] = {
        {text::kNewMajor, v.NewMajorVersion},     {text::kAppMajor, v.MajorVersion},
        {text::kNewMinor, v.NewMinorVersion},     {text::kAppMinor, v.MinorVersion},
        {text::kNewRelease, v.NewReleaseVersion}, {text::kAppRelease, v.ReleaseVersion},
        {text::kNewBuild, v.NewBuildVersion},     {text::kAppBuild, v.BuildVersion},
    };
    for (const auto& [label, number] : lines) Log(QLatin1String(label) + QString::number(number));
    return newer;
}

// The caller joins the entries with line breaks, so a "\n" at the start of an entry shows as a
// blank line above it.
QStringList TWebUpdater::BuildUpdateInfoText() const {
    QStringList info;
    info << QLatin1String(text::kNewUpdateFor) + ApplicationName + QStringLiteral("!\n");
    if (ShowPersonalDetails) {
        info << QLatin1String(text::kUpdateBy) + QStringLiteral("\n\n");
        if (!Author.isEmpty()) info << QLatin1String(text::kAuthor) + Author;
        if (!Company.isEmpty()) info << QLatin1String(text::kCompany) + Company;
        if (!EMail.isEmpty()) info << QLatin1String(text::kEmail) + EMail;
    }
    if (ShowChangeLog && !fChangeLog.isEmpty())
        info << QLatin1Char('\n') + QLatin1String(text::kUpdateChanges) + fChangeLog.join(QLatin1Char('\n'));
    if (ShowUpdateFilesList) {
        QStringList names;
        // Both lists are shown, so the user also sees the files that will be replaced after the
        // restart.
        for (const TUpList* list : {&fCopyList, &fRestartList})
            for (const auto& entry : *list) names << entry.first;
        info << QLatin1Char('\n') + QLatin1String(text::kFilesList) + QStringLiteral("\n\n") +
                    names.join(QLatin1Char('\n'));
    }
    info << QLatin1Char('\n') + QLatin1String(text::kPressOk) + ApplicationName + QLatin1String(text::kOrAbort);
    return info;
}

// The log goes last because the deletions above it write their own entries, which would bring the
// file back.
void TWebUpdater::CleanUp() {
    Log(QLatin1String(text::kCleaning));
    if (DeleteWebInfoFileOnComplete) DeleteFiles(WebInfoFileName);
    // With a restart pending the downloaded files are still needed, and removing them is left to
    // the script.
    if (DeleteUpdatesOnComplete && !fNeedTerminate) DeleteFolder(UpdatesFolder);
    if (DeleteLogOnComplete) DeleteFiles(LogFileName);
}

}  // namespace kv::update
