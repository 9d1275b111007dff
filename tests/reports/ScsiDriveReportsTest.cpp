// The SCSI reports read from simulated SAS drives: what is sent to the drive,
// the rows that come of its replies, and the errors of refused and malformed ones.
#include "ReportTestSupport.h"
#include "disk/ResultText.h"
#include "reports/DriveReports.h"
#include "reports/ScsiDriveReports.h"
#include "support/SimDiskSet.h"

namespace kv::reports {
namespace {

using Bytes = std::vector<uint8_t>;

// Lines that each simulated drive here starts from. The text ends with a newline so that Drive can
// append further settings directly behind it.
const std::string kSas = "bus = SCS\nkind = scsi\nsectors = 4096\ncontroller = PCI\\CC_010700\n";

// Builds one named section of the drive description. The extra lines come last and must each end
// in a newline, because sections are joined by plain concatenation. An extra line may repeat a
// shared key: the timeout case adds its own kind line after the shared one.
std::string Drive(const std::string& name, const std::string& extra) {
    return "[" + name + "]\npath = sim:" + name + "\n" + kSas + extra;
}

// Command blocks of one opcode that reached a drive.
std::vector<Bytes> Sent(const std::string& path, uint8_t opcode) {
    // The records keep the journal's order, which the tests rely on when they compare sent[0] and
    // sent[1].
    std::vector<Bytes> out;
    // The carrier is tested first, so bytes that came another way are not taken for a SCSI opcode.
    // An empty record throws in at(0) instead of being read past its end.
    for (const auto& r : test::Journal(path))
        if (r.carrier == "scsi" && r.bytes.at(0) == opcode) out.push_back(r.bytes);
    return out;
}

// Renders the report, parses it again and takes the rows under the root's first child. A row
// without one of the two attributes yields an empty string and so shows up as a mismatch, while a
// root without children throws.
std::vector<std::pair<std::string, std::string>> NameValues(const TReportElement& root) {
    std::vector<std::pair<std::string, std::string>> out;
    const test::ReadElement doc = test::ParseReport(root);
    for (const auto& e : doc.children.at(0).children) out.emplace_back(e.Get("Name"), e.Get("Value"));
    return out;
}

// The first drive has all the pages the report asks for, the second lacks page 3. The expected
// rows are compared as one list, so their order counts too.
TEST(ScsiDriveReports, IdentityFromModePages) {
    // The two sector sizes come from different settings: 520 is set here as the physical size,
    // while the logical size stays at 512 because no sector_size line is given. The second drive
    // sets 4096 and lists pages 1, 4 and 8.
    test::SimDiskSet set(Drive("sas", "cylinders = 74340\nheads = 4\nrpm = 15000\nphysical_sector_size = 520\n") +
                         Drive("nofmt", "mode_pages = 1,4,8\nsector_size = 4096\n"));
    const TDriveReport r = ReadIdentityReport(*set.Disk("sim:sas"));
    ASSERT_EQ(r.result, 0u) << r.message;
    EXPECT_EQ(r.kind, TReportKind::ScsiIdentity);
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Physical Tracks #", "74340"}, {"Physical Heads #", "4"}, {"RPM", "15000"},
        {"Physical Sector Size", "520 bytes"}, {"Logical Sector Size", "512 bytes"}, {"Cache Segments #", "20"},
        {"Cache Segment Size", "2048 bytes"}, {"Write Cache", "Enabled"}, {"Read Cache", "Enabled"},
        {"Read Look Ahead", "Enabled"}, {"Automatic Read Reallocation", "Enabled"},
        {"Automatic Write Reallocation", "Enabled"}, {"ECC correction", "Enabled"}, {"Read Retry Count", "24"},
        {"Write Retry Count", "5"}, {"Recovery Time Limit", "600 ms"},
    };
    // clang-format on
    EXPECT_EQ(NameValues(r.root), want);
    // MODE SENSE (6) of pages 4, 3, 8, 1, current values, block descriptors allowed.
    EXPECT_EQ(
        Sent("sim:sas", 0x1A),
        (std::vector<Bytes>{
            {0x1A, 0, 4, 0, 0xFF, 0}, {0x1A, 0, 3, 0, 0xFF, 0}, {0x1A, 0, 8, 0, 0xFF, 0}, {0x1A, 0, 1, 0, 0xFF, 0}}));

