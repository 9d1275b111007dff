/*
 * Turns the list of postponed files into shell text: an optional wait, a remove, copy and restore
 * for each file, then the program's start and the tidying. Nothing is written or run here. Paths
 * pass through ShellQuote before they join a line.
 */
#include "update/RestartScript.h"

#include <QFileInfo>

namespace kv::update {

QString ShellQuote(const QString& text) {
    QString quoted = text;
    // A single-quoted shell word can't hold a quote, so each one closes the word, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString BuildRestartScript(const TRestartScript& s) {
    const QString programFolder = QFileInfo(s.programFile).absolutePath() + QLatin1Char('/');
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh") << QStringLiteral("set -x");
    // The program's files are replaced only once it has ended (0 or less names no process:
    // "kill -0 0" would ask about the script's own group and wait for ever).
    if (s.waitForProcessId > 0)
        lines << QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done").arg(s.waitForProcessId);
    for (const TRestartFile& f : s.files) {
        const QString target = ShellQuote(f.destinationFolder + f.name);
        if (f.destinationFolder != programFolder)
            lines << QStringLiteral("if [ ! -d %1 ]; then mkdir -p -- %1; fi").arg(ShellQuote(f.destinationFolder));
        // The old file must be gone before the copy, because the restore below tests only whether
        // the target exists; a leftover would hide a failed copy.
        lines << QStringLiteral("until rm -f -- %1 && [ ! -e %1 ]; do sleep 1; done").arg(target);
        // One arg call fills both places, so a %2 inside a file name is not taken for a
        // placeholder.
        lines << QStringLiteral("cp -- %1 %2").arg(ShellQuote(s.updatesFolder + f.name), target);
        lines
            << QStringLiteral("if [ ! -e %1 ]; then cp -- %2 %1; fi").arg(target, ShellQuote(s.backupFolder + f.name));
    }
    lines << QStringLiteral("%1 </dev/null >/dev/null 2>&1 &").arg(ShellQuote(s.programFile));
    if (s.deleteUpdates) lines << QStringLiteral("rm -rf -- %1").arg(ShellQuote(s.updatesFolder));
    if (s.deleteScript) lines << QStringLiteral("rm -f -- %1").arg(ShellQuote(s.scriptFile));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace kv::update
