// What an update description names, and the key a setting may give: the
// input is a destination folder, a file name and a base64 key. A name and a
// folder that pass the checks must put the file inside the program folder,
// and the restart script must quote them as exactly themselves.
#include <QDir>

#include "fuzz/FuzzSupport.h"
#include "update/RestartScript.h"
#include "update/SafePaths.h"
#include "update/Signature.h"

using namespace kv;

namespace {

const QString kProgramFolder = QStringLiteral("/opt/kelvora");

// The text a POSIX shell reads from a word of single-quoted parts joined by \'.
std::optional<QString> ShellWordText(const QString& word) {
    QString text;
    for (qsizetype i = 0; i < word.size();) {
        if (word.mid(i, 2) == QLatin1String("\\'")) {
            text += QLatin1Char('\'');
            i += 2;
        } else if (word[i] == QLatin1Char('\'')) {
            const qsizetype end = word.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) return std::nullopt;
            text += word.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            return std::nullopt;  // a character the shell would act on
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString destination = QString::fromStdString(in.ConsumeRandomLengthString(256));
    const QString name = QString::fromStdString(in.ConsumeRandomLengthString(256));
    const QString key = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    const QByteArray decoded = update::DecodePublicKey(key);
    fuzz::Expect(decoded.isEmpty() || decoded.size() == update::kPublicKeyBytes);
    update::IsSha256Hex(key.toLatin1());

    fuzz::Expect(ShellWordText(update::ShellQuote(name)) == name);
    const auto folder = update::ResolveDestination(destination, kProgramFolder);
    if (!folder || !update::IsSafeFileName(name)) return 0;
    fuzz::Expect(folder->isEmpty() || (folder->endsWith(QLatin1Char('/')) && !folder->startsWith(QLatin1Char('/'))));
    const QString target = kProgramFolder + QLatin1Char('/') + *folder + name;
    const QString cleaned = QDir::cleanPath(target);
    fuzz::Expect(cleaned == target && cleaned.startsWith(kProgramFolder + QLatin1Char('/')));
    return 0;
}
