// The SMART attribute report over real drives' sectors and over sectors made
// for each rule: rows, names, raw texts, temperature rows, states and the SSD
// features, compared element by element after a round trip through the text.
#include <filesystem>

#include "ReportTestSupport.h"
#include "reports/SmartReport.h"
#include "support/TempDir.h"

namespace kv::reports {
namespace {

using test::Padded;
using test::ReadElement;
using test::SmartSectors;

// Sectors, either captured from a drive or filled record by record, go through Build, which runs
// BuildSmartReport and parses the resulting text back into a ReadElement tree. The tree's first
// child holds one Property per attribute record plus any extra temperature rows; its second child,
// made for an SSD, holds the name and value pairs that Features pulls out. ExpectRows compares a
// whole table against Row values, while the table-driven tests isolate one rule per case. A
// controller is recognised from the set of identifiers in the sector, so cases that need
// controller-specific rows or features must add a full signature. Tests share no state.
struct Row {
    std::string num, attribute, value, worst, raw, threshold, image;
};

// The model and time are fixed, so the header is the same in every test and a difference in the
// parsed tree comes from the sectors or the input settings.
TReportHead Head(bool ssd) {
    TReportHead h;
    h.model = "M";
    h.isSSD = ssd;
    h.time = "01/02/2026 10:11:12";
    return h;
}

// Both sectors are passed as bare pointers without a length, so the caller must keep them alive
// and full-sized for the whole call. The ssd flag goes into the header and the input alike, which
// keeps the two in agreement. The default LBA suits tests where capacity plays no part; the
// SandForce estimate depends on it and passes its own.
ReadElement Build(const uint8_t* data, const uint8_t* thresholds, const std::string& model, bool ssd,
                  int64_t lba = 1000000000, const std::string& flashTable = "") {
    TSmartInput in;
    in.data = data;
    in.thresholds = thresholds;
    in.model = model;
    in.isSSD = ssd;
    in.LBA = lba;
    in.flashTablePath = flashTable;
    return test::ParseReport(BuildSmartReport(Head(ssd), in));
}

// The ASSERT checks return from this helper only, not from the calling test, so the caller's later
// checks still run. They guard the accesses below: front() needs a child, and the loop needs as
// many parsed rows as expected ones.
void ExpectRows(const ReadElement& report, const std::vector<Row>& rows) {
    ASSERT_FALSE(report.children.empty());
    const ReadElement& smart = report.children.front();
    EXPECT_EQ(smart.name, "SMART");
    ASSERT_EQ(smart.children.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The attributes are compared as an ordered list, so their order in the text matters as
        // well as their content. Image is added to the expected list only when the row has a
        // state, which means a row without one must lack the attribute altogether; an empty Image
        // would fail.
        const Row& r = rows[i];
        // clang-format off
        std::vector<std::pair<std::string, std::string>> want = {
            {"Num", r.num},     {"Attribute", r.attribute}, {"Value", r.value},         {"Worst", r.worst},
            {"Raw", r.raw},     {"Threshold", r.threshold},
        };
        // clang-format on
        if (!r.image.empty()) want.emplace_back("Image", r.image);
        EXPECT_EQ(smart.children[i].name, "Property") << "row " << i;
        EXPECT_EQ(smart.children[i].attributes, want) << "row " << i << " (" << r.num << ")";
    }
}

// With fewer than two children there is no SSD element, and the result is an empty list; that is
// how a hard disk is checked. The order of the pairs is kept, so tests may compare the full list
// or pick features by index.
std::vector<std::pair<std::string, std::string>> Features(const ReadElement& report) {
    std::vector<std::pair<std::string, std::string>> out;
    if (report.children.size() < 2) return out;
    EXPECT_EQ(report.children[1].name, "SSD");
    for (const auto& f : report.children[1].children) out.emplace_back(f.Get("Name"), f.Get("Value"));
    return out;
}

// The trailing blanks are part of a hard disk's attribute name and must match exactly. A suffix
// comes after them, so the expected text is the padded name followed by " Minimum". SSD names are
// not filled up to a width, so their tests use plain strings.
std::string Hd(const char* name) { return Padded(name, 29); }

// The table is complete and in sector order, so a dropped, repeated or moved row fails. For 194
// the maximum of 47 C is 100 less the worst value of 53.
TEST(SmartReport, RealSeagateLaptopDiskRowByRow) {
    // A worn laptop disk: start/stop count at 1 against threshold 20, reallocation
    // events, and both temperature attributes with their extremes.
    auto c = test::ReadCapture("ST9100821AS--3.CME");
    const ReadElement report = Build(c["SMDT"].data(), c["SMTH"].data(), "ST9100821AS", false);
    // clang-format off
    ExpectRows(report, {
        {"001", Hd("Raw Read Error Rate"), "097", "070", "00000001FA-DB76", "034", ""},
        {"003", Hd("Spin Up Time"), "100", "098", "0000000000-0000", "000", ""},
        {"004", Hd("Start/Stop Count"), "001", "001", "0000000003-D9E7", "020", "Red"},
        {"005", Hd("Reallocation Sector Count"), "100", "100", "0000000000-0000", "036", ""},
        {"007", Hd("Seek Error Rate"), "078", "060", "0000000391-62B8", "030", ""},
        {"009", Padded("Power-On Hours Count", 30), "096", "096", "1C70B30000-1119", "000", ""},
        {"010", Hd("Spin Retry Count"), "100", "100", "0000000000-0000", "034", ""},
        {"012", Hd("Device Power Cycle Count"), "100", "100", "0000000000-0226", "020", ""},
        {"184", Hd("End To End Error Count"), "100", "253", "0000000000-0000", "000", ""},
        {"187", Hd("Reported Uncorrectable Error"), "100", "100", "0000000000-0000", "000", ""},
        {"189", Hd("High Fly Writes"), "100", "100", "0000000000-0000", "045", ""},
        {"190", Hd("Airflow Temperature"), "066", "047", "34 C        ", "000", ""},
        {"190", Hd("Airflow Temperature") + " Minimum", "066", "047", "34 C", "000", ""},
        {"190", Hd("Airflow Temperature") + " Maximum", "066", "047", "34 C", "000", ""},
        {"191", Hd("G-sense Rate/Servo tracking"), "100", "100", "0000000000-0001", "000", ""},
        {"192", Hd("Emergency Retract Count"), "100", "100", "0000000000-003A", "000", ""},
        // Value 1 with threshold 0: a threshold of 0 never fails.
        {"193", Hd("Load/unload Cycle Count"), "001", "001", "0000000003-E596", "000", ""},
        {"194", Hd("HDA Temperature"), "034", "053", "34 C        ", "000", ""},
        {"194", Hd("HDA Temperature") + " Minimum", "034", "053", "20 C", "000", ""},
        {"194", Hd("HDA Temperature") + " Maximum", "034", "053", "47 C", "000", ""},
        {"195", Hd("Error Rate"), "099", "073", "00000001FA-DB76", "000", ""},
        {"196", Hd("Reallocation Event Count"), "098", "098", "2F5A970000-0831", "000", "Yellow"},
        {"197", Hd("Current Pending Errors Count"), "100", "100", "0000000000-0000", "000", ""},
        {"198", Hd("Uncorrectable Errors Count"), "100", "100", "0000000000-0000", "000", ""},
        {"199", Hd("UltraDMA CRC Errors"), "200", "200", "0000000000-0000", "000", ""},
        {"200", Hd("Write Error Rate"), "100", "253", "0000000000-0000", "000", ""},
        {"202", Hd("SWAT Error"), "100", "253", "0000000000-0000", "000", ""},
        {"254", Hd("G-shock/Free-fall Event Count"), "100", "253", "0000000000-0000", "000", ""},
    });
    // clang-format on
    EXPECT_TRUE(Features(report).empty());
    EXPECT_EQ(report.children.size(), 1u);  // no SSD element on a hard disk
}

// Only ten of the nineteen names are spelled out, looked up by number instead of by position. They
// show that 225 is known on this drive while its neighbour 226 falls back to the unknown name, and
// that the trailing blank of 171 and 172 belongs to the name.
TEST(SmartReport, RealIntelSsdNamesPercentagesAndFeatures) {
    auto c = test::ReadCapture("INTEL_SSDSA2CW120G3--4PC10302");
    const ReadElement report = Build(c["SMDT"].data(), c["SMTH"].data(), "INTEL SSDSA2CW120G3", true);
    const ReadElement& smart = report.children.front();
    ASSERT_EQ(smart.children.size(), 19u);
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> names = {
        {"003", "Fake Spin Up Time"}, {"004", "Fake Start/Stop Count"}, {"170", "Reserved Blocks Count"},
        {"171", "Program Fail Count "}, {"172", "Erase Fail Count "}, {"184", "End To End Error Count"},
        {"225", "Host Writes (Incremented by 32MB)"}, {"226", "Unknown Attribute"},
        {"232", "Available Reserved Space"}, {"233", "Media Wearout Indicator (Life Left)"},
    };
    // clang-format on
    for (const auto& [num, name] : names) {
        // The name check runs only inside a matching row, so without this flag an attribute
        // missing from the report would pass unnoticed.
        bool seen = false;
        for (const auto& row : smart.children)
            if (row.Get("Num") == num) {
                seen = true;
                EXPECT_EQ(row.Get("Attribute"), name) << num;
            }
        EXPECT_TRUE(seen) << num;
    }
    for (const auto& row : smart.children) {
        // Life left in per cent on 232 and 233; no state at 100%, no red rule on an SSD.
        if (row.Get("Num") == "232" || row.Get("Num") == "233") {
            EXPECT_EQ(row.Get("Value"), "100%");
        }
        // Applies to every row, not just the two percentages: this drive must show no state at
        // all.
        EXPECT_FALSE(row.Get("Image").size()) << row.Get("Num");
    }
    // The whole list is compared, so this also requires that no lifetime estimate and no flash
    // details appear for this drive.
    EXPECT_EQ(Features(report), (std::vector<std::pair<std::string, std::string>>{{"Detected Vendor", "Intel"}}));
}

// Each case becomes a sector with a single record on a hard disk. The cases sit in groups around a
// limit: 45 and 46 degrees for yellow, and values 24, 25 and 26 against threshold 25, where
// equality already counts as failed.
TEST(SmartReport, HardDiskStates) {
    struct Case {
        const char* what;
        uint8_t id, value, threshold;
        // Element 0 is record byte b[5], so {1, 0, ...} sets b[5], {0, 1, ...} sets b[6] and {0,
        // 0, 1, ...} sets b[7]. For attribute 5 the first two give yellow and the third does not.
        std::array<uint8_t, 6> raw;
        // Red outranks yellow: attribute 5 with a raw count of 1 is yellow at value 100, but red
        // at value 36 with threshold 36. An empty string stands for no state.
        std::string image;
    };
    const Case cases[] = {
        {"194 at 46 C is yellow", 194, 100, 0, {46, 0, 0, 0, 0, 0}, "Yellow"},
        {"194 at 56 C is red", 194, 100, 0, {56, 0, 0, 0, 0, 0}, "Red"},
        {"194 at 45 C has no state", 194, 100, 0, {45, 0, 0, 0, 0, 0}, ""},
        {"231 at 50 C is yellow", 231, 100, 0, {50, 0, 0, 0, 0, 0}, "Yellow"},
        {"5 with b[5] set is yellow", 5, 100, 36, {1, 0, 0, 0, 0, 0}, "Yellow"},
        {"5 with b[6] set is yellow", 5, 100, 36, {0, 1, 0, 0, 0, 0}, "Yellow"},
        {"5 with only b[7] set has none", 5, 100, 36, {0, 0, 1, 0, 0, 0}, ""},
        {"197 pending sectors are yellow", 197, 100, 0, {3, 0, 0, 0, 0, 0}, "Yellow"},
        {"yellow 5 at its threshold turns red", 5, 36, 36, {1, 0, 0, 0, 0, 0}, "Red"},
        {"value equal to the threshold is red", 1, 25, 25, {0, 0, 0, 0, 0, 0}, "Red"},
        {"value below the threshold is red", 1, 24, 25, {0, 0, 0, 0, 0, 0}, "Red"},
        {"value above the threshold has none", 1, 26, 25, {0, 0, 0, 0, 0, 0}, ""},
        {"value 0 with threshold 0 can never fail", 1, 0, 0, {0, 0, 0, 0, 0, 0}, ""},
        {"temperature at value 0, threshold 0: only the degrees count", 194, 0, 0, {30, 0, 0, 0, 0, 0}, ""},
        {"cool temperature below its threshold is red", 194, 40, 45, {30, 0, 0, 0, 0, 0}, "Red"},
    };
    for (const auto& c : cases) {
        SmartSectors s;
        // The value doubles as the worst value because the state does not need a separate one
        // here. The temperature cases leave b[7] to b[10] at zero; setting them could add minimum
        // or maximum rows and break the check for exactly one row below.
        s.Add(c.id, c.value, c.value, c.raw, c.threshold);
        const ReadElement report = Build(s.data.data(), s.thresholds.data(), "ST3500418AS", false);
        ASSERT_EQ(report.children.front().children.size(), 1u) << c.what;
        EXPECT_EQ(report.children.front().children[0].Get("Image"), c.image) << c.what;
    }
}

// The extra rows depend on the identifier, on the drive kind and, for an SSD, on the detected
// controller. That is why the Samsung and Crucial cases carry many otherwise idle records: they
// complete the signature. The X25 case has 194 alone, matches no controller, and so shows raw
// bytes in place of degrees.
TEST(SmartReport, TemperatureExtraRows) {
    struct Case {
        const char* what;
        uint8_t id;
        bool ssd;
        std::string model;
        SmartSectors sectors;
        std::vector<std::pair<std::string, std::string>> rows;  // Attribute suffix or name, Raw
    };
    // Where 194 has b[9] = 20 below the current 35 and b[7] is 0, the minimum is 20 and the
    // maximum is 100 - 62 = 38, taken from the worst value. With b[9] = 50 above 35, b[9] is the
    // maximum and b[7] = 18 the minimum, and the maximum row comes first. For 190 the overheat
    // count is b[9] + 256 * b[10], here 3 + 256 = 259.
    const std::string hda = Hd("HDA Temperature"), air = Hd("Airflow Temperature");
    // clang-format off
    const Case cases[] = {
        {"hard disk 194 without b[9]: no extra rows", 194, false, "ST1",
         SmartSectors{}.Add(194, 100, 100, {35, 0, 0, 0, 0, 0}, 0), {{hda, "35 C        "}}},
        {"hard disk 194 with b[9] 20 below 35, b[7] 0, worst 62", 194, false, "ST1",
         SmartSectors{}.Add(194, 100, 62, {35, 0, 0, 0, 20, 0}, 0),
         {{hda, "35 C        "}, {hda + " Minimum", "20 C"}, {hda + " Maximum", "38 C"}}},
        {"hard disk 194 with b[9] above b[5] and b[7] set", 194, false, "ST1",
         SmartSectors{}.Add(194, 100, 62, {35, 0, 18, 0, 50, 0}, 0),
         {{hda, "35 C        "}, {hda + " Maximum", "50 C"}, {hda + " Minimum", "18 C"}}},
        {"hard disk 190: b[8] below b[7] makes b[7] the maximum, b[9..10] overheat count", 190, false, "ST1",
         SmartSectors{}.Add(190, 60, 40, {40, 0, 50, 15, 3, 1}, 0),
         {{air, "40 C        "}, {air + " Maximum", "50 C"}, {air + " Minimum", "15 C"},
          {"Airflow Overheated Count", "259"}}},
        {"hard disk 190 with only b[8]", 190, false, "ST1", SmartSectors{}.Add(190, 60, 40, {30, 0, 0, 41, 0, 0}, 0),
         {{air, "30 C        "}, {air + " Maximum", "41 C"}}},
        {"hard disk 231: no extra rows", 231, false, "ST1",
         SmartSectors{}.Add(231, 60, 40, {7, 0, 50, 15, 3, 1}, 0), {{Hd("Temperature"), "07 C        "}}},
        {"Samsung SSD 190 gets the airflow rows", 190, true, "SAMSUNG SSD",
         SmartSectors{}.Add(9, 99, 99, {1, 0, 0, 0, 0, 0}, 0).Add(12, 99, 99, {1, 0, 0, 0, 0, 0}, 0)
             .Add(177, 99, 99, {}, 0).Add(179, 99, 99, {}, 0).Add(181, 99, 99, {}, 0).Add(182, 99, 99, {}, 0)
             .Add(183, 99, 99, {}, 0).Add(235, 99, 99, {}, 0).Add(190, 70, 60, {30, 0, 20, 40, 0, 0}, 0),
         {{"Airflow Temperature", "30 C        "}, {"Airflow Temperature Minimum", "20 C"},
          {"Airflow Temperature Maximum", "40 C"}}},
        {"Crucial SSD 194: the third row is the airflow maximum in degrees", 194, true, "C300",
         SmartSectors{}.Add(1, 100, 100, {}, 0).Add(5, 100, 100, {}, 0).Add(9, 100, 100, {}, 0)
             .Add(12, 100, 100, {}, 0).Add(171, 100, 100, {}, 0).Add(172, 100, 100, {}, 0)
             .Add(173, 100, 100, {}, 0).Add(174, 100, 100, {}, 0).Add(180, 100, 100, {}, 0)
             .Add(196, 100, 100, {}, 0).Add(197, 100, 100, {}, 0).Add(202, 100, 100, {}, 0)
             .Add(206, 100, 100, {}, 0).Add(210, 100, 100, {}, 0).Add(194, 100, 100, {33, 0, 25, 45, 60, 0}, 0),
         {{"SSD Temperature or Empty", "33 C        "}, {"SSD Temperature or Empty Minimum", "25 C"},
          {"SSD Temperature or Empty Maximum", "45 C"}, {"Airflow Maximum", "60 C"}}},
        {"other SSD 194 keeps its raw text", 194, true, "X25",
         SmartSectors{}.Add(194, 100, 100, {33, 0, 25, 0, 60, 0}, 0), {{"SSD Temperature or Empty", "00003C0019-0021"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const ReadElement report = Build(c.sectors.data.data(), c.sectors.thresholds.data(), c.model, c.ssd);
        // Only rows with the number under test are collected, so the records added for a signature
        // do not get in the way. Extra rows repeat the number of their attribute, which is why one
        // record can yield up to four entries, and their order is checked too.
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& row : report.children.front().children)
            if (row.Get("Num") == (c.id < 100 ? "0" : "") + std::to_string(c.id))
                got.emplace_back(row.Get("Attribute"), row.Get("Raw"));
        EXPECT_EQ(got, c.rows) << c.what;
    }
}

// A JMicron-based drive: required 12, 229, 232, 233, 234, 235; neither 3 nor 4.
// Without a flash identifier, attribute 229 is there with its bytes all zero.
SmartSectors Jmicron(bool withFlashId) {
    // Add places the value in b[3], the worst value in b[4] and the six raw bytes from b[5] on.
    // Byte then overwrites one byte of the record just added, which is how b[4] gets data that is
    // not a worst value. Callers rely on the order of records: 9, 12, 229, 232, 233, 234, 235
    // become rows 0 to 6.
    SmartSectors s;
    s.Add(9, 100, 100, {0x10, 0x27, 0, 0, 0, 0}, 0);  // 10000 hours
    s.Add(12, 100, 100, {5, 0, 0, 0, 0, 0}, 0);
    if (withFlashId)
        s.Add(229, 100, 100, {0x2C, 0xD7, 0x94, 0x3E, 0x84, 0x00}, 0).Byte(4, 0x01);
    else
        s.Add(229, 100, 0, {}, 0);
    // 232: firmware date "091130", 4 channels, 2 banks.
    s.Add(232, 100, 100, {'9', '1', '1', '3', '0', 4}, 0, 2).Byte(4, '0');
    // All raw bytes are zero; the record is here because the signature requires 233.
    s.Add(233, 100, 100, {}, 0);
    // 234: average 0x000BB8 = 3000, maximum 0x001388 = 5000 (b[4] most significant).
    s.Add(234, 100, 0x00, {0x0B, 0xB8, 0x00, 0x13, 0x88, 0}, 0);
    // 235: good blocks 0x001000, free system blocks 0x0120.
    s.Add(235, 100, 0x00, {0x10, 0x00, 0x01, 0x20, 0, 0}, 0);
    return s;
}

// Covers the path from the sector through the flash table to the feature list. The identifier is
// b[5] to b[9] of attribute 229 written as hex digits, 2C D7 94 3E 84, and it names the section to
// read. Vendor, type and chip count come from there; channels, banks, date and block counts come
// from the sector.
TEST(SmartReport, JmicronRowsAndFlashFeatures) {
    test::TempDir dir;
    const std::string table = dir.Write("flash.ini",
                                        "[2CD7943E84]\nVendor=Micron\nType=MLC\nChips=8\n"
                                        "[2cd7943e85]\nType=lower case\n");
    const SmartSectors s = Jmicron(true);
    const ReadElement report = Build(s.data.data(), s.thresholds.data(), "SSD 64GB", true, 125045424, table);
    const auto& rows = report.children.front().children;
    // Worst is kept for 9, 12 and 194 only; elsewhere b[4] joins the raw text.
    EXPECT_EQ(rows[0].Get("Worst"), "100");
    // The raw text runs from the highest byte down to the lowest, so the stored bytes 0x10, 0x27
    // appear as 2710, which is 10000 hours.
    EXPECT_EQ(rows[0].Get("Raw"), "0000000000-2710");
    EXPECT_EQ(rows[2].Get("Num"), "229");
    EXPECT_EQ(rows[2].Get("Attribute"), "Halt System ID and Flash ID");
    EXPECT_EQ(rows[2].Get("Worst"), "n/a");
    // Read backwards, the text gives b[4] = 01, then 2C, D7, 94, 3E, 84 and zeros. Because b[4] is
    // shown here, the Worst column has nothing left to show and reads n/a.
    EXPECT_EQ(rows[2].Get("Raw"), "0000843E94-D72C01");
    EXPECT_EQ(rows[2].Get("Value"), "100");
    // 10000 hours, 3000 of 100000 cycles used: (100/3 - 1) * 10000 / 720 months.
    EXPECT_EQ(Features(report), (std::vector<std::pair<std::string, std::string>>{
                                    {"Detected Vendor", "Jmicron"},
                                    {"Estimated T.E.C. in", "449.1 months"},
                                    {"Flash Chips Vendor", "Micron"},
                                    {"Flash Chips Type", "MLC"},
                                    {"Flash Chips", "8"},
                                    {"Number of channels", "4"},
                                    {"Number of banks", "2"},
                                    {"Firmware Date", "Year:09 Month:11 Day:30"},
                                    {"Average Erase Count", "3000"},
                                    {"Maximum Erase Count", "5000"},
                                    {"Good Blocks Count", "4096"},
                                    {"Free System Blocks Count", "288"},
                                }));
}

// The section found has a Type but no other key, so the type is taken from the table while the
// vendor and the chip count fall back to "Unknown" one by one. A missing key does not discard the
// rest of the section.
TEST(SmartReport, JmicronWithoutFlashIdentifier) {
    test::TempDir dir;
    // A section for the all-zero identifier shows that it is the one looked up.
    const std::string table = dir.Write("flash.ini", "[0000000000]\nType=none read\n");
    const SmartSectors s = Jmicron(false);
    const auto features = Features(Build(s.data.data(), s.thresholds.data(), "SSD", true, 125045424, table));
    // Stops the test before the fixed indexes below could reach past the end. Entries 0 and 1 are
    // the detected vendor and the lifetime estimate, so the flash entries start at 2.
    ASSERT_GE(features.size(), 5u);
    EXPECT_EQ(features[2], (std::pair<std::string, std::string>{"Flash Chips Vendor", "Unknown"}));
    EXPECT_EQ(features[3], (std::pair<std::string, std::string>{"Flash Chips Type", "none read"}));
    EXPECT_EQ(features[4], (std::pair<std::string, std::string>{"Flash Chips", "Unknown"}));
}

// For this controller the value and worst bytes are part of the raw number, so both columns read
// n/a and the raw text has four digits more after the dash.
TEST(SmartReport, IndilinxShowsNoValues) {
    SmartSectors s;
    // The bytes b[3] = 0x34, b[4] = 0x12 and b[5] = 0x01 come out highest first as 00011234.
    s.Add(9, 0x34, 0x12, {0x01, 0, 0, 0, 0, 0}, 0);
    s.Add(12, 1, 1, {}, 0).Add(184, 1, 1, {}, 0);
    // The signature needs the whole run from 195 to 209 besides 9, 12 and 184. Row 3 is therefore
    // attribute 195, whose name is checked below.
    for (int id = 195; id <= 209; ++id) s.Add(uint8_t(id), 1, 1, {}, 0);
    const ReadElement report = Build(s.data.data(), s.thresholds.data(), "OCZ-VERTEX", true);
    const auto& rows = report.children.front().children;
    EXPECT_EQ(rows[0].Get("Value"), "n/a");
    EXPECT_EQ(rows[0].Get("Worst"), "n/a");
    EXPECT_EQ(rows[0].Get("Raw"), "0000000000-00011234");
    EXPECT_EQ(rows[3].Get("Attribute"), "Program Failure Block Count");
    EXPECT_EQ(Features(report).front().second, "Indilinx");
}

// Each case checks one row and the complete feature list. Most sectors hold a single record, match
// no signature and report an unknown vendor, which shows that the rules for 204, 205, 209 and 232
// do not wait for a detected controller.
TEST(SmartReport, SolidStateRules) {
    struct Case {
        const char* what;
        SmartSectors sectors;
        std::string model;
        int64_t lba;
        // Position in the sector, not an identifier. In the SandForce cases row 7 is attribute
        // 100, because it is added after the seven signature records.
        size_t row;
        std::string value, image;
        std::vector<std::pair<std::string, std::string>> features;
    };
    // SandForce: 1, 5, 9, 12, 171, 172, 174 and none of 3, 4, 202, 206.
    const auto sandforce = [](bool withHours) {
        // For the estimate, 250,069,680 sectors divided by 2,000,000 give 125 in whole numbers,
        // and 8000 GB / 125 = 64 erases. Of 100,000 cycles that is 0.064%, so (100 / 0.064 - 1) *
        // 1000 hours / 720 = 2168.8 months. With 1,999,999 sectors the whole-number quotient is 0,
        // and the estimate must be left out.
        SmartSectors s;
        s.Add(1, 100, 100, {}, 0).Add(5, 100, 100, {}, 0);
        // 1000 hours (b[9] and b[10] are not part of them), or none.
        s.Add(9, 100, 100, withHours ? std::array<uint8_t, 6>{0xE8, 0x03, 0, 0, 0x77, 0x77} : std::array<uint8_t, 6>{},
              0);
        s.Add(12, 100, 100, {}, 0).Add(171, 100, 100, {}, 0).Add(172, 100, 100, {}, 0).Add(174, 100, 100, {}, 0);
        // Stored low byte first: 0x1F40 is 8000.
        s.Add(100, 100, 100, {0x40, 0x1F, 0, 0, 0, 0}, 0);  // 8000 GB erased
        return s;
    };
    // clang-format off
    const Case cases[] = {
        {"SandForce: 8000 GB over 250,069,680 sectors gives 64 average erases", sandforce(true), "OCZ-AGILITY3",
         250069680, 7, "100", "",
         {{"Detected Vendor", "Sandforce"}, {"Estimated T.E.C. in", "2168.8 months"}}},
        {"SandForce with no power-on hours: no estimate", sandforce(false), "OCZ-AGILITY3", 250069680, 7, "100", "",
         {{"Detected Vendor", "Sandforce"}}},
        {"SandForce under 2,000,000 sectors: no average, no division by zero", sandforce(true), "OCZ-AGILITY3",
         1999999, 7, "100", "", {{"Detected Vendor", "Sandforce"}}},
        {"204 with a value is red", SmartSectors{}.Add(204, 1, 1, {}, 0), "X", 1000, 0, "001", "Red",
         {{"Detected Vendor", "Unknown"}}},
        {"204 at 0 has no state", SmartSectors{}.Add(204, 0, 0, {}, 0), "X", 1000, 0, "000", "",
         {{"Detected Vendor", "Unknown"}}},
        {"205 value in five digits", SmartSectors{}.Add(205, 0x10, 0x27, {0x01, 0, 0, 0, 0, 0}, 0), "X", 1000, 0,
         "75536", "", {{"Detected Vendor", "Unknown"}}},
        {"209 at 10% is red", SmartSectors{}.Add(209, 10, 10, {}, 0), "X", 1000, 0, "10%", "Red",
         {{"Detected Vendor", "Unknown"}}},
        {"209 at 49% is yellow", SmartSectors{}.Add(209, 49, 49, {}, 0), "X", 1000, 0, "49%", "Yellow",
         {{"Detected Vendor", "Unknown"}}},
        {"209 at 50% has none", SmartSectors{}.Add(209, 50, 50, {}, 0), "X", 1000, 0, "50%", "",
         {{"Detected Vendor", "Unknown"}}},
        {"232 on an Intel model without the Intel signature", SmartSectors{}.Add(232, 30, 30, {}, 5), "INTEL SSD",
         1000, 0, "30%", "Yellow", {{"Detected Vendor", "Unknown"}}},
        {"232 elsewhere keeps its value", SmartSectors{}.Add(232, 30, 30, {}, 5), "X", 1000, 0, "030", "",
         {{"Detected Vendor", "Unknown"}}},
        {"an SSD row below its threshold gets no red", SmartSectors{}.Add(5, 1, 1, {}, 10), "X", 1000, 0, "001", "",
         {{"Detected Vendor", "Unknown"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const ReadElement report = Build(c.sectors.data.data(), c.sectors.thresholds.data(), c.model, true, c.lba);
        const auto& rows = report.children.front().children;
        // Guards the indexing below; a report with too few rows ends the test here.
        ASSERT_GT(rows.size(), c.row) << c.what;
        EXPECT_EQ(rows[c.row].Get("Value"), c.value) << c.what;
        EXPECT_EQ(rows[c.row].Get("Image"), c.image) << c.what;
        // An exact comparison, so an estimate that should be absent makes the case fail.
        EXPECT_EQ(Features(report), c.features) << c.what;
    }
}

// The rated cycle count comes from attribute 205 when it is present: value 0xE8 is the low byte
// and worst 0x03 the next, giving 0x03E8 = 1000. The result is not clamped at zero, so a drive
// past its rating shows negative months.
TEST(SmartReport, AverageEraseAboveRatedCyclesGivesNegativeMonths) {
    SmartSectors s = Jmicron(false);
    // Rated for 1000 cycles (attribute 205), 3000 used.
    s.Add(205, 0xE8, 0x03, {0, 0, 0, 0, 0, 0}, 0);
    const auto features = Features(Build(s.data.data(), s.thresholds.data(), "SSD", true, 125045424));
    ASSERT_GE(features.size(), 2u);
    // used = 300%: (100/300 - 1) * 10000 / 720 = -9.26 months.
    EXPECT_EQ(features[1], (std::pair<std::string, std::string>{"Estimated T.E.C. in", "-9.3 months"}));
}

// All thirty records have a nonzero identifier, so each must give a row. An identifier of 0 then
// hides the records behind it, even though their bytes are still filled in.
TEST(SmartReport, ListEndsAtIdentifierZeroOrAfterThirtyRecords) {
    SmartSectors s;
    for (int i = 0; i < 30; ++i) s.Add(uint8_t(i + 1), 100, 100, {}, 0);
    EXPECT_EQ(Build(s.data.data(), s.thresholds.data(), "ST1", false).children.front().children.size(), 30u);
    // Records are 12 bytes long and start at offset 2, so byte 62 is the identifier of record 5.
    // Records 0 to 4 remain, which makes five rows.
    s.data[2 + 12 * 5] = 0;  // record 5 ends the list
    EXPECT_EQ(Build(s.data.data(), s.thresholds.data(), "ST1", false).children.front().children.size(), 5u);
}

// Record 0 has value 50 and threshold 60, so it is red when paired by index. Pairing by identifier
// would give it the threshold 10 and no state, and the checks below would fail.
TEST(SmartReport, ThresholdsPairByIndexNotIdentifier) {
    SmartSectors s;
    s.Add(1, 50, 50, {}, 60).Add(3, 90, 90, {}, 10);
    // The threshold sector lists the identifiers the other way round; record 0's threshold still counts.
    s.thresholds[2] = 3;
    // Offset 14 is 2 + 12, the identifier byte of the second threshold record. Only the
    // identifiers are swapped; the thresholds 60 and 10 stay where they were.
    s.thresholds[14] = 1;
    const auto report = Build(s.data.data(), s.thresholds.data(), "ST1", false);
    const auto& rows = report.children.front().children;
    EXPECT_EQ(rows[0].Get("Threshold"), "060");
    EXPECT_EQ(rows[0].Get("Image"), "Red");
    EXPECT_EQ(rows[1].Get("Threshold"), "010");
}

// The verdict follows the worst row state in the built report, while the temperature is read
// straight from the data sector without building one.
TEST(SmartReport, VerdictAndTemperature) {
    auto worn = test::ReadCapture("ST9100821AS--3.CME");
    TSmartInput in{worn["SMDT"].data(), worn["SMTH"].data(), "ST9100821AS", false, 195371568, ""};
    // Red wins over the yellow reallocation events on the same disk, because its start/stop count
    // of 1 is below the threshold of 20.
    EXPECT_EQ(SmartVerdict(BuildSmartReport(Head(false), in)), TVerdict::Red);
    EXPECT_EQ(SmartTemperature(worn["SMDT"].data()), 34);

    auto healthy = test::ReadCapture("ST320410A--3.39");
    in = {healthy["SMDT"].data(), healthy["SMTH"].data(), "ST320410A", false, 39102336, ""};
    EXPECT_EQ(SmartVerdict(BuildSmartReport(Head(false), in)), TVerdict::Yellow);  // 5 reallocated sectors
    EXPECT_EQ(SmartTemperature(healthy["SMDT"].data()), 40);

    // Both values lie above their thresholds and 30 degrees is cool, so no row has a state and the
    // verdict is good. Without a 194 record the temperature comes from 190.
    SmartSectors cool;
    cool.Add(1, 100, 100, {}, 10).Add(190, 70, 70, {30, 0, 0, 0, 0, 0}, 0);
    in = {cool.data.data(), cool.thresholds.data(), "ST1", false, 1, ""};
    EXPECT_EQ(SmartVerdict(BuildSmartReport(Head(false), in)), TVerdict::Good);
    EXPECT_EQ(SmartTemperature(cool.data.data()), 30);  // only the airflow reading
    // A 194 record whose raw bytes are all zero counts as no reading, not as 0 degrees. The
    // temporary sectors live until the end of this full expression, so the pointer stays valid
    // during the call.
    EXPECT_EQ(SmartTemperature(SmartSectors{}.Add(194, 1, 1, {}, 0).data.data()), std::nullopt);
}

}  // namespace
}  // namespace kv::reports
