// The settings file "main.ini": the input is the file. Start-up reads MAIN and
// the override sections; closing the window writes its position back, which
// must leave every other value as it was.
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
    for (const auto& [section, key, value] : before)
        if (lower(section) != lower(settings::kMain) || lower(key) != lower(settings::kLeft))
            fuzz::Expect(after.ReadString(section, key, "\x01missing") == value);
    return 0;
}
