/*
 * Picks the folder for a report, puts the stylesheet there and then writes the report file.
 * WriteReport runs these steps in order and stops at the first failure, with the reason in error
 * and ok still false.
 */
#include "reports/ReportFolder.h"

#include <filesystem>

namespace kv::reports {

namespace fs = std::filesystem;

namespace {

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // With ec given, a folder that cannot be examined counts as different instead of throwing; the
    // copy is then tried and reports its own error.
    return fs::equivalent(fs::path(a), fs::path(b), ec);
}

}  // namespace

std::string ChooseReportFolder(const std::string& programDir) {
    if (folders::ResFolderIsWritable(programDir)) return InstalledResFolder(programDir);
    const std::string user = UserDataFolder();
    std::error_code ec;
    // A failure here is not reported at this point; it shows when the copy or the write into the
    // folder fails.
    fs::create_directories(user, ec);
    return user;
}

bool PlaceInstalledFile(const std::string& programDir, const std::string& folder, const std::string& name,
                        std::string& error) {
    const std::string res = InstalledResFolder(programDir);
    if (SameFolder(res, folder)) return true;
    std::error_code ec;
    // Always refreshed: a newer installation brings newer stylesheets.
    fs::copy_file(fs::path(res) / name, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy " + res + name + " to " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

TWrittenReport WriteReport(const std::string& programDir, TReportKind kind, const TReportElement& root) {
    TWrittenReport w;
    const TReportKindInfo& info = KindInfo(kind);
    const std::string folder = ChooseReportFolder(programDir);
    // Plain joining, which relies on the folder ending in a separator.
    w.path = folder + info.file;
    if (!PlaceInstalledFile(programDir, folder, info.stylesheet, w.error)) return w;
    w.ok = WriteReportFile(w.path, ReportFileText(info.stylesheet, root), w.error);
    return w;
}

}  // namespace kv::reports
