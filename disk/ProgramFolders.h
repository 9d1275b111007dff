// Where the program's files are. Read-only files (stylesheets, the flash chip
// table) sit in res/ beside the program in a build tree or an unpacked copy,
// and in kSharedFolder relative to the program's folder when installed.
// What the program writes (settings, reports) stays in res/ beside the program
// while that can be written; an installed program's files belong to its package
// and are never written, so it writes into the user's own folders instead.
#pragma once

#include <string>

namespace kv::folders {

// The installed read-only folder relative to the installed program's folder:
// "../share/kelvora" from bin/ with the standard install folders.
extern const char* const kSharedFolder;

// The read-only files' folder for a program folder (trailing separator):
// programDir + "res/" when that folder exists, else the installed shared
// folder when that exists, else programDir + "res/".
std::string InstalledResFolder(const std::string& programDir);

// True when the program may write into InstalledResFolder: it is res/ beside
// the program and a file can really be created in it.
bool ResFolderIsWritable(const std::string& programDir);

// The user's data folder ($XDG_DATA_HOME/kelvora, %LOCALAPPDATA%\Kelvora) and
// config folder ($XDG_CONFIG_HOME/kelvora, %APPDATA%\Kelvora), trailing separator.
std::string UserDataFolder();
std::string UserConfigFolder();

// The settings file: res/main.ini while res/ may be written, else main.ini in
// UserConfigFolder() (created). When that file does not exist yet, the
// main.ini of the read-only folder, if any, is copied there first, so settings
// made before (or defaults an administrator put there) are taken over.
std::string SettingsPath(const std::string& programDir);

}  // namespace kv::folders
