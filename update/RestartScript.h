// The restart script: waits until the program has ended, replaces the files
// that could not be replaced while it ran (falling back to the backup when a
// copy did not arrive), starts the program again and tidies up. Every path is
// quoted so that no file name can change what the script runs.
#pragma once

#include <QString>

#include <vector>

namespace kv::update {

struct TRestartFile {
    QString name;               // plain file name
    QString destinationFolder;  // absolute, trailing "/"
};

struct TRestartScript {
    QString updatesFolder;        // absolute, trailing "/"
    QString backupFolder;         // the run's backup folder, absolute, trailing "/"
    QString programFile;          // absolute
    QString scriptFile;           // absolute
    qint64 waitForProcessId = 0;  // 0: wait for nothing
    bool deleteUpdates = true;
    bool deleteScript = true;
    std::vector<TRestartFile> files;
};

// A POSIX shell word that stands for exactly this text.
QString ShellQuote(const QString& text);

// The script's text, one command per line.
QString BuildRestartScript(const TRestartScript& script);

}  // namespace kv::update
