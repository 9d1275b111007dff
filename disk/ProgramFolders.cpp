/*
 * Works out where the program reads and writes its files, from the program's folder and the
 * environment. Reading needs only an existing folder, while writing into res/ needs a probe file
 * to succeed there. SettingsPath joins both: it stays in a writable res/, else it uses the user's
 * config folder and fills it from the folder InstalledResFolder picks. Nothing is cached, so a
 * later call can answer differently.
 */
#include "disk/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kv::folders {

namespace fs = std::filesystem;

const char* const kSharedFolder = KELVORA_SHARED_FOLDER;

namespace {

constexpr const char* kSettingsFile = "main.ini";

std::string WithSeparator(const fs::path& p) {
    std::string s = p.string();
    // An empty path stays empty, as a lone separator would name the root folder.
    if (!s.empty() && s.back() != '/' && s.back() != '\\') s += static_cast<char>(fs::path::preferred_separator);
    return s;
}

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    // getenv gives null for an unset variable, which std::string must not be built from; unset and
    // empty therefore look alike to callers.
    return v ? v : "";
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

fs::path OwnResFolder(const std::string& programDir) { return fs::path(programDir) / "res"; }

// A folder is writable when a file can really be made in it: permissions,
// read-only mounts and access lists all show up this way and no other.
bool CanCreateFileIn(const fs::path& folder) {
    const fs::path probe = folder / ".kelvora-write-probe";
    {
        // The inner block closes the stream before the removal, since Windows refuses to delete an
        // open file. The flush brings out write errors that buffering would hide, such as a full
        // disk.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out || !(out << 'k') || !out.flush()) return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

#ifndef _WIN32
// An XDG base directory: the variable when it holds an absolute path, else the default under HOME.
fs::path XdgFolder(const char* variable, const char* homeDefault) {
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/') return value;
    return fs::path(Environment("HOME")) / homeDefault;
}
#endif

}  // namespace

std::string InstalledResFolder(const std::string& programDir) {
    const fs::path own = OwnResFolder(programDir);
    if (IsFolder(own)) return WithSeparator(own);
    // Folds ".." by text alone: /usr/bin with ../share/kelvora becomes /usr/share/kelvora.
    const fs::path shared = (fs::path(programDir) / kSharedFolder).lexically_normal();
    if (IsFolder(shared)) return WithSeparator(shared);
    return WithSeparator(own);
}

bool ResFolderIsWritable(const std::string& programDir) {
    const fs::path own = OwnResFolder(programDir);
    return IsFolder(own) && CanCreateFileIn(own);
}

std::string UserDataFolder() {
#ifdef _WIN32
    std::string base = Environment("LOCALAPPDATA");
    if (base.empty()) base = Environment("APPDATA");
    return WithSeparator(fs::path(base) / "Kelvora");
#else
    return WithSeparator(XdgFolder("XDG_DATA_HOME", ".local/share") / "kelvora");
#endif
}

std::string UserConfigFolder() {
#ifdef _WIN32
    return WithSeparator(fs::path(Environment("APPDATA")) / "Kelvora");
#else
    return WithSeparator(XdgFolder("XDG_CONFIG_HOME", ".config") / "kelvora");
#endif
}

std::string SettingsPath(const std::string& programDir) {
    if (ResFolderIsWritable(programDir)) return (OwnResFolder(programDir) / kSettingsFile).string();
    const fs::path folder = UserConfigFolder();
    const fs::path settings = folder / kSettingsFile;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path earlier = fs::path(InstalledResFolder(programDir)) / kSettingsFile;
    // Existing user settings are never overwritten. Errors only land in ec, so the path is
    // returned even when the folder or the copy could not be made.
    if (!fs::exists(settings, ec) && fs::is_regular_file(earlier, ec))
        fs::copy_file(earlier, settings, fs::copy_options::skip_existing, ec);
    return settings.string();
}

}  // namespace kv::folders
