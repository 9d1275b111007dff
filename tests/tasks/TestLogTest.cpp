#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/TTestLog.h"

namespace kv {
namespace {

TEST(TestLog, KeepsTheLatestLinesAndReadsEveryLineBackInOrder) {
    TTestLog log(3);
    ASSERT_TRUE(log.Spooled());
    // Empty lines, line breaks and any byte stay as they were.
    const std::vector<std::string> lines = {
        "Open Disk", "", "Bad block found, start LBA : 7", "two\nlines", std::string("nul\0byte", 8), "100%"};
    for (const auto& line : lines) log.Add(line);
    EXPECT_EQ(log.Total(), lines.size());
    EXPECT_EQ(log.Dropped(), 3u);
    EXPECT_EQ(log.Lines(), lines);
    // Reading back leaves the log as it was: further lines follow the last one.
    log.Add("Close Disk");
    std::vector<std::string> again;
    EXPECT_TRUE(log.ForEach([&](const std::string& line) { again.push_back(line); }));
    ASSERT_EQ(again.size(), lines.size() + 1);
    EXPECT_EQ(again.back(), "Close Disk");
    EXPECT_EQ(again.front(), "Open Disk");
}

TEST(TestLog, AMillionLinesReadBackInOrderWhileOnlyTheLatestAreKept) {
    TTestLog log;
    for (int i = 0; i < 1000000; ++i) log.Add("Bad block found, start LBA : " + std::to_string(i));
    EXPECT_EQ(log.Total(), 1000000u);
    EXPECT_EQ(log.Dropped(), 1000000u - kLogTailLines);
    uint64_t n = 0;
    bool inOrder = true;
    EXPECT_TRUE(log.ForEach([&](const std::string& line) {
        inOrder = inOrder && line == "Bad block found, start LBA : " + std::to_string(n);
        ++n;
    }));
    EXPECT_EQ(n, 1000000u);
    EXPECT_TRUE(inOrder);
}

}  // namespace
}  // namespace kv
