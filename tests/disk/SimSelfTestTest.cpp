// The simulated ATA drive's own self-test, as a disk object sees it: it runs
// a tenth further at each status read, ends with the status it was given,
// refuses what its off-line capability does not offer, and can be aborted.
#include <gtest/gtest.h>

#include <array>

#include "support/SimDiskSet.h"

namespace kv {
namespace {

uint8_t StatusByte(IDisk& d) {
    std::array<uint8_t, 512> data{};
    EXPECT_EQ(d.GetSMARTAtt(data.data()), 0u);
    return data[363];
}

std::string Drive(const std::string& keys) { return "[d]\npath = sim:d\nbus = SCS\nkind = sat\nsectors = 64\n" + keys; }

TEST(SimSelfTest, RunsATenthFurtherAtEachReadThenEnds) {
    const struct {
        const char* keys;
        uint8_t end;
    } cases[] = {{"", 0x00}, {"selftest_result = 73\n", 0x73}, {"selftest_result = 0x81\n", 0x81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::SimDiskSet set(Drive(c.keys));
        const DiskRef d = set.Disk("sim:d");
        EXPECT_EQ(StatusByte(*d), 0x00);  // nothing ran yet
        ASSERT_EQ(d->SMARTTest(1), 0u);
        for (uint8_t left = 9; left >= 1; --left) EXPECT_EQ(StatusByte(*d), 0xF0 | left);
        EXPECT_EQ(StatusByte(*d), c.end);
        EXPECT_EQ(StatusByte(*d), c.end);
        EXPECT_EQ(d->SMARTTest(127), 0u);  // nothing to abort: the status stays
        EXPECT_EQ(StatusByte(*d), c.end);
    }
}

TEST(SimSelfTest, AbortEndsARunningTest) {
    test::SimDiskSet set(Drive(""));
    const DiskRef d = set.Disk("sim:d");
    ASSERT_EQ(d->SMARTTest(2), 0u);
    EXPECT_EQ(StatusByte(*d), 0xF9);
    EXPECT_EQ(StatusByte(*d), 0xF8);
    // The abort sequence: SMART off and on again, then the abort subcommand.
    EXPECT_EQ(d->DisableSMART(), 0u);
    EXPECT_EQ(d->EnableSMART(), 0u);
    EXPECT_EQ(d->SMARTTest(127), 0u);
    EXPECT_EQ(StatusByte(*d), 0x10);
    EXPECT_EQ(StatusByte(*d), 0x10);
}

TEST(SimSelfTest, RefusesWhatItsCapabilityDoesNotOffer) {
    const struct {
        const char* capability;
        bool shortAndExtended, conveyance;
    } cases[] = {{"0x7B", true, true}, {"0x1B", true, false}, {"0x01", false, false}, {"0x20", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        test::SimDiskSet set(Drive(std::string("offline_capability = ") + c.capability + "\n"));
        const DiskRef d = set.Disk("sim:d");
        EXPECT_EQ(d->SMARTTest(1) == 0, c.shortAndExtended);
        EXPECT_EQ(d->SMARTTest(2) == 0, c.shortAndExtended);
        EXPECT_EQ(d->SMARTTest(3) == 0, c.conveyance);
    }
}

TEST(SimSelfTest, NeedsSmartAndCanEndAtOnce) {
    {
        test::SimDiskSet set(Drive(""));
        const DiskRef d = set.Disk("sim:d");
        ASSERT_EQ(d->DisableSMART(), 0u);
        EXPECT_NE(d->SMARTTest(1), 0u);
        std::array<uint8_t, 512> data{};
        EXPECT_NE(d->GetSMARTAtt(data.data()), 0u);
    }
    {
        test::SimDiskSet set(Drive("selftest_instant = yes\nselftest_result = 50\n"));
        const DiskRef d = set.Disk("sim:d");
        ASSERT_EQ(d->SMARTTest(1), 0u);
        EXPECT_EQ(StatusByte(*d), 0x50);
    }
}

}  // namespace
}  // namespace kv
