#include "disk/SmartSector.h"

#include <gtest/gtest.h>

#include "support/DriveCapture.h"

namespace kv {
namespace {

// A real SSD's sectors: the list ends at its first empty record, thresholds pair by index.
TEST(SmartSector, RealDriveRecordsAndThresholds) {
    auto capture = test::ReadCapture("INTEL_SSDSA2CW120G3--4PC10302");
    ASSERT_EQ(capture.count("SMDT"), 1u);
    ASSERT_EQ(capture.count("SMTH"), 1u);
    const uint8_t* data = capture["SMDT"].data();
    const uint8_t* thresholds = capture["SMTH"].data();
    ASSERT_EQ(smart::AttributeCount(data), 19u);

    struct Row {
        size_t index;
        uint8_t id, value, worst, threshold;
        uint64_t raw;
    };
    const Row rows[] = {
        {0, 3, 100, 100, 0, 0},    {3, 9, 100, 100, 0, 45},       {5, 170, 100, 100, 10, 0},
        {8, 184, 100, 100, 90, 0}, {12, 226, 100, 100, 0, 65535}, {18, 242, 100, 100, 0, 4634},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        const smart::Attribute a = smart::RecordAt(data, r.index);
        EXPECT_EQ(a.Id(), r.id);
        EXPECT_EQ(a.Value(), r.value);
        EXPECT_EQ(a.Worst(), r.worst);
        EXPECT_EQ(a.Raw48(), r.raw);
        EXPECT_EQ(smart::ThresholdAt(thresholds, r.index), r.threshold);
    }
    EXPECT_EQ(smart::FindAttribute(data, 242).Raw48(), 4634u);
    EXPECT_EQ(smart::FindAttribute(data, 194).bytes, nullptr);
}

TEST(SmartSector, RawBytesAndSelfTestStatus) {
    smart::Sector s{};
    // Record 0: id 194, raw bytes 0x23 0x00 0x11 0x2D 0x00 0x00, vendor byte 0x7F.
    const uint8_t record[12] = {194, 0x22, 0x00, 100, 90, 0x23, 0x00, 0x11, 0x2D, 0x00, 0x00, 0x7F};
    std::copy(std::begin(record), std::end(record), s.begin() + 2);
    s[smart::kSelfTestStatusOffset] = 0xF9;
    const smart::Attribute a = smart::RecordAt(s.data(), 0);
    EXPECT_EQ(a.Flags(), 0x22);
    EXPECT_EQ(a.Raw48(), 0x2D110023u);
    EXPECT_EQ(a.RecordBytes(8, 7), 0x2D11u);
    EXPECT_EQ(a.RawByte(0), 0x23);
    EXPECT_EQ(a.VendorByte(), 0x7F);
    EXPECT_EQ(smart::AttributeCount(s.data()), 1u);
    const smart::SelfTestExecution e = smart::SelfTestExecutionOf(s.data());
    EXPECT_EQ(e.status, 0xF);
    EXPECT_EQ(e.remainingTenths, 9);

    // All thirty records used: the count stops at the sector's end, not past it.
    for (size_t i = 0; i < smart::kRecordCount; ++i) s[smart::kFirstRecord + smart::kRecordBytes * i] = uint8_t(i + 1);
    EXPECT_EQ(smart::AttributeCount(s.data()), smart::kRecordCount);
}

}  // namespace
}  // namespace kv