    // A drive without the format device page: its row is not reported, the rest is there.
    const TDriveReport n = ReadIdentityReport(*set.Disk("sim:nofmt"));
    ASSERT_EQ(n.result, 0u) << n.message;
    const auto rows = NameValues(n.root);
    // Stops the test on a wrong count, since the next lines index up to rows[4]. An equal count
    // also shows that the row of an absent page stays in its place with a substitute text.
    ASSERT_EQ(rows.size(), want.size());
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Physical Sector Size", "Not Reported"}));
    // The logical size is still known without page 3, so it must not be lost together with the
    // physical one.
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Logical Sector Size", "4096 bytes"}));
    // No rpm line is set for this drive, so 10000 is the simulator's own value, read from page 4,
    // which this drive does have.
    EXPECT_EQ(rows[2].second, "10000");
}

TEST(ScsiDriveReports, IdentityFailures) {
    test::SimDiskSet set(Drive("bad", "malformed_reply = mode-page-code\n"));
    const TDriveReport bad = ReadIdentityReport(*set.Disk("sim:bad"));
    EXPECT_NE(bad.result, 0u);
    // The second argument is the caller's text for the result code. The "x" does not appear in the
    // expected text: a malformed reply is described by the report's own message.
    EXPECT_EQ(DriveReportErrorText(bad, "x"),
              "ID Error : the drive's reply is malformed: mode page 4 was asked for, page 5 came");
    // Page 4 is the first one asked for, so a count of 1 means pages 3, 8 and 1 were not requested
    // after the failure.
    EXPECT_EQ(Sent("sim:bad", 0x1A).size(), 1u);  // the report ends at the first bad page
}

// Covers a drive with many log pages, for order and commands sent, and a HITACHI drive whose page
// 0x37 (55) is broken down into several rows.
TEST(ScsiDriveReports, LogPagesInTheOrderTheDriveListsThem) {
    test::SimDiskSet set(
        Drive("sas", "log_pages = all\ntemperature = 52\n") +
        Drive("hgst", "log_pages = 0,0x37\nvendor = HITACHI\nproduct = HUS156045VLS600\npfa_events = 3\n"));
    const TSmartDriveReport r = ReadSmartReport(*set.Disk("sim:sas"), "");
    ASSERT_EQ(r.result, 0u) << r.message;
    EXPECT_EQ(r.kind, TReportKind::ScsiLogPages);
    const test::ReadElement doc = test::ParseReport(r.root);
    ASSERT_EQ(doc.children.at(0).name, "SMART");
    std::vector<std::string> pages;
    // Collapses neighbouring rows of one page into one entry. A page whose rows were split up by
    // another page would be entered twice and fail the comparison, so this checks grouping as well
    // as order.
    for (const auto& row : doc.children[0].children)
        if (pages.empty() || pages.back() != row.Get("Page")) pages.push_back(row.Get("Page"));
    // Page 15 is empty: no rows.
    EXPECT_EQ(pages, (std::vector<std::string>{"001", "002", "003", "005", "006", "007", "011", "013", "014", "016",
                                               "021", "024", "047", "048", "055", "062"}));
    // Takes the temperature from the report tree itself, not from the parsed text, and must give
    // back the 52 set in the drive's description.
    EXPECT_EQ(ScsiLogTemperature(r.root), 52);
    // The supported list is read for its header, then whole; an empty page is read once.
    const auto sent = Sent("sim:sas", 0x4D);
    // Guards the two index accesses below.
    ASSERT_GE(sent.size(), 2u);
    // Byte 2 holds 0x40 plus page code 0, and bytes 7 and 8 hold the allocation length, here the 4
    // bytes of the header.
    EXPECT_EQ(sent[0], (Bytes{0x4D, 0, 0x40, 0, 0, 0, 0, 0, 4, 0}));
    // The second read asks for the header plus 18 page codes: page 0 itself, the 16 pages with
    // rows above and the empty page 15.
    EXPECT_EQ(sent[1], (Bytes{0x4D, 0, 0x40, 0, 0, 0, 0, 0, 4 + 18, 0}));
    size_t page15 = 0;
    // The mask drops the two top bits of byte 2, so 0x4F counts as page 0x0F. The comparison adds
    // 0 or 1.
    for (const auto& cdb : sent) page15 += (cdb[2] & 0x3F) == 0x0F;
    EXPECT_EQ(page15, 1u);
    // Two commands read the supported list, then header and whole page are read for 17 pages, less
    // the second read that empty page 15 does not need: 2 + 34 - 1 = 35.
    EXPECT_EQ(sent.size(), 2 + 2 * 17 - 1);

    const TSmartDriveReport h = ReadSmartReport(*set.Disk("sim:hgst"), "");
    ASSERT_EQ(h.result, 0u) << h.message;
    const auto rows = test::ParseReport(h.root).children.at(0).children;
    // All five rows come from page 55, as the supported list at page 0 adds none. The check also
    // guards rows[4], where the PFA count is the last row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].Get("Description"), "Number of PFA Occurances");
    EXPECT_EQ(rows[4].Get("Value"), "3");
    EXPECT_EQ(rows[4].Get("Image"), "Yellow");
}

// Each case runs one faulty drive and checks both the result code and the start of the error text.
// A refusal or a timeout keeps the code of the failed command, while a malformed reply gives 1.
TEST(ScsiDriveReports, LogPageFailures) {
    struct Case {
        const char* what;
        std::string drive;
        uint32_t result;
        const char* message;  // the start of the error text
    };
    const Case cases[] = {
        {"a listed page the drive refuses", "log_pages = 0,2,0x1A\n", 0x052400, "SMART Error : "},
        {"another page than asked for", "malformed_reply = log-page-code\n", 1,
         "SMART Error : the drive's reply is malformed: log page 2 was asked for, page 3 came"},
        {"a parameter past its page", "malformed_reply = log-parameter-cut\n", 1,
         "SMART Error : the drive's reply is malformed: parameter 6 of log page 3 runs past the end of the page"},
        {"a drive that times out", "kind = timeout\n", 0xFFFFFFFF, "SMART Error : "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case lets the drives share the name "d" while their settings differ.
        test::SimDiskSet set(Drive("d", c.drive));
        const DiskRef d = set.Disk("sim:d");
        const TDriveReport r = ReadScsiLogReport(*d);
        EXPECT_EQ(r.result, c.result);
        // The drive's own result text is passed along for the failures that did not come from
        // parsing. Its wording is not checked, which is why those cases name just the prefix.
        const std::string text = DriveReportErrorText(r, ResultText(*d, r.result));
        // rfind with start position 0 can match at the very beginning alone, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    }
}

// The expected physical addresses follow from 1000 sectors to a track and 8000 to a cylinder:
// block 8005 is cylinder 1, head 0, sector 5, and block 1000 is cylinder 0, head 1, sector 0. The
// range 1000-1002 includes both ends and gives three records.
TEST(ScsiDriveReports, DefectLists) {
    test::SimDiskSet set(Drive("sas", "glist = 8005, 16003\nplist = 1000-1002\n") + Drive("clean", ""));
    struct Case {
        const char* what;
        const char* path;
        bool physical, grown;
        // Byte 2 of the command: 0x10 asks for the primary list or 0x08 for the grown one, plus 5
        // for the physical format or 0 for the logical. Grown and physical is 0x08 + 5 = 0x0D.
        uint8_t requestByte;
        std::vector<std::vector<std::pair<std::string, std::string>>> records;
    };
    // clang-format off
    const Case cases[] = {
        {"grown list, physical", "sim:sas", true, true, 0x0D,
         {{{"Num", "0001"}, {"Cylinder", "1"}, {"Head", "0"}, {"Sector", "5"}},
          {{"Num", "0002"}, {"Cylinder", "2"}, {"Head", "0"}, {"Sector", "3"}}}},
        {"grown list, logical", "sim:sas", false, true, 0x08,
         {{{"Num", "0001"}, {"LBA", "8005"}}, {{"Num", "0002"}, {"LBA", "16003"}}}},
        {"primary list, physical", "sim:sas", true, false, 0x15,
         {{{"Num", "0001"}, {"Cylinder", "0"}, {"Head", "1"}, {"Sector", "0"}},
          {{"Num", "0002"}, {"Cylinder", "0"}, {"Head", "1"}, {"Sector", "1"}},
          {{"Num", "0003"}, {"Cylinder", "0"}, {"Head", "1"}, {"Sector", "2"}}}},
        {"empty list", "sim:clean", false, true, 0x08, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The set outlives the loop and three cases read the same drive, so the commands of
        // earlier cases must be subtracted.
        const size_t before = Sent(c.path, 0x37).size();
        const TDriveReport r = ReadDefectsReport(*set.Disk(c.path), c.physical, c.grown);
        ASSERT_EQ(r.result, 0u) << r.message;
        EXPECT_EQ(r.kind, c.physical ? TReportKind::DefectsPhysical : TReportKind::DefectsLogical);
        const auto sent = Sent(c.path, 0x37);
        ASSERT_EQ(sent.size(), before + 1);
        // The allocation length is the largest that 16 bits hold, 65535, so the list is fetched
        // with one command.
        EXPECT_EQ(sent.back(), (Bytes{0x37, 0, c.requestByte, 0, 0, 0, 0, 0xFF, 0xFF, 0}));
        const test::ReadElement doc = test::ParseReport(r.root);
        // Fixes the position as well as the value: "list" has to be the last attribute of the
        // root.
        EXPECT_EQ(doc.attributes.back(), (std::pair<std::string, std::string>{"list", c.grown ? "G-List" : "P-List"}));
        ASSERT_EQ(doc.children.size(), 1u);
        EXPECT_EQ(doc.children[0].name, "DEFECTS");
        // A list that fitted its reply carries no "reported" count; the long list in
        // DefectListEdges does.
        EXPECT_TRUE(doc.children[0].attributes.empty());
        std::vector<std::vector<std::pair<std::string, std::string>>> records;
        for (const auto& e : doc.children[0].children) records.push_back(e.attributes);
        // Whole attribute lists are compared, so an extra attribute or another order fails too.
        EXPECT_EQ(records, c.records);
    }
}

TEST(ScsiDriveReports, DefectListEdges) {
    // The long list has 17000 defects of 4 bytes each, 68000 bytes, more than a 16-bit length can
    // name.
    test::SimDiskSet set(Drive("long", "glist = 0-16999\n") +
                         Drive("cut", "glist = 7\nmalformed_reply = defect-cut\n") + Drive("sas", "plist = 5\n"));
    // Longer than the reply holds: the whole descriptors it carries, and the count the drive named.
    const TDriveReport l = ReadDefectsReport(*set.Disk("sim:long"), false, true);
    ASSERT_EQ(l.result, 0u) << l.message;
    const test::ReadElement doc = test::ParseReport(l.root);
    // The largest multiple of 4 the length field can hold is 65532, and 65532 / 4 = 16383. The
    // reply of 65535 bytes has 65531 left after its header, which is 16382 whole descriptors, one
    // fewer.
    EXPECT_EQ(doc.children.at(0).Get("reported"), "16383");
    ASSERT_EQ(doc.children[0].children.size(), 16382u);
    // Numbers are padded to four digits but not cut to them: 0999, 10000 and 16382 must all come
    // out whole.
    EXPECT_EQ(doc.children[0].children.back().Get("Num"), "16382");
    EXPECT_EQ(doc.children[0].children[9999].Get("Num"), "10000");
    EXPECT_EQ(doc.children[0].children[998].Get("Num"), "0999");

    const TDriveReport cut = ReadDefectsReport(*set.Disk("sim:cut"), false, true);
    EXPECT_NE(cut.result, 0u);
    EXPECT_EQ(DriveReportErrorText(cut, "x"),
              "Get Defects Error : the drive's reply is malformed: a defect list of 2 "
              "bytes ends inside a descriptor of 4");

    // The primary list in the logical format is refused before anything is sent.
    const TDriveReport p = ReadDefectsReport(*set.Disk("sim:sas"), false, false);
    EXPECT_NE(p.result, 0u);
    EXPECT_EQ(DriveReportErrorText(p, "x"), "Canot show P-list in Logical Format");
    // Other tests send this opcode to a drive of the same name, so the check also needs a journal
    // that does not carry over from their sets.
    EXPECT_TRUE(Sent("sim:sas", 0x37).empty());
}

}  // namespace
}  // namespace kv::reports
