// The settings file "main.ini": the input is the file. Start-up reads MAIN and
// the override sections; closing the window writes its position back, which
// must leave every other value as it was.
#include <algorithm>
#include <cctype>

#include "disk/Enumeration.h"
#include "disk/Settings.h"
#include "fuzz/FuzzSupport.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::InputFile(data, size, "main.ini");
    std::vector<std::tuple<std::string, std::string, std::string>> before;
    {
        const platform::IniFile ini(path);
        const settings::MainSection main = settings::MainSection::Read(ini);
        main.Left();
        main.Top();
        main.Scale();
        main.UseDFPOn();
        settings::ParseInt(ini.ReadString(settings::kMain, settings::kTempAlert, "0"), 0);
        ApplyBusOverride(ini, "/dev/sda", "SCS");
        for (const std::string& section : ini.SectionNames())
            for (const std::string& key : ini.KeyNames(section))
                before.emplace_back(section, key, ini.ReadString(section, key, ""));
    }
    platform::IniFile(path).WriteString(settings::kMain, settings::kLeft, "120");
    const platform::IniFile after(path);
    fuzz::Expect(after.ReadString(settings::kMain, settings::kLeft, "") == "120");
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Names of printable ASCII, as the program and people write them; the
    // library keeps no promise about names with control bytes or a byte order mark.
    const auto plain = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    };
    for (const auto& [section, key, value] : before)
        if (plain(section) && plain(key) &&
            (lower(section) != lower(settings::kMain) || lower(key) != lower(settings::kLeft)))
            fuzz::Expect(after.ReadString(section, key, "\x01missing") == value);
    return 0;
}
