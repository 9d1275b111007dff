// Keys and defaults of the settings file "main.ini" (where it is: ProgramFolders.h), section MAIN, and the
// parsing rules for its numeric values.
#pragma once

#include <string>

#include "platform/IniFile.h"

namespace kv::settings {

inline constexpr const char* kMain = "MAIN";

inline constexpr const char* kCheckUpdate = "CheckUpdate";
inline constexpr const char* kAcceptUpdate = "AcceptUpdate";
inline constexpr const char* kLeft = "mLeft";
inline constexpr const char* kTop = "mTop";
inline constexpr const char* kScale = "mScale";
inline constexpr const char* kVersion = "Version";
inline constexpr const char* kUseDFP = "UseDFP";
// The update server's folder (https) and the base64 Ed25519 key its description is signed with.
inline constexpr const char* kUpdateURL = "UpdateURL";
inline constexpr const char* kUpdateKey = "UpdateKey";
// Degrees Celsius above which a temperature monitor raises a desktop alert; absent or 0: never.
inline constexpr const char* kTempAlert = "TempAlert";
// Override sections (any other name).
inline constexpr const char* kDeviceID = "DeviceID";
inline constexpr const char* kType = "Type";
inline constexpr const char* kNone = "NONE";

// Everything start-up reads from MAIN, with the defaults of an absent key.
struct MainSection {
    std::string CheckUpdate = "YES";
    std::string AcceptUpdate = "YES";
    std::string mLeft = "-1";
    std::string mTop = "-1";
    std::string mScale = "-1";
    std::string Version = "-1";
    std::string UseDFP = "NONE";
    std::string UpdateURL;  // empty: no update server is known
    std::string UpdateKey;  // empty: the key the program carries

    static MainSection Read(const platform::IniFile& ini);
    // Where the main window stood and its scale, kept when it closes.
    static void WritePlace(platform::IniFile& ini, int left, int top, int scale);
    // An on/off choice of the menu (CheckUpdate, AcceptUpdate): "YES" or "NO".
    static void WriteChoice(platform::IniFile& ini, const char* key, bool on);

    // Exactly "YES", case-sensitive.
    bool CheckUpdateOn() const { return CheckUpdate == "YES"; }
    bool AcceptUpdateOn() const { return AcceptUpdate == "YES"; }
    // A value that does not parse gives 0 for the edges and -1 for the scale.
    int Left() const;
    int Top() const;
    int Scale() const;
    // "YES" in any letter case.
    bool UseDFPOn() const;
};

// Decimal integer, or the fallback when the whole text is not one.
int ParseInt(const std::string& text, int fallback);

}  // namespace kv::settings
