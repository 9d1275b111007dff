// Metrics text: label values escaped and kept to what the format reads, and
// counters beyond 64 bits written as numbers a collector still parses (to the
// precision of its floating point).
#include <gtest/gtest.h>

#include "reports/HealthMetrics.h"

namespace kv::reports {
namespace {

TEST(HealthMetricsTest, LabelValuesEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain 123", "plain 123"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},
        {std::string("tab\there\x01\xC3\xA9"), "tab?here???"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrometheusLabelValue(c.in), c.out) << c.in;
}

TEST(HealthMetricsTest, NvmeCountersBeyond64Bits) {
    TNvmeDriveReport report;
    report.health.compositeKelvin = 0;  // no temperature: no sample
    report.health.dataUnitsRead = {5, 1};
    report.health.powerOnHours = {4321, 0};
    THealthMetrics metrics;
    metrics.AddNvme({"/dev/nvme0", "M", "S", "F", "nvme"}, report);
    const std::string text = metrics.Text();
    EXPECT_NE(
        text.find("kelvora_nvme_data_units_read_total{device=\"/dev/nvme0\",serial=\"S\"} 18446744073709551616\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("kelvora_nvme_power_on_seconds_total{device=\"/dev/nvme0\",serial=\"S\"} 15555600\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("# TYPE kelvora_nvme_media_errors_total counter\n"), std::string::npos);
    EXPECT_EQ(text.find("kelvora_temperature_celsius"), std::string::npos);
}

}  // namespace
}  // namespace kv::reports
