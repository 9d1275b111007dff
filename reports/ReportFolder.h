// Where report files go: the res folder beside the program while it can be
// written, otherwise the user's data folder (an installed program's folder is
// read-only). The stylesheets are installed in res; a report written elsewhere
// gets a copy of its stylesheet beside it, so the file still renders.
#pragma once

#include <string>

#include "reports/ReportHead.h"
#include "reports/ReportKinds.h"

namespace kv::reports {

// The installed files: programDir + "res/".
std::string InstalledResFolder(const std::string& programDir);

// The user's own data folder for Kelvora, with a trailing separator.
std::string UserDataFolder();

// The installed res folder when a file can be created in it, else UserDataFolder()
// (created when missing). Trailing separator.
std::string ChooseReportFolder(const std::string& programDir);

struct TWrittenReport {
    bool ok = false;
    std::string path;   // the report file
    std::string error;
};

// Writes the report of this kind into ChooseReportFolder(programDir), with its
// stylesheet beside it.
TWrittenReport WriteReport(const std::string& programDir, TReportKind kind, const TReportElement& root);

// Copies the named installed file into folder unless folder is the installed res folder.
bool PlaceInstalledFile(const std::string& programDir, const std::string& folder, const std::string& name,
                        std::string& error);

}  // namespace kv::reports
