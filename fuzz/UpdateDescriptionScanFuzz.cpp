// The update description as the updater reads it once its signature holds:
// no input may crash the scan, and every file it lets through must be a plain
// name in a folder inside the program folder, with a SHA-256 digest.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include "fuzz/FuzzSupport.h"
#include "update/SafePaths.h"
#include "update/Signature.h"
#include "update/TWebUpdater.h"

using namespace kv;

namespace {

const QString kProgramFolder = QStringLiteral("/opt/kelvora/");

// The updater's log lines and warnings would only slow the run down.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

bool Acceptable(const update::TUpRec& rec, const QString& name) {
    if (name.isEmpty()) return true;  // an entry without a name is never used
    if (!update::IsSafeFileName(name) || !update::IsSha256Hex(rec.dlSha256)) return false;
    const QString target = kProgramFolder + rec.dlDestination + name;
    return QDir::cleanPath(target) == target && target.startsWith(kProgramFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir work;
    static const auto previous = qInstallMessageHandler(Quiet);
    (void)previous;
    if (size == 0) return 0;
    update::TWebUpdater updater;
    updater.ShowUserMessages = false;
    // Any names match, so that random details do not end the scan before the file list.
    updater.MatchDetails = false;
    updater.QuitOnError = data[0] & 1;
    updater.ProgramFile = kProgramFolder + QStringLiteral("kelvora");
    updater.WorkFolder = work.path();
    updater.LogFileName = QStringLiteral("no-such-folder/Updater.txt");
    updater.DeleteLogOnComplete = updater.DeleteUpdatesOnComplete = updater.DeleteWebInfoFileOnComplete = false;
    updater.ScanDescription(QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1)));
    for (const auto* list : {&updater.CopyList(), &updater.RestartList()})
        for (const auto& [name, rec] : *list) fuzz::Expect(Acceptable(rec, name));
    return 0;
}
