// The update checker: fetches the signed update description over HTTPS,
// compares versions, downloads the listed files, checks each against the
// SHA-256 the signed description gives, backs up what they replace, copies
// them into the program folder and leaves the files that can only be replaced
// once the program has ended to a restart script. Runs synchronously on the
// user-interface thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QProgressBar;
class QStatusBar;
class QWidget;

namespace kv::update {

enum TErrorMessage : uint8_t {
    emCreateSubBackup = 0,
    emFileCopyError,
    emXmlError,
    emFileNotExist,
    emCreateFolder,
    emExit,
    emLocateCurrentVersion,
    emCurrentVersion,
    emDownloadInfo,
    emDownloadFiles,
    emUpdateVersion,
    emBusy,
    emDelete,
    emError,
    emMatch,
};

enum TSuccessMessage : uint8_t { smDone = 0, smUpdateNotNeeded, smUpdateNeeded, smChecking };

// The running program's version and the one the server describes.
struct TVersion {
    int32_t MajorVersion = 0, MinorVersion = 0, ReleaseVersion = 0, BuildVersion = 0;
    int32_t NewMajorVersion = 0, NewMinorVersion = 0, NewReleaseVersion = 0, NewBuildVersion = 0;
    // The server's numbers, compared from the major number on, are greater.
    bool IsNewer() const;
};

// One file of the description.
struct TUpRec {
    QString dlFileName;
    QString dlDestination;  // relative to the program folder, "/" separated, trailing "/"; empty: the folder itself
    bool dlTerminate = false;
    QByteArray dlSha256;  // lower-case hexadecimal digest the signed description gives
};
using TUpList = std::vector<std::pair<QString, TUpRec>>;

class TWebUpdater : public QObject {
    Q_OBJECT
public:
    explicit TWebUpdater(QWidget* owner = nullptr);
    ~TWebUpdater() override;

    // --- Properties ---
    QString WebURL;  // base address, https only, no trailing "/"
    QString WebInfoFileName;
    QString ApplicationName, Company, Author;
    TVersion ApplicationVersion;
    bool AutoGetExeVersion = true;
    QString UpdatesFolder = QStringLiteral("Updates/");
    QString BackupFolder = QStringLiteral("Backup/");
    QString LogFileName = QStringLiteral("Updater.txt");
    bool LogAddTime = true;
    QString LogHeaderText;
    QStringList LogData;
    QString Caption;
    QString ErrorMessage;
    QString AbortMessage;
    QString SuccessMessageText;
    bool DoSilentUpdate = false;
    bool ShowUserMessages = true;
    bool MailErrorReport = false;
    QString EMail;
    bool ShowPersonalDetails = false, ShowChangeLog = true, ShowUpdateFilesList = false;
    bool MatchDetails = true;
    bool QuitOnError = true;
    bool SaveBackup = true;
    bool DeleteBatchFileOnComplete = true, DeleteLogOnComplete = true, DeleteUpdatesOnComplete = true,
         DeleteWebInfoFileOnComplete = true;
    bool OpenAppFolderOnComplete = false;
    bool Enabled = true;
    QProgressBar* ProgressBar = nullptr;
    QStatusBar* StatusBar = nullptr;
    QString About;
    QStringList UpdateInfoText;

    // Trust: the Ed25519 public key (32 bytes) the description must be signed
    // with, and certificate authorities trusted beside the system's.
    QByteArray PublicKey;
    QList<QSslCertificate> ExtraCaCertificates;
    // The program file; its folder is the only place files are put.
    QString ProgramFile;
    // Where the log, the local description, "Updates", "Backup" and the
    // restart script live: the program folder, or a folder of the user's own
    // for a program the system's package manager installed.
    QString WorkFolder;
    // Installed by the system's package manager: a newer version is reported,
    // never installed.
    bool InstalledBySystemPackage = false;
    // The process the restart script waits for before it replaces files.
    qint64 WaitForProcessId = 0;
    // Starts the restart script; false when it could not be started.
    std::function<bool(const QString& script)> StartScript;

    // --- Events ---
    std::function<void(TWebUpdater*, TErrorMessage, const QString& parameter, const QString& message)> OnError;
    std::function<void(TWebUpdater*, TSuccessMessage, const QString& parameter, const QString& message)> OnSuccess;
    std::function<void(TWebUpdater*, const QString& text)> OnChangeText;
    std::function<void(int progressMax, int position)> OnProgress;

    // --- Operations ---
    bool Start();
    void Stop();
    bool CheckBusyState();
    void ClearLog();
    bool GetFileVersion();
    bool DeleteFiles(const QString& fileName);
    bool DeleteFolder(const QString& folderName);
    bool OpenFolder(const QString& folderName);
    void SendErrorReport();
    QString FullLogFileName() const;

    bool Busy() const { return fBusy; }
    bool Quit = false;
    bool NeedTerminate() const { return fNeedTerminate; }
    const TUpList& CopyList() const { return fCopyList; }
    const TUpList& RestartList() const { return fRestartList; }
    // What the last run found out.
    bool DescriptionUnreachable() const { return fDescriptionUnreachable; }
    bool LeftToPackageManager() const { return fLeftToPackageManager; }
    QString ApplicationFolder() const;
    QString BatchFileName() const;  // the restart script beside the program

    // Reads a description whose signature holds, as a run does once the
    // download is checked: its details, version, change log and file list.
    enum class Reading { Files, NoFiles, Failed };
    Reading ScanDescription(const QByteArray& xml);

private:
    struct Part;

    // Reporting.
    void Log(const QString& text);
    void Status(const QString& text);
    void Error(TErrorMessage code, const QString& parameter = {});
    void Success(TSuccessMessage code);
    void Progress(int max, int position);
    void Finish();
    void FailRun(const QString& text);
    bool Stopped();

    // The steps of a run.
    void Initialise();
    Reading ReadDescription();
    bool ReadFileElements(const std::vector<Part>& parts, size_t from);
    bool CompareVersions();
    QStringList BuildUpdateInfoText() const;
    bool MakeFolders();
    bool MakeFolder(const QString& folder, bool subBackup);
    bool DownloadFiles();
    bool DownloadFile(const TUpRec& rec);
    void CopyFile(const QString& source, const QString& destination, const QString& name);
    void BackupFile(const TUpRec& rec);
    void RunRestart();
    void CleanUp();

    QString InWork(const QString& relative) const;     // a work-folder path
    QString InProgram(const QString& relative) const;  // a program-folder path
    QString DescriptionAddress() const;
    bool Ask(const QString& text, bool restartQuestion);

    QWidget* fOwner;
    bool fBusy = false;
    bool fNeedTerminate = false;
    bool fDescriptionUnreachable = false;
    bool fLeftToPackageManager = false;
    TUpList fCopyList;
    TUpList fRestartList;
    QStringList fChangeLog;
    QString fRunBackupFolder;
    QString fSavedCaption;
    bool fCursorShown = false;
};

}  // namespace kv::update
