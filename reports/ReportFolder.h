// Where report files go: the res folder beside the program while it can be
// written, otherwise the user's data folder (an installed program's files
// belong to its package). A report written outside the folder of the
// stylesheets gets a copy of its stylesheet beside it, so the file still renders.
#pragma once

#include <string>

#include "disk/ProgramFolders.h"
#include "reports/ReportHead.h"
#include "reports/ReportKinds.h"

namespace kv::reports {

using folders::InstalledResFolder;
using folders::UserDataFolder;

// The res folder beside the program when it may be written, else UserDataFolder()
// (created when missing). Trailing separator.
std::string ChooseReportFolder(const std::string& programDir);

struct TWrittenReport {
    bool ok = false;
    std::string path;  // the report file
    std::string error;
};

// Writes the report of this kind into ChooseReportFolder(programDir), with its
// stylesheet beside it.
TWrittenReport WriteReport(const std::string& programDir, TReportKind kind, const TReportElement& root);

// Copies the named installed file into folder unless folder is the installed res folder.
bool PlaceInstalledFile(const std::string& programDir, const std::string& folder, const std::string& name,
                        std::string& error);

}  // namespace kv::reports
