// The log page report's rows: descriptions, value texts and marks by page and
// parameter, read back from the document text.
#include "ReportTestSupport.h"
#include "reports/ReportHead.h"
#include "reports/ScsiLogReport.h"

namespace kv::reports {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Padded;

// One report row as its attribute texts. The defaulted comparison covers all five fields, so a
// changed mark or padding counts as a difference.
struct Row {
    std::string page, param, description, value, image;
    bool operator==(const Row&) const = default;
};
// Lets the test library print a row when a comparison fails. It is found through the namespace of
// Row, so it has to stay beside it.
std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << r.page << "/" << r.param << " [" << r.description << "] " << r.value << " " << r.image;
}

// Runs parsed parameters through row building, rendering and parsing, and returns what a reader of
// the document would see. The vendor matters for page 55, which HITACHI drives fill differently.
std::vector<Row> Rows(uint8_t pageByte, std::vector<scsi::TLogParameter> parameters,
                      const std::string& vendor = "DEFAULT") {
    TReportElement root = MakeReportRoot(TReportHead{}, TReportKind::ScsiLogPages);
    // The rows are added to the root's first child, the same element that is read back below.
    AddLogPageParameters(root.children.front(), scsi::TLogPage{pageByte, std::move(parameters)}, vendor);
    const test::ReadElement read = test::ParseReport(root);
    std::vector<Row> rows;
    for (const auto& e : read.children.at(0).children) {
        EXPECT_EQ(e.name, "Property");
        // Checking positions 0 and 3 pins the attribute order, which the lookups by name below
        // would not notice.
        EXPECT_EQ(e.attributes.at(0).first, "Page");
        EXPECT_EQ(e.attributes.at(3).first, "Value");
        // Get returns an empty string for an absent attribute, so a row without a mark compares
        // equal to one whose Image is "".
        rows.push_back({e.Get("Page"), e.Get("Param"), e.Get("Description"), e.Get("Value"), e.Get("Image")});
    }
    return rows;
}

// Shortens the tables below: the control byte is fixed at 3, and the value may have any length,
// even none.
scsi::TLogParameter P(uint16_t code, Bytes value) { return {code, 3, std::move(value)}; }

