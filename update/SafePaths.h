// Which file names and destinations of an update description may be used:
// only plain file names, and folders inside the program folder.
#pragma once

#include <QString>

#include <optional>

namespace kv::update {

// A plain file name: no folder part, no drive, no "..", not "." alone.
bool IsSafeFileName(const QString& name);

// The description's destination (trimmed, "\" or "/" separated) as a folder
// relative to the program folder, "/" separated with a trailing "/", or empty
// for the program folder itself (an empty destination, "\" alone, or the
// program folder's own path). Nothing when it is absolute, names a drive,
// contains ".." or leads out of the program folder.
std::optional<QString> ResolveDestination(const QString& destination, const QString& applicationFolder);

// A program the system's package manager installed lives under /usr (but not
// /usr/local); its files belong to the package.
bool IsSystemPackageInstall(const QString& programFile);

}  // namespace kv::update
