/*
 * Decides on the text of names and paths; only the package test asks the disk. ResolveDestination
 * brings separators to "/" first, so its later tests need to know one form.
 */
#include "update/SafePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv::update {

namespace {

bool NamesADrive(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return drive.match(path).hasMatch();
}

QString WithSlash(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

bool IsSafeFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !NamesADrive(name) &&
           !name.contains(QChar(0));
}

std::optional<QString> ResolveDestination(const QString& destination, const QString& applicationFolder) {
    const QString folder = WithSlash(destination.trimmed());
    // An empty destination has become "/" by now, so this test must come before the one that
    // refuses absolute paths.
    if (folder == QLatin1String("/") || folder == WithSlash(applicationFolder)) return QString();
    if (folder.startsWith(QLatin1Char('/')) || NamesADrive(folder) || folder.contains(QLatin1String("..")) ||
        folder.contains(QChar(0)))
        return std::nullopt;
    const QString root = QDir::cleanPath(applicationFolder);
    // With root /opt/app, "lang\de" cleans to /opt/app/lang/de and returns "lang/de/". A lone "."
    // cleans to the root itself, lacks the prefix with the slash and is refused.
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + folder);
    if (!full.startsWith(root + QLatin1Char('/'))) return std::nullopt;
    return WithSlash(full.mid(root.size() + 1));
}

bool IsSystemPackageInstall(const QString& programFile) {
    const QString path = QFileInfo(programFile).canonicalFilePath();
    // canonicalFilePath resolves links but is empty for a file that does not exist; the cleaned
    // path then stands in.
    const QString file = path.isEmpty() ? QDir::cleanPath(programFile) : path;
    return file.startsWith(QLatin1String("/usr/")) && !file.startsWith(QLatin1String("/usr/local/"));
}

}  // namespace kv::update