// The temperature cases sit on both sides of the first limit: 0x32 is 50 and unmarked, 0x33 is 51
// and Yellow, while 61 is Red. Hard error counts are marked from their being nonzero, recovered
// ones are not.
TEST(ScsiLogReport, RowsByPageAndParameter) {
    struct Case {
        const char* what;
        uint8_t page;
        // Values are read with the most significant byte first. Leading zeros do not count towards
        // the size: 00 00 FF FF FF prints as 16777215, but 01 00 00 00 needs four bytes and prints
        // as the hex data text, still with its mark.
        std::vector<scsi::TLogParameter> parameters;
        // One parameter can give several rows: the four bytes 5D 10 34 44 on page 47 become 93,
        // 16, 52C and 68C. With three bytes the trip point row is left out. Descriptions are
        // padded to 47 characters, and one of 48 stays uncut.
        std::vector<Row> want;
    };
    // clang-format off
    const Case cases[] = {
        {"temperature 51 is warm", 13, {P(0, {0x00, 0x33})}, {{"013", "000", Padded("Current temperature", 47), "51C", "Yellow"}}},
        {"temperature 61 is hot", 13, {P(0, {0x00, 0x3D})}, {{"013", "000", Padded("Current temperature", 47), "61C", "Red"}}},
        {"temperature 50 is fine; reference never marked", 13, {P(0, {0x00, 0x32}), P(1, {0x00, 0x46})},
         {{"013", "000", Padded("Current temperature", 47), "50C", ""},
          {"013", "001", Padded("Reference temperature", 47), "70C", ""}}},
        {"hard read errors 0", 3, {P(6, {0, 0, 0, 0})}, {{"003", "006", Padded("Count of LBAs with hard read errors", 47), "0", ""}}},
        {"hard read errors 7", 3, {P(6, {0, 0, 0, 7})}, {{"003", "006", Padded("Count of LBAs with hard read errors", 47), "7", "Yellow"}}},
        {"hard read errors past three bytes", 3, {P(6, {1, 0, 0, 0})},
         {{"003", "006", Padded("Count of LBAs with hard read errors", 47), "*****Hex Data*****", "Yellow"}}},
        {"recovered counts are not marked", 2, {P(3, {0, 0, 0, 9}), P(5, {0, 0, 0xFF, 0xFF, 0xFF})},
         {{"002", "003", Padded("Total write errors recovered", 47), "9", ""},
          {"002", "005", Padded("Total bytes written", 47), "16777215", ""}}},
        {"verify counters", 5, {P(1, {0, 2}), P(5, {})},
         {{"005", "001", Padded("Count of LBAs with ECC detected verify errors", 47), "2", "Yellow"},
          {"005", "005", Padded("Total bytes verifyed", 47), "0", ""}}},
        {"buffer over-run and under-run by bit 0", 1, {P(0, {0, 4}), P(3, {0, 5})},
         {{"001", "000", Padded("Buffer under-run", 47), "4", ""}, {"001", "003", Padded("Buffer over-run", 47), "5", ""}}},
        {"informational exceptions", 47, {P(0, {0x5D, 0x10, 0x34, 0x44})},
         {{"047", "000", Padded("SMART Sense Code Byte", 47), "93", ""},
          {"047", "000", Padded("SMART Sense Qualifier", 47), "16", ""},
          {"047", "000", Padded("Most Recent Temperature Reading", 47), "52C", "Yellow"},
          {"047", "000", Padded("Vendor HDA Temperature Trip Point", 47), "68C", ""}}},
        {"informational exceptions without a trip point", 47, {P(0, {0, 0, 0x26})},
         {{"047", "000", Padded("SMART Sense Code Byte", 47), "0", ""},
          {"047", "000", Padded("SMART Sense Qualifier", 47), "0", ""},
          {"047", "000", Padded("Most Recent Temperature Reading", 47), "38C", ""}}},
        {"dates of manufacture", 14, {P(1, {'2', '0', '1', '9', '0', '7'}), P(3, {0, 0, 0xC3, 0x50})},
         {{"014", "001", Padded("Date of manufacture", 47), "2019 Year 07 Week", ""},
          {"014", "003", Padded("Specified cycle count over device lifetime", 47), "50000", ""}}},
        {"DS bit set: no special row, Unknown", 0x8D, {P(0, {0x00, 0x3D})}, {{"141", "000", "Unknown", "61", ""}}},
        {"low byte of the code only", 62, {P(0x0108, {0, 25})},
         {{"062", "008", Padded("Remaining minutes until next internal test", 47), "25", ""}}},
        {"page 55 of another maker", 55, {P(0, {0, 0, 0x03, 0xE8}), P(3, {0, 1})},
         {{"055", "000", Padded("Blocks sent to initiator", 47), "1000", ""},
          {"055", "003", "I/O commands with size smaller than segment size", "1", ""}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors also catches a surplus or absent row.
        EXPECT_EQ(Rows(c.page, c.parameters), c.want);
    }
}

// On a HITACHI drive parameter 0 of page 55 is one block of fields, most significant byte first:
// hours end at byte 3, bytes read at 11, bytes written at 19, the temperature is byte 20 and the
// event count ends at 23.
TEST(ScsiLogReport, HitachiPfaLog) {
    Bytes v(24, 0);
    v[3] = 0x10;
    v[11] = 0x20;
    // Byte 12 is the top byte of an eight-byte field, so 1 here means 2 to the power of 56, or
    // 72057594037927936. A count kept in 32 bits would lose it.
    v[12] = 0x01;  // bytes written beyond 32 bits
    v[20] = 47;
    // No events and some events, because the count is marked Yellow as soon as it is not zero.
    for (const uint8_t events : {0, 2}) {
        SCOPED_TRACE(int(events));
        v[23] = events;
        // The padding differs from row to row, and the last description has none, unlike the
        // common 47 of other pages.
        const std::vector<Row> want = {
            {"055", "000", Padded("Power On Hours", 40), "16", ""},
            {"055", "000", Padded("Total Bytes Read", 42), "32", ""},
            {"055", "000", Padded("Total Bytes Written", 45), "72057594037927936", ""},
            {"055", "000", Padded("Max Drive Temperature", 35), "47C", ""},
            {"055", "000", "Number of PFA Occurances", std::to_string(events), events ? "Yellow" : ""},
        };
        EXPECT_EQ(Rows(55, {P(0, v)}, "HITACHI"), want);
    }
    // The breakdown applies to parameter 0. Parameter 1 of the same page gives a single plain row.
    EXPECT_EQ(Rows(55, {P(1, {0, 9})}, "HITACHI"), (std::vector<Row>{{"055", "001", Padded("PFA Log", 29), "9", ""}}));
}

// Asks for descriptions directly, without building a report. The whole page byte is looked up: 48
// has a text, but 0x30 | 0x40 is 112 and gives "Unknown", just as unlisted parameters do.
TEST(ScsiLogReport, Descriptions) {
    struct Case {
        uint8_t page, parameter;
        std::string want;
    };
    // clang-format off
    const Case cases[] = {
        {6, 0, Padded("Seek hardware or other hardware errors", 47)}, {6, 1, "Unknown"},
        {7, 9, Padded("Last Error Events", 47)},
        {11, 0, Padded("Last Deferred Errors or Asynchronous Events", 47)},
        {14, 2, Padded("Accounting Date", 47)}, {14, 4, Padded("Accumulated start-stop cycles", 47)}, {14, 0, "Unknown"},
        {15, 3, Padded("Application client log page", 47)}, {16, 1, Padded("Self-test results page", 47)},
        {21, 0, Padded("Background medium scan operations", 47)}, {24, 1, Padded("Protocol specific port log", 47)},
        {48, 0, Padded("Performance counters", 47)}, {55, 1, Padded("Blocks received from initiator", 47)},
        {55, 2, Padded("Blocks read from cache and sent to initiator", 47)},
        {55, 4, Padded("I/O commands with size larger than segment size", 47)}, {55, 5, "Unknown"},
        {62, 0, Padded("Power on time", 47)}, {62, 1, "Unknown"}, {2, 7, "Unknown"}, {0x30 | 0x40, 0, "Unknown"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(LogParameterDescription(c.page, c.parameter, "DEFAULT"), c.want)
            << int(c.page) << "/" << int(c.parameter);
}

}  // namespace
}  // namespace kv::reports
