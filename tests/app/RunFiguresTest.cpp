// Speeds and times of a run: the average agrees with the graph's points,
// pauses count towards the elapsed time but not towards the pace.
#include <gtest/gtest.h>

#include "app/RunFigures.h"

namespace kv::app {
namespace {

TEST(RunFigures, SpeedsComeFromTheGraphPoints) {
    TRunFigures f;
    EXPECT_FALSE(f.Started());
    f.Start(1000, 0);
    EXPECT_EQ(f.CurrentSpeed(), 0);
    EXPECT_EQ(f.AverageSpeed(), 0);
    f.AddPoint(2000, 100);  // 1000 LBAs at 100 KB/s
    f.AddPoint(3000, 300);  // 1000 LBAs at 300 KB/s
    f.AddPoint(3000, 5);    // the closing repeat of the last point changes nothing
    EXPECT_EQ(f.CurrentSpeed(), 300);
    // 2000 LBAs over 10 + 3.33 units of time: 150, not the plain mean 200.
    EXPECT_EQ(f.AverageSpeed(), 150);
    f.SetPaused(true, 500);
    EXPECT_EQ(f.CurrentSpeed(), 0);  // nothing is read while paused
    f.SetPaused(false, 600);
    EXPECT_EQ(f.CurrentSpeed(), 300);
    f.End(700);
    EXPECT_EQ(f.CurrentSpeed(), 0);
    EXPECT_EQ(f.AverageSpeed(), 150);
}

TEST(RunFigures, ElapsedAndRemainingLeaveThePausesOut) {
    TRunFigures f;
    f.Start(0, 0);
    EXPECT_EQ(f.RemainingMs(100, 0), -1);  // nothing done: no pace yet
    f.SetPaused(true, 1000);
    EXPECT_EQ(f.RemainingMs(2000, 0.25), 3000);  // 1 s of testing for a quarter: 3 s left, frozen while paused
    EXPECT_EQ(f.RemainingMs(2900, 0.25), 3000);
    f.SetPaused(false, 3000);
    EXPECT_EQ(f.ElapsedMs(5000), 5000);
    EXPECT_EQ(f.RemainingMs(5000, 0.25), 9000);  // 3 s of testing for a quarter
    f.End(6000);
    EXPECT_EQ(f.ElapsedMs(10000), 6000);
    EXPECT_EQ(f.RemainingMs(10000, 1.0), 0);
    EXPECT_EQ(f.RemainingMs(10000, 0.5), -1);  // stopped: nothing will be done
}

TEST(RunFigures, DurationText) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{0, "0:00:00"}, {59999, "0:00:59"}, {3723000, "1:02:03"}, {360000000, "100:00:00"}, {-1, "-"}};
    for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), QLatin1String(c.text)) << c.ms;
}

}  // namespace
}  // namespace kv::app
