/*
 * Checks how feature settings are turned into command words and texts, and how the drive's present
 * state is read back from its identity sector. A command word has the subcommand in the high byte
 * and the level in the low byte. Reading goes the other way: ReadFeatureState takes single bits
 * and bytes out of identity words 85, 86, 91 and 94. No drive is needed, since the functions work
 * on plain numbers and a buffer of 512 bytes.
 */
#include "disk/DriveFeatures.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::features {
namespace {

TEST(DriveFeatures, SetFeatureWords) {
    struct Case {
        uint16_t word, expected;
    };
    const Case cases[] = {
        {AamWord(128, false), 0x4280}, {AamWord(254, false), 0x42FE},   {AamWord(1, false), 0x4201},
        {AamWord(0, true), 0xC200},    {AamWord(0x1FE, false), 0x42FE},  // only the low byte is sent
        {ApmWord(254, false), 0x05FE}, {ApmWord(1, false), 0x0501},     {ApmWord(0, true), 0x8500},
        {StandbyTimerWord(0), 0x0000}, {StandbyTimerWord(240), 0x00F0}, {StandbyTimerWord(253), 0x00FD},
    };
    for (const Case& c : cases) EXPECT_EQ(c.word, c.expected) << std::hex << c.expected;
}

// The scale changes with the value: up to 240 it counts in steps of 5 seconds, so 240 is 1200 sec;
// from 241 to 251 it is (n - 240) * 30 minutes, so 251 is 330 min; 252 and 253 have texts of their
// own.
TEST(DriveFeatures, StandbyTimerTexts) {
    const std::pair<int, const char*> cases[] = {{0, "Disable"},    {1, "5 sec"},    {12, "60 sec"},
                                                 {240, "1200 sec"}, {241, "30 min"}, {242, "60 min"},
                                                 {251, "330 min"},  {252, "21 min"}, {253, "8-12 hours"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(StandbyTimerText(n), text) << n;
}

TEST(DriveFeatures, StateFromIdentityWords) {
    struct Case {
        uint16_t w85, w86, w91, w94;
        TFeatureState expected;
    };
    // The rows isolate the bits: 0xFFF7 sets all of word 85 but bit 3, and the standby timer is
    // still not usable. In word 86, bit 9 stands for AAM and bit 3 for APM. Word 94 holds the
    // recommended level above the current one, so 0x80FE gives 0x80 and 0xFE.
    const Case cases[] = {
        {0x0000, 0x0000, 0x0000, 0x0000, {}},
        {0x0008, 0x0208, 0x00C0, 0x80FE, {true, 0xFE, 0x80, true, 0xC0, true}},
        {0x7461, 0x3C01, 0x4080, 0xFE80, {false, 0x80, 0xFE, false, 0x80, false}},
        {0xFFF7, 0x0200, 0xFF01, 0x0000, {true, 0, 0, false, 0x01, false}},
        {0x0008, 0x0008, 0x0000, 0x0000, {false, 0, 0, true, 0, true}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 512> id{};
        const std::pair<int, uint16_t> words[] = {{85, c.w85}, {86, c.w86}, {91, c.w91}, {94, c.w94}};
        for (const auto& [w, v] : words) {
            // Identity words are stored low byte first: word 85 fills bytes 170 and 171.
            id[size_t(2 * w)] = uint8_t(v);
            id[size_t(2 * w + 1)] = uint8_t(v >> 8);
        }
        const TFeatureState s = ReadFeatureState(id.data());
        const TFeatureState& e = c.expected;
        SCOPED_TRACE(::testing::Message() << std::hex << c.w85 << " " << c.w86 << " " << c.w91 << " " << c.w94);
        EXPECT_EQ(s.aamOn, e.aamOn);
        EXPECT_EQ(s.aamCurrent, e.aamCurrent);
        EXPECT_EQ(s.aamRecommended, e.aamRecommended);
        EXPECT_EQ(s.apmOn, e.apmOn);
        EXPECT_EQ(s.apmCurrent, e.apmCurrent);
        EXPECT_EQ(s.standbyTimerUsable, e.standbyTimerUsable);
    }
}

}  // namespace
}  // namespace kv::features
