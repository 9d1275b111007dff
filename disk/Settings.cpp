/*
 * Moves the MAIN section between an IniFile and plain text fields. Read keeps values as written;
 * numbers are parsed only when Left, Top or Scale is called, so a malformed entry turns into a
 * fallback there and not while loading.
 */
#include "disk/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kv::settings {

MainSection MainSection::Read(const platform::IniFile& ini) {
    MainSection s;
    // The field's initializer is passed as the default, so defaults are stated once, in the
    // struct.
    s.CheckUpdate = ini.ReadString(kMain, kCheckUpdate, s.CheckUpdate);
    s.AcceptUpdate = ini.ReadString(kMain, kAcceptUpdate, s.AcceptUpdate);
    s.mLeft = ini.ReadString(kMain, kLeft, s.mLeft);
    s.mTop = ini.ReadString(kMain, kTop, s.mTop);
    s.mScale = ini.ReadString(kMain, kScale, s.mScale);
    s.Version = ini.ReadString(kMain, kVersion, s.Version);
    s.UseDFP = ini.ReadString(kMain, kUseDFP, s.UseDFP);
    s.UpdateURL = ini.ReadString(kMain, kUpdateURL, s.UpdateURL);
    s.UpdateKey = ini.ReadString(kMain, kUpdateKey, s.UpdateKey);
    return s;
}

void MainSection::WritePlace(platform::IniFile& ini, int left, int top, int scale) {
    ini.WriteString(kMain, kLeft, std::to_string(left));
    ini.WriteString(kMain, kTop, std::to_string(top));
    ini.WriteString(kMain, kScale, std::to_string(scale));
}

void MainSection::WriteChoice(platform::IniFile& ini, const char* key, bool on) {
    ini.WriteString(kMain, key, on ? "YES" : "NO");
}

int ParseInt(const std::string& text, int fallback) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Text must be used up to its end: "12px" stops at "p" and gives the fallback, as does a
    // number too large for int.
    return (ec == std::errc() && ptr == last && first != last) ? value : fallback;
}

// An absent key yields -1 through the field's default; 0 comes only from unparsable text.
int MainSection::Left() const { return ParseInt(mLeft, 0); }
int MainSection::Top() const { return ParseInt(mTop, 0); }
int MainSection::Scale() const { return ParseInt(mScale, -1); }

bool MainSection::UseDFPOn() const {
    std::string upper = UseDFP;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper == "YES";
}

}  // namespace kv::settings
