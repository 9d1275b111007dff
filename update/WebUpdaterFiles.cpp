// The file work of a run: folders, downloads checked against their digests,
// backups, copies and the restart script.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <stdexcept>

#include "update/AppWUStrings.h"
#include "update/Download.h"
#include "update/RestartScript.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

namespace kv::update {

// Carries out the disk work of an update: prepares the folders, downloads the listed files into
// the updates folder, backs up and copies files, and leaves the restart list to a shell script.
// MakeFolders has to come first, since it sets the backup folder that BackupFile and RunRestart
// use, and the downloads must be in place before they are copied or the script runs. Downloads are
// compared with the signed digest in memory before being written. Failures are passed to Error and
// Log, and a script that can't be started also raises an exception.
bool TWebUpdater::MakeFolder(const QString& folder, bool subBackup) {
    const QString path = InWork(folder);
    // The backup folder of a run skips this test and goes straight to mkpath(), which also
    // succeeds when the folder is already there.
    if (!subBackup && QFileInfo(path).isDir()) {
        Log(QLatin1String(text::kFolderExistsPrefix) + folder + QLatin1String(text::kFolderExistsSuffix));
        return true;
    }
    if (QDir().mkpath(path)) {
        Log(QLatin1String(text::kCreating) + folder +
            QLatin1String(subBackup ? text::kFolderOkSuffix : text::kFolderSuffix));
        return true;
    }
    if (subBackup) {
        Error(emCreateSubBackup, folder);
        Log(QLatin1String(text::kErrorCreating) + folder + QLatin1String(text::kFolderSuffix));
    } else {
        Log(QLatin1String(text::kErrorCreating) + folder + QLatin1String(text::kFolderSuffix));
        Error(emCreateFolder, folder);
    }
    return false;
}

bool TWebUpdater::MakeFolders() {
    if (!MakeFolder(UpdatesFolder, false) || !MakeFolder(BackupFolder, false)) return false;
    QString backup = BackupFolder;
    if (!backup.endsWith(QLatin1Char('/'))) backup += QLatin1Char('/');
    // Gives each run its own subfolder, accurate to the second: a BackupFolder of "old" becomes
    // "old/yyyy_MM_dd_HH_mm_ss/" with the current time filled in.
    backup += QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QLatin1Char('/');
    // Set even with SaveBackup off, when the folder itself is not created, because RunRestart
    // passes the path to the script regardless.
    fRunBackupFolder = InWork(backup);
    return !SaveBackup || MakeFolder(backup, true);
}

// A failed file doesn't stop the loop; the rest are still tried and the result is false at the
// end. Entries without a name are passed over, as their folder and digest were never checked.
bool TWebUpdater::DownloadFiles() {
    bool allDone = true;
    for (const TUpList* list : {&fCopyList, &fRestartList})
        for (const auto& [name, rec] : *list)
            if (!name.isEmpty() && !DownloadFile(rec)) allDone = false;
    return allDone;
}

// True means that the updates folder holds a file with the signed digest, whether fetched now or
// left by an earlier run.
bool TWebUpdater::DownloadFile(const TUpRec& rec) {
    const QString target = InWork(UpdatesFolder) + rec.dlFileName;
    QFile present(target);
    if (present.exists()) {
        Log(QLatin1String(text::kFileName) + rec.dlFileName + QLatin1String(text::kAlreadyExistsIn) + UpdatesFolder +
            QLatin1String(text::kOverwriting));
        // Only a copy that matches the signed digest is used; any other is fetched again.
        if (present.open(QIODevice::ReadOnly) && Sha256Hex(present.readAll()) == rec.dlSha256) return true;
        present.close();
        Log(QLatin1String(text::kBadDigest) + target);
    }

    // Encoding keeps the name a single path segment: "my file#1" is requested as "my%20file%231",
    // where a bare # would cut the address short.
    const QString address = WebURL + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(rec.dlFileName));
    Log(QLatin1String(text::kTryingToDownload) + address + QLatin1String(text::kDestination) + target);
    Log(QLatin1String(text::kDestination) + target);
    TDownloadCallback callback;
    const TDownloadResult result = DownloadToMemory(address, ExtraCaCertificates, callback);
    if (!result.data) {
        Log(result.error);
        Error(emDownloadInfo, address);
        return false;
    }
    // Nothing that differs from what the signed description lists touches the disk.
    if (Sha256Hex(*result.data) != rec.dlSha256) {
        Error(emDownloadFiles, QLatin1String(text::kBadDigest) + rec.dlFileName);
        return false;
    }
    // A rejected copy from before stays under this name until commit() replaces it, so a failed
    // write leaves no half-written file.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(*result.data) != result.data->size() || !file.commit()) {
        Error(emDownloadFiles, rec.dlFileName);
        return false;
    }
    // A file that replaces another keeps its permissions (an executable stays one).
    const QString replaced = InProgram(rec.dlDestination) + rec.dlFileName;
    // Done after commit(), when the target exists under its final name. A file new to the program
    // has no permissions to take over, and a failure here doesn't fail the download.
    if (QFileInfo::exists(replaced)) QFile::setPermissions(target, QFile::permissions(replaced));
    Progress(100, callback.Position);
    Log(TDownloadCallback::Lines().join(QLatin1Char('\n')) + QLatin1Char('\n') + QLatin1String(text::kDownloading) +
        address + QLatin1Char('\n') + QLatin1String(text::kDestination) + target + QLatin1String(text::kWasSuccessful));
    return true;
}

