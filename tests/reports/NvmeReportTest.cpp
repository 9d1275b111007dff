// The NVMe health verdict at its limits, and the rows it marks.
#include <gtest/gtest.h>

#include "reports/NvmeReport.h"

namespace kv::reports {
namespace {

// The temperature is fixed at 313 K, which is 40 C, so the verdict in a case depends only on the
// four arguments.
nvme::THealthLog Log(uint8_t warning, uint8_t spare, uint8_t threshold, uint8_t used) {
    nvme::THealthLog h;
    h.criticalWarning = warning;
    h.availableSpare = spare;
    h.availableSpareThreshold = threshold;
    h.percentageUsed = used;
    h.compositeKelvin = 313;
    return h;
}

// Any warning bit gives Red, even a reserved one. Spare is compared strictly: 10 against a
// threshold of 10 is Good, 9 is Red, and 0 against 0 stays Good. Use turns Yellow at 90 and Red at
// 100, and the counter may run on to 255.
TEST(NvmeReport, VerdictAtItsLimits) {
    const struct {
        const char* name;
        nvme::THealthLog log;
        TVerdict verdict;
    } cases[] = {
        {"new drive", Log(0, 100, 10, 0), TVerdict::Good},
        {"QEMU: spare and threshold 0", Log(0, 0, 0, 0), TVerdict::Good},
        {"spare at its threshold", Log(0, 10, 10, 0), TVerdict::Good},
        {"spare below its threshold", Log(0, 9, 10, 0), TVerdict::Red},
        {"89 % used", Log(0, 100, 10, 89), TVerdict::Good},
        {"90 % used", Log(0, 100, 10, 90), TVerdict::Yellow},
        {"99 % used", Log(0, 100, 10, 99), TVerdict::Yellow},
        {"endurance used up", Log(0, 100, 10, 100), TVerdict::Red},
        {"past its endurance", Log(0, 100, 10, 255), TVerdict::Red},
        {"read-only media", Log(nvme::cwReadOnly, 100, 10, 0), TVerdict::Red},
        {"a reserved bit", Log(0x80, 100, 10, 0), TVerdict::Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NvmeVerdict(c.log), c.verdict);
        TNvmeInput in;
        in.health = c.log;
        const TReportElement root = BuildNvmeReport(TReportHead{}, in);
        // Both body elements are expected even though no sector size was set; the check also
        // guards the index below.
        ASSERT_EQ(root.children.size(), 2u);
        EXPECT_EQ(root.children[0].Get("Verdict"), VerdictText(c.verdict));
        // The rows carry the same verdict as the element: the SMART verdict reads them alike.
        EXPECT_EQ(SmartVerdict(root), c.verdict);
    }
}

TEST(NvmeReport, RowsNameTheWarningAndMarkTheCause) {
    TNvmeInput in;
    in.health = Log(nvme::cwTemperature | nvme::cwReliabilityDegraded, 5, 10, 95);
    in.health.sensorKelvin[2] = 330;
    in.sectorSize = 4096;
    const TReportElement root = BuildNvmeReport(TReportHead{}, in);
    // Returns a copy of the row. A missing name is recorded as a failure and yields an empty
    // element, so the remaining checks still run; ASSERT_ macros cannot be used in a function that
    // returns a value.
    auto row = [&](const std::string& name) {
        for (const auto& r : root.children[0].children)
            if (r.Get("Name") == name) return r;
        ADD_FAILURE() << "no row " << name;
        return TReportElement{};
    };
    EXPECT_EQ(row("Critical warning").Get("Value"),
              "0x06 (temperature outside its thresholds, reliability degraded by media or internal errors)");
    EXPECT_EQ(row("Critical warning").Get("Image"), kRed);
    EXPECT_EQ(row("Composite temperature").Get("Value"), "40 C");
    // Red comes from the temperature warning bit, not from the 40 C itself.
    EXPECT_EQ(row("Composite temperature").Get("Image"), kRed);
    // Sensors are numbered from 1 in the report, so index 2 is sensor 3, and 330 - 273 = 57.
    EXPECT_EQ(row("Temperature sensor 3").Get("Value"), "57 C");
    EXPECT_EQ(row("Available spare").Get("Image"), kRed);
    EXPECT_EQ(row("Available spare threshold").Get("Image"), "");
    // A row is marked by its own value: 95 lies in the yellow range although the spare is red.
    EXPECT_EQ(row("Percentage used").Get("Image"), kYellow);
    EXPECT_EQ(root.children[1].children.front().Get("Value"), "4096 bytes");
}

}  // namespace
}  // namespace kv::reports
