#include "reports/ReportFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kv::reports {

namespace fs = std::filesystem;

namespace {

std::string WithSeparator(const fs::path& p) {
    std::string s = p.string();
    if (!s.empty() && s.back() != '/' && s.back() != '\\') s += static_cast<char>(fs::path::preferred_separator);
    return s;
}

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A folder is writable when a file can really be made in it: permissions,
// read-only mounts and access lists all show up this way and no other.
bool CanCreateFileIn(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path probe = folder / ".kelvora-write-probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out || !(out << 'k') || !out.flush()) return false;
    }
    fs::remove(probe, ec);
    return true;
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(fs::path(a), fs::path(b), ec);
}

}  // namespace

std::string InstalledResFolder(const std::string& programDir) { return WithSeparator(fs::path(programDir) / "res"); }

std::string UserDataFolder() {
#ifdef _WIN32
    std::string base = Environment("LOCALAPPDATA");
    if (base.empty()) base = Environment("APPDATA");
    return WithSeparator(fs::path(base) / "Kelvora");
#else
    std::string base = Environment("XDG_DATA_HOME");
    if (base.empty()) base = (fs::path(Environment("HOME")) / ".local" / "share").string();
    return WithSeparator(fs::path(base) / "kelvora");
#endif
}

std::string ChooseReportFolder(const std::string& programDir) {
    const std::string res = InstalledResFolder(programDir);
    if (CanCreateFileIn(res)) return res;
    const std::string user = UserDataFolder();
    std::error_code ec;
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
    w.path = folder + info.file;
    if (!PlaceInstalledFile(programDir, folder, info.stylesheet, w.error)) return w;
    w.ok = WriteReportFile(w.path, ReportFileText(info.stylesheet, root), w.error);
    return w;
}

}  // namespace kv::reports
