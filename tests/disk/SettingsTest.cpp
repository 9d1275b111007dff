/*
 * Checks how the MAIN section of an ini file is read into text fields and how those fields are
 * then turned into numbers and on/off flags. One test reads a file that was never written and
 * expects the defaults. The other writes a single key to a fresh file, reads the section back and
 * asks only the accessor that belongs to that key.
 */
#include "disk/Settings.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace kv::settings {
namespace {

TEST(Settings, AbsentFileGivesEveryDefault) {
    test::TempDir dir;
    platform::IniFile ini(dir / "none.ini");
    const auto s = MainSection::Read(ini);
    EXPECT_EQ(s.CheckUpdate, "YES");
    EXPECT_EQ(s.AcceptUpdate, "YES");
    EXPECT_EQ(s.mLeft, "-1");
    EXPECT_EQ(s.mTop, "-1");
    EXPECT_EQ(s.mScale, "-1");
    EXPECT_EQ(s.Version, "-1");
    EXPECT_EQ(s.UseDFP, "NONE");
    EXPECT_TRUE(s.CheckUpdateOn());
    EXPECT_FALSE(s.UseDFPOn());
    EXPECT_EQ(s.Scale(), -1);
}

struct ValueCase {
    const char* text;
    const char* key;
    int expectedNumber;
    bool expectedOn;
};

TEST(Settings, ValueRules) {
    const ValueCase cases[] = {
        {"100", kLeft, 100, false},      {"-20", kTop, -20, false},
        {"abc", kLeft, 0, false},        {"12px", kTop, 0, false},         // unparsable edges give 0
        {"", kLeft, 0, false},           {"x", kScale, -1, false},         // unparsable scale gives -1
        {"2", kScale, 2, false},         {"yes", kCheckUpdate, 0, false},  // case-sensitive "YES"
        {"YES", kAcceptUpdate, 0, true}, {"yes", kUseDFP, 0, true},        // upper-cased before comparing
        {"Yes ", kUseDFP, 0, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        platform::IniFile ini(dir / "main.ini");
        ASSERT_TRUE(ini.WriteString("MAIN", c.key, c.text));
        const auto s = MainSection::Read(ini);
        // Held as a std::string so that the comparisons below compare the text of the keys and not
        // their addresses.
        const std::string key = c.key;
        SCOPED_TRACE(key + "=" + c.text);
        // A key without a number yields 0 here, and a key without a flag yields false below, so
        // its row must carry that neutral value in the unused column.
        const int number = key == kLeft ? s.Left() : key == kTop ? s.Top() : key == kScale ? s.Scale() : 0;
        const bool on = key == kCheckUpdate    ? s.CheckUpdateOn()
                        : key == kAcceptUpdate ? s.AcceptUpdateOn()
                        : key == kUseDFP       ? s.UseDFPOn()
                                               : false;
        EXPECT_EQ(number, c.expectedNumber);
        EXPECT_EQ(on, c.expectedOn);
    }
}

}  // namespace
}  // namespace kv::settings
