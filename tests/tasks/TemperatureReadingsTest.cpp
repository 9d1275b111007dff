// Where the monitor finds a drive's temperatures: the order of the SMART
// attributes decides what the notification icon shows; the SCSI log pages give
// the drive's and the reference (or trip point) temperature.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tasks/TemperatureReadings.h"

namespace kv {
namespace {

using enum TTemperatureTarget;
using Shows = std::vector<TTemperatureShow>;

// One record of the SMART attribute table as the tests describe it: the identifier and the first
// raw byte, which is the byte shown as the temperature.
struct Attr {
    uint8_t id;
    uint8_t raw0;
};

// Lays the attributes out as 12-byte records after a 2-byte header, so the second one starts at
// offset 2 + 12 * 1 = 14. Records not filled stay zero, and identifier 0 ends the list. At most 42
// attributes fit into the 512 bytes.
std::array<uint8_t, 512> SmartData(const std::vector<Attr>& attrs) {
    std::array<uint8_t, 512> data{};
    for (size_t i = 0; i < attrs.size(); ++i) {
        data[2 + 12 * i] = attrs[i].id;
        // The normalized value differs from the raw bytes used in the cases, so reading the wrong
        // byte would show up as 100.
        data[2 + 12 * i + 3] = 100;
        data[2 + 12 * i + 5] = attrs[i].raw0;
        data[2 + 12 * i + 7] = 0x55;  // another raw byte, never shown
    }
    return data;
}

// Tray is what the icon shows, and a later entry replaces an earlier one. Attribute 190 sets it
// only while no drive temperature above 0 has come first: 194 at 40 keeps the icon, 194 at 0
// leaves it to the air's 31. Attribute 231 sets it even at 0.
TEST(AtaTemperatures, TheIconFollowsTheAttributeOrder) {
    const struct {
        const char* name;
        std::vector<Attr> attrs;
        Shows shows;
    } cases[] = {
        {"air then drive", {{190, 31}, {194, 40}}, {{Air, 31}, {Tray, 31}, {HDA, 40}, {Tray, 40}}},
        {"drive then air", {{194, 40}, {190, 31}}, {{HDA, 40}, {Tray, 40}, {Air, 31}}},
        {"drive at 0 then air", {{194, 0}, {190, 31}}, {{HDA, 0}, {Air, 31}, {Tray, 31}}},
        {"231 at 0 after 194", {{194, 40}, {231, 0}}, {{HDA, 40}, {Tray, 40}, {HDA, 0}, {Tray, 0}}},
        {"other attributes only", {{1, 80}, {9, 20}, {197, 3}}, {}},
        {"231 alone", {{5, 0}, {231, 37}}, {{HDA, 37}, {Tray, 37}}},
        {"the list ends at identifier 0", {{1, 1}, {0, 0}, {194, 40}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = SmartData(c.attrs);
        EXPECT_EQ(AtaTemperatures(data.data()), c.shows);
    }
}

// The 29 fillers have identifier 1, which neither ends the list nor shows anything, so 194 sits in
// the last record, at offset 2 + 12 * 29 = 350.
TEST(AtaTemperatures, AllThirtyRecordsAreWalked) {
    std::vector<Attr> attrs(29, Attr{1, 0});
    attrs.push_back({194, 44});
    const auto data = SmartData(attrs);
    EXPECT_EQ(AtaTemperatures(data.data()), (Shows{{HDA, 44}, {Tray, 44}}));
}

TEST(TemperatureText, AtLeastTwoDigits) {
    EXPECT_EQ(TemperatureText(5), "05");
    EXPECT_EQ(TemperatureText(0), "00");
    EXPECT_EQ(TemperatureText(40), "40");
    EXPECT_EQ(TemperatureText(255), "255");
}

// After a 4-byte header each parameter has a 2-byte code, a control byte, a length and its data.
// On page 0x0D the temperature is the last data byte, so 0x00 0x28 gives 40. On page 0x2F it is
// the third data byte, and a fourth, if there is one, is the trip point. Results keep the order of
// the page.
TEST(ScsiTemperatures, LogPages) {
    const struct {
        const char* name;
        std::vector<uint8_t> page;
        Shows shows;
    } cases[] = {
        {"temperature page",
         {0x0D, 0, 0, 12, 0x00, 0x00, 0x03, 0x02, 0x00, 0x28, 0x00, 0x01, 0x03, 0x02, 0x00, 0x41},
         {{HDA, 40}, {Tray, 40}, {Air, 65}}},
        {"temperature page with the flag bits of byte 0",
         {0x8D, 0, 0, 6, 0x00, 0x00, 0x03, 0x02, 0x00, 0x05},
         {{HDA, 5}, {Tray, 5}}},
        {"other parameters are passed over",
         {0x0D, 0, 0, 15, 0x00, 0x02, 0x03, 0x01, 0x63, 0x00, 0x01, 0x03, 0x01, 0x32, 0x00, 0x00, 0x03, 0x01, 0x2D},
         {{Air, 50}, {HDA, 45}, {Tray, 45}}},
        {"informational exceptions with a trip point",
         {0x2F, 0, 0, 8, 0x00, 0x00, 0x03, 0x04, 0x5D, 0x00, 0x2A, 0x3C},
         {{HDA, 42}, {Tray, 42}, {Air, 60}}},
        {"informational exceptions without a trip point",
         {0x2F, 0, 0, 7, 0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x26},
         {{HDA, 38}, {Tray, 38}}},
        {"a parameter cut off by the page's end",
         {0x0D, 0, 0, 10, 0x00, 0x01, 0x03, 0x02, 0x00, 0x41, 0x00, 0x00, 0x03, 0x04, 0x00},
         {{Air, 65}}},
        {"a header only", {0x0D, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScsiTemperatures(c.page.data(), c.page.size()), c.shows);
    }
}

}  // namespace
}  // namespace kv
