// The self-test execution status byte as the self-test window and the task
// list show it, and what each self-test code starts.
#include <gtest/gtest.h>

#include "tasks/SelfTestStatus.h"
#include "tasks/TaskTypes.h"

namespace kv {
namespace {

// The high four bits choose the text and the low four count the tenths still to go. For 0x73 that
// is the read element text and 10 - 3 = 7, shown as 70%.
TEST(SelfTestStatus, TextGaugeAndPercentOfEachStatusByte) {
    const std::string head = "Self-test execution status :";
    const struct {
        uint8_t byte;
        // A high half without a text of its own is shown as a decimal number: 0x81 gives 0x80,
        // which is 128, and 0xE0 gives 224.
        std::string text;
        int gauge;
        const char* percent;
        // Running depends on the high half alone: 0xF0 has no tenths left and a full gauge, yet is
        // still in progress.
        bool running;
    } cases[] = {
        {0x00, head + " completed without error or never started", 10, "100%", false},
        {0x10, head + " aborted by the host", 10, "100%", false},
        {0x20, head + " interrupted by the host with a hardware or software reset", 10, "100%", false},
        {0x30, head + " fatal or unknown error", 10, "100%", false},
        {0x40, head + " fatal error with unknown element failed", 10, "100%", false},
        {0x50, head + " error with electrical element failed", 10, "100%", false},
        {0x60, head + " error with servo or seek test element failed", 10, "100%", false},
        {0x73, head + " error with read element failed", 7, "70%", false},
        {0x81, head + "128", 9, "90%", false},
        {0xE0, head + "224", 10, "100%", false},
        {0xF7, head + " test in progress", 3, "30%", true},
        {0xF9, head + " test in progress", 1, "10%", true},
        {0xF0, head + " test in progress", 10, "100%", true},
    };
    for (const auto& c : cases) {
        // The cast makes a failure show a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(SelfTestStatusText(c.byte), c.text);
        EXPECT_EQ(SelfTestGauge(c.byte), c.gauge);
        EXPECT_EQ(SelfTestPercent(c.byte), c.percent);
        EXPECT_EQ(SelfTestInProgress(c.byte), c.running);
    }
}

// The extended test is polled every 20 seconds, the two others every 5.
TEST(SelfTestStatus, EachCodeStartsItsSubcommandWithItsPollInterval) {
    const struct {
        const char* code;
        uint8_t subcommand;
        const char* description;
        uint32_t poll;
    } cases[] = {
        {kCodeShortTest, 1, "S.M.A.R.T. short self-test", 5},
        {kCodeExtendedTest, 2, "S.M.A.R.T. extended self-test", 20},
        {kCodeConveyanceTest, 3, "S.M.A.R.T. conveyance self-test", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const TSelfTestKind* k = SelfTestKindOf(c.code);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->subcommand, c.subcommand);
        EXPECT_STREQ(k->description, c.description);
        EXPECT_EQ(k->pollSeconds, c.poll);
    }
    // Monitors, surface tests, an unknown code and an empty one have no self-test kind and give
    // null.
    for (const char* other : {kCodeMonitor, kCodeVerify, "S4", ""}) EXPECT_EQ(SelfTestKindOf(other), nullptr) << other;
}

}  // namespace
}  // namespace kv
