/*
 * Checks the decoding of 512-byte ATA identify data: text fields, feature flags, self-test
 * abilities and the sector count. One table runs the parsers over sectors captured from drives,
 * which covers the fields in combination. The other tests mostly build a sector of zeros and set
 * just the bytes under test, so that one rule at a time decides the result. Words are stored low
 * byte first, with word n at byte 2n.
 */
#include "disk/engines/IdentitySector.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>

#include "support/DriveCapture.h"

namespace kv {
namespace {

using Sector = std::array<uint8_t, 512>;

using test::ReadCapture;

TEST(IdentitySector, RealDrivesStringsAndFlags) {
    struct Case {
        const char* blob;
        const char* model;
        const char* serial;
        const char* firmware;
        bool smart, pm, apm, aam, ssd;
        bool shortExt, conveyance;
        int64_t sectors;
    };
    const Case cases[] = {
        {"ST320410A--3.39", "ST320410A", "5FB3QF34", "3.39", true, true, true, true, false, true, false, 39100223},
        // Serial of twelve spaces and eight characters; APM without AAM.
        {"ST9100821AS--3.CME", "ST9100821AS", "5NJ0R13A", "3.CME", true, true, true, false, false, true, false,
         195371568},
        {"INTEL_SSDSA2CW120G3--4PC10302", "INTEL SSDSA2CW120G3", "CVPR109301UZ120LGN", "4PC10302", true, true, false,
         false, true, true, true, 234441648},
        // Byte 367 = 0x7B: all three self-tests.
        {"FUJITSU_MHY2120BH--0084000D", "FUJITSU MHY2120BH", "K434T81257SL", "0084000D", true, true, true, true, false,
         true, true, 234441648},
        // Byte 367 = 0x1B: short and extended only; no 48-bit count.
        {"Maxtor_96147H8--BAC51KJ0", "Maxtor 96147H8", "N80BR8EC", "BAC51KJ0", true, true, true, true, false, true,
         false, 120060864},
        // Firmware field ends at a NUL; AAM without APM.
        {"MCCOE64GEMPP--2.9.09", "MCCOE64GEMPP", "SE808N0608", "2.9.09", true, true, false, true, false, true, false,
         117231408},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blob);
        auto capture = ReadCapture(c.blob);
        // Must come before the lookup by key, since operator[] on a map would insert a zero-filled
        // sector for a missing name and the checks would then run on that.
        ASSERT_EQ(capture.count("IDFY"), 1u);
        const uint8_t* id = capture["IDFY"].data();
        const auto s = identity::ParseStrings(id);
        EXPECT_EQ(s.model, c.model);
        EXPECT_EQ(s.serial, c.serial);
        EXPECT_EQ(s.firmware, c.firmware);
        const auto f = identity::ParseFlags(id);
        EXPECT_EQ(f.smart, c.smart);
        EXPECT_EQ(f.pm, c.pm);
        EXPECT_EQ(f.apm, c.apm);
        EXPECT_EQ(f.aam, c.aam);
        EXPECT_EQ(f.ssd, c.ssd);
        EXPECT_EQ(identity::SectorCount(id), c.sectors);
        // The self-test bits come from the separate SMDT sector, not from the identify sector used
        // above.
        const auto t = identity::ParseSelfTests(capture["SMDT"].data());
        EXPECT_EQ(t.shortAndExtended, c.shortExt);
        EXPECT_EQ(t.conveyance, c.conveyance);
    }
}

TEST(IdentitySector, ParsingLeavesTheSectorAsItWas) {
    auto capture = ReadCapture("ST320410A--3.39");
    // A copy, not a reference. ATA text holds the two characters of each word swapped, and a
    // parser that swapped them back in place would change the caller's sector.
    const Sector before = capture["IDFY"];
    identity::ParseStrings(capture["IDFY"].data());
    EXPECT_EQ(capture["IDFY"], before);
}

TEST(IdentitySector, Word217OnlyOneMeansSolidState) {
    struct Case {
        uint16_t word217;
        bool ssd;
    };
    for (const Case c : {Case{1, true}, Case{0x1C20, false}, Case{0, false}, Case{0xFFFF, false}}) {
        Sector s{};
        // Word 217 lies at bytes 434 and 435. 0x1C20 is stored as 0x20, 0x1C and means 7200, a
        // rotation rate, so the drive is not solid state.
        s[434] = uint8_t(c.word217);
        s[435] = uint8_t(c.word217 >> 8);
        EXPECT_EQ(identity::ParseFlags(s.data()).ssd, c.ssd) << c.word217;
    }
}

TEST(IdentitySector, SelfTestCapabilityBits) {
    struct Case {
        uint8_t byte367;
        bool shortExt, conveyance;
    };
    // Bit 4 (0x10) stands for the short and extended tests, bit 5 (0x20) for conveyance. 0x1B has
    // bit 4 alone of the two, 0x20 has bit 5 alone, and 0x0F has neither although its lower bits
    // are set.
    for (const Case c :
         {Case{0x7B, true, true}, Case{0x1B, true, false}, Case{0x20, false, true}, Case{0x0F, false, false}}) {
        Sector s{};
        s[367] = c.byte367;
        const auto t = identity::ParseSelfTests(s.data());
        EXPECT_EQ(t.shortAndExtended, c.shortExt) << int(c.byte367);
        EXPECT_EQ(t.conveyance, c.conveyance) << int(c.byte367);
    }
}

TEST(IdentitySector, TrimmedText) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The text ends at the first NUL, and then both ends are trimmed while inner spaces stay. Rows
    // with a NUL pass an explicit length, because a std::string made from a bare literal would
    // stop there. 0x80 has to be compared as unsigned: as a signed char it is negative and would
    // be trimmed.
    const Case cases[] = {
        {std::string(12, ' ') + "5NJ0R13A", "5NJ0R13A"},
        {"  AB C \t\x01", "AB C"},
        {std::string("2.9.09\0\0", 8), "2.9.09"},
        {std::string("AB\0CD", 5), "AB"},
        {std::string(8, ' '), ""},
        {"\x7F\x80Z", "\x7F\x80Z"},  // only codes of 32 and below are trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(identity::TrimmedText(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.text);
}

TEST(IdentitySector, SectorCountTakesTheLargerOf28And48Bit) {
    Sector s{};
    auto put = [&](int w, uint16_t v) {
        s[size_t(2 * w)] = uint8_t(v);
        s[size_t(2 * w + 1)] = uint8_t(v >> 8);
    };
    put(60, 0xFFFF);
    put(61, 0x0FFF);
    EXPECT_EQ(identity::SectorCount(s.data()), 0x0FFFFFFF);
    // Words 100 and 101 give 0x3A386030, which is above the 28-bit maximum 0x0FFFFFFF still held
    // in words 60 and 61, so the 48-bit count wins.
    put(100, 0x6030);
    put(101, 0x3A38);  // 976773168
    EXPECT_EQ(identity::SectorCount(s.data()), 976773168);
    // Word 102 adds 2^32 to the count, so a result cut to 32 bits would fail here.
    put(102, 0x0001);
    EXPECT_EQ(identity::SectorCount(s.data()), 0x13A386030LL);
}

}  // namespace
}  // namespace kv