// Both folders must end in a slash, since the name is appended directly. Nothing is returned: a
// failure reaches the caller only through Error.
void TWebUpdater::CopyFile(const QString& source, const QString& destination, const QString& name) {
    QDir().mkpath(destination);
    const QString from = source + name;
    const QString to = destination + name;
    if (!QFileInfo::exists(from)) {
        Error(emFileNotExist, name);
        Log(QLatin1String(text::kFileMissing) + from + QStringLiteral(" !"));
        return;
    }
    // Copied beside the target, then renamed over it: the target is always either the old file or the new one.
    const std::filesystem::path staged = (to + QStringLiteral(".new")).toStdString();
    std::error_code ec;
    // Overwriting clears a ".new" file left by an interrupted copy. The error_code overloads
    // report a failed copy or rename in ec instead of throwing.
    std::filesystem::copy_file(from.toStdString(), staged, std::filesystem::copy_options::overwrite_existing, ec);
    // "app.dat.new" lies in the same folder as "app.dat", so the rename stays within one file
    // system and replaces the old file in one step.
    if (!ec) std::filesystem::rename(staged, to.toStdString(), ec);
    if (!ec) {
        Log(QLatin1String(text::kTheFile) + from + QLatin1Char('\n') + QLatin1String(text::kCopiedTo) + to);
        return;
    }
    // Reuses ec, so the cause of the failure is gone by the time the messages are written.
    // Removing a staged file that was never created is no error.
    std::filesystem::remove(staged, ec);
    Log(QLatin1String(text::kErrorCopy) + from + QLatin1String(text::kCopyTo) + to);
    Error(emFileCopyError, name);
}

// Has to run before the new file is copied in, as it saves what is installed at that moment. A
// file new to the program has nothing to save.
void TWebUpdater::BackupFile(const TUpRec& rec) {
    const QString folder = InProgram(rec.dlDestination);
    if (SaveBackup && QFileInfo::exists(folder + rec.dlFileName)) CopyFile(folder, fRunBackupFolder, rec.dlFileName);
}

// Collects folders, options and the named restart entries into a script, starts it as a separate
// process and asks the owner's window to close. Callers must expect std::runtime_error when the
// script can't be written or started.
void TWebUpdater::RunRestart() {
    TRestartScript script;
    script.updatesFolder = InWork(UpdatesFolder);
    if (!script.updatesFolder.endsWith(QLatin1Char('/'))) script.updatesFolder += QLatin1Char('/');
    script.backupFolder = fRunBackupFolder;
    script.programFile = QFileInfo(ProgramFile).absoluteFilePath();
    script.scriptFile = BatchFileName();
    script.waitForProcessId = WaitForProcessId;
    script.deleteUpdates = DeleteUpdatesOnComplete;
    script.deleteScript = DeleteBatchFileOnComplete;
    for (const auto& [name, rec] : fRestartList)
        if (!name.isEmpty()) script.files.push_back({name, InProgram(rec.dlDestination)});

    Log(QLatin1String(text::kCreatingBatch) + script.scriptFile);
    const QString commands = BuildRestartScript(script);
    QSaveFile file(script.scriptFile);
    // write() returns -1 on failure. A script that wasn't stored completely makes written false,
    // and the start below is then not attempted.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(commands.toUtf8()) >= 0 && file.commit();
    Log(QLatin1String(text::kBatchCommands) + QStringLiteral("\n\n") + commands);

    Log(QLatin1String(text::kCreatingProcess));
    // A StartScript callback, if set, replaces the default start. Otherwise the script runs
    // detached, so it outlives this program, at the lowest priority; passing it to /bin/sh as an
    // argument means it needs no execute permission.
    const bool started =
        written &&
        (StartScript ? StartScript(script.scriptFile)
                     : QProcess::startDetached(QStringLiteral("nice"), {QStringLiteral("-n"), QStringLiteral("19"),
                                                                        QStringLiteral("/bin/sh"), script.scriptFile}));
    if (!started) {
        Log(QLatin1String(text::kRunBatchError));
        // The run ends before the error leaves it: a component left busy would wait for ever when destroyed.
        Finish();
        throw std::runtime_error(text::kRunBatchError);
    }
    Log(QLatin1String(text::kRestarting));
    // Handles events already waiting, so that pending repaints can appear before the window goes.
    QCoreApplication::processEvents();
    // Queued, so the window closes once control is back in the event loop and not in the middle of
    // this call. Without an owner nothing is closed here.
    if (fOwner) QMetaObject::invokeMethod(fOwner->window(), "close", Qt::QueuedConnection);
}

}  // namespace kv::update
