// The ATA identity report: rows, their order and their values for words set
// one by one, and for a real drive's IDENTIFY sector.
#include "ReportTestSupport.h"
#include "reports/IdentityReport.h"

namespace kv::reports {
namespace {

using Rows = std::vector<std::tuple<std::string, std::string, std::string>>;  // element, Name, Value

// All bytes start at zero, so a case sets only the words it depends on and the others read as 0.
struct Words {
    test::Sector s{};
    // Stores the word low byte first, as an IDENTIFY sector does: Set(80, 0x01F0) puts 0xF0 at
    // byte 160 and 0x01 at byte 161. The word number is not checked and must lie inside the
    // sector. A chain on a temporary must be copied in the same expression, as the case table
    // does, because the temporary ends with it.
    Words& Set(int word, uint16_t v) {
        s[size_t(2 * word)] = uint8_t(v);
        s[size_t(2 * word + 1)] = uint8_t(v >> 8);
        return *this;
    }
};

// Builds the report and reads it back with ParseReport, then flattens the rows under ID to tuples
// in document order, so a test can compare order as well as content. The controller text is an
// input beside the sector.
Rows Build(const Words& w, const std::string& controller = "AHCI") {
    TReportHead h;
    h.model = "M";
    const test::ReadElement root = test::ParseReport(BuildIdentityReport(h, w.s.data(), controller));
    Rows rows;
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "ID");
    for (const auto& e : root.children[0].children) {
        // The tuple keeps only Name and Value, so without this count a row that gained a third
        // attribute would pass unnoticed.
        EXPECT_EQ(e.attributes.size(), 2u);
        rows.emplace_back(e.name, e.Get("Name"), e.Get("Value"));
    }
    return rows;
}

// The value of the row with this name, or "(absent)".
std::string Value(const Rows& rows, const std::string& name) {
    // Compares the name alone and stops at the first match: the row's element is ignored, and of
    // two rows with one name the later is not seen.
    for (const auto& [element, n, v] : rows)
        if (n == name) return v;
    return "(absent)";
}

// The whole list is compared, so an added, lost or moved row fails here, while SingleWords looks
// rows up by name. The controller text differs from Build's default to show that the row carries
// the argument. With word 106 zero both sector sizes fall back to 512 bytes.
TEST(IdentityReport, EmptySectorGivesTheAlwaysRowsInOrder) {
    const Rows rows = Build(Words{}, "Standard SATA AHCI Controller");
    const Rows want = {
        {"Main", "LBA Support", "No"},
        {"Main", "ATA Version", "0"},
        {"Main", "Logical Sector Size", "512 bytes"},
        {"Main", "Physical Sector Size", "512 bytes"},
        {"Main", "Cache size", "Not Reported"},
        {"Main", "ECC bytes", "Not Reported"},
        {"Main", "Nominal Form factor", "Not Reported"},
        {"Main", "RPM", "Not Reported"},
        {"DMA", "DMA Support", "No"},
        {"PIO", "PIO Support", "No"},
        {"Main", "Connected through", "Standard SATA AHCI Controller"},
        {"Feature", "SCT Command Transport", "Not Supported"},
        {"Feature", "Free-fall Control", "Not Supported"},
        {"Feature", "Sanitize Features", "Not Supported"},
        {"Feature", "CFast Specification", "Not Supported"},
        {"Feature", "Data Management", "Not Supported"},
        {"Feature", "SED Encryption", "Not Supported"},
    };
    EXPECT_EQ(rows, want);
}

// Each case checks only the rows it names. Two-word numbers hold the low word first: words 60 and
// 61 as 0xFFFF and 0x0FFF give 0x0FFFFFFF, which is 268435455, and words 100 and 101 as 0x6030 and
// 0x3A38 give 0x3A386030, which is 976773168. Word 80 as 0x00FE has bit 7 as its highest set bit
// and reads as 7.
TEST(IdentityReport, SingleWords) {
    // Word 106 counts only with bit 14 set and bit 15 clear. 0x6003 passes, and its low four bits,
    // 3, mean 2^3 = 8 logical sectors of 512 bytes, so 4096 bytes physical; in 0x2003 bit 14 is
    // clear, the same 3 is ignored and 512 remains. Word 83 as 0x0A08 also lacks bit 14, which
    // takes the SMART row away although word 82 is set.
    struct Case {
        const char* what;
        // DMA mode words hold the supported modes in the low byte and the selected one in the high
        // byte: word 63 as 0x0407 supports modes 0 to 2, and bit 10 selects mode 2, which then
        // reads Selected instead of Supported. The top four bits of word 222 choose the interface:
        // 0 is PATA, 1 is SATA, 14 is NVMe, and 2 gives no row; nor does a word that is 0 as a
        // whole.
        Words words;
        // One word can decide several rows. Word 75 holds the queue depth less one, so 0x001F
        // becomes 32. Word 21 counts 512-byte units, so 16384 becomes 8192 KB. Word 216 is the
        // high half of a sector count, so 1 means 65536 * 512 = 33554432 bytes. The high byte of
        // word 53, 0x14, is the sensitivity 20.
        std::vector<std::pair<std::string, std::string>> values;  // Name, Value ("(absent)" for no row)
    };
    // clang-format off
    const Case cases[] = {
        {"ATA8-ASC", Words{}.Set(80, 0x01F0), {{"ATA Version", "ATA8-ASC"}}},
        {"ATA8-ASC-4", Words{}.Set(80, 0x0800), {{"ATA Version", "ATA8-ASC-4"}}},
        {"all bits", Words{}.Set(80, 0xFFFF), {{"ATA Version", "ATA8-Unknown"}}},
        {"ATA-7", Words{}.Set(80, 0x00FE), {{"ATA Version", "7"}}},
        {"LBA", Words{}.Set(49, 0x0200).Set(60, 0xFFFF).Set(61, 0x0FFF).Set(100, 0x6030).Set(101, 0x3A38),
         {{"LBA Support", "Yes"}, {"LBA28", "268435455"}, {"LBA48", "976773168"}}},
        {"4K physical, 512 logical", Words{}.Set(106, 0x6003).Set(209, 0x4000),
         {{"Logical Sector Size", "512 bytes"}, {"Physical Sector Size", "4096 bytes"},
          {"First Logical Sector Offset", "0"}}},
        {"offset 1", Words{}.Set(106, 0x6003).Set(209, 0x4001), {{"First Logical Sector Offset", "1"}}},
        {"4K logical", Words{}.Set(106, 0x5000).Set(117, 0x0800),
         {{"Logical Sector Size", "4096 bytes"}, {"Physical Sector Size", "512 bytes"},
          {"First Logical Sector Offset", "(absent)"}}},
        {"word 106 not valid", Words{}.Set(106, 0x2003), {{"Physical Sector Size", "512 bytes"},
                                                        {"First Logical Sector Offset", "(absent)"}}},
        {"cache and ECC", Words{}.Set(21, 16384).Set(22, 4), {{"Cache size", "8192 KB"}, {"ECC bytes", "4"}}},
        {"3.5 inch", Words{}.Set(168, 2), {{"Nominal Form factor", "3.5\""}}},
        {"under 1.8 inch", Words{}.Set(168, 5), {{"Nominal Form factor", "<1.8\""}}},
        {"form factor 6", Words{}.Set(168, 6), {{"Nominal Form factor", "Not Reported"}}},
        {"SSD", Words{}.Set(217, 1), {{"RPM", "Solid State Media"}}},
        {"7200", Words{}.Set(217, 7200), {{"RPM", "7200"}}},
        {"1024", Words{}.Set(217, 1024), {{"RPM", "Not Reported"}}},
        {"multiword DMA", Words{}.Set(49, 0x0100).Set(63, 0x0407),
         {{"DMA Support", "Yes"}, {"Multiword DMA 0", "Supported"}, {"Multiword DMA 1", "Supported"},
          {"Multiword DMA 2", "Selected"}}},
        {"multiword DMA mode 0 only", Words{}.Set(49, 0x0100).Set(63, 0x0001),
         {{"Multiword DMA 0", "Supported"}, {"Multiword DMA 1", "Not Supported"},
          {"Multiword DMA 2", "Not Supported"}}},
        {"UDMA", Words{}.Set(49, 0x0100).Set(88, 0x207F),
         {{"UDMA 0", "Supported"}, {"UDMA 5", "Selected"}, {"UDMA 6", "Supported"}}},
        {"PIO", Words{}.Set(53, 0x0002).Set(64, 0x0002),
         {{"PIO Support", "Yes"}, {"PIO 2", "Supported"}, {"PIO 3", "Not Supported"}, {"PIO 4", "Supported"}}},
        {"SATA", Words{}.Set(222, 0x101F).Set(76, 0x0006),
         {{"Interface", "SATA"}, {"SATA Gen1 1.5 Gb/s", "Supported"}, {"SATA Gen2 3.0 Gb/s", "Supported"},
          {"SATA Gen3 6.0 Gb/s", "Not Supported"}, {"SATA Rev 2.6", "Supported"}, {"SATA Rev 3.0", "Not Supported"}}},
        {"SATA with word 76 all ones", Words{}.Set(222, 0x101F).Set(76, 0xFFFF),
         {{"Interface", "SATA"}, {"SATA Gen1 1.5 Gb/s", "(absent)"}, {"ATA8-AST", "(absent)"}}},
        {"PATA", Words{}.Set(222, 0x0001).Set(76, 0x0006),
         {{"Interface", "PATA"}, {"SATA Gen1 1.5 Gb/s", "(absent)"}}},
        {"no transport word", Words{}.Set(222, 0).Set(76, 0x0006), {{"Interface", "(absent)"}}},
        {"unknown transport", Words{}.Set(222, 0x2001), {{"Interface", "(absent)"}}},
        {"NVMe", Words{}.Set(222, 0xE001), {{"Interface", "NVMe"}}},
        {"NCQ", Words{}.Set(222, 0x1001).Set(76, 0x1906).Set(75, 0x001F),
         {{"Commands queue", "Supported"}, {"Queue depth", "32"}, {"NCQ", "Supported"},
          {"NCQ Priority Information", "Supported"}, {"Unload while NCQ", "Supported"}, {"TCQ", "Not Supported"}}},
        {"TCQ only", Words{}.Set(222, 0x1001).Set(83, 0x4002),
         {{"Commands queue", "Supported"}, {"NCQ", "Not Supported"}, {"NCQ Priority Information", "(absent)"},
          {"TCQ", "Supported"}}},
        {"settings preservation", Words{}.Set(222, 0x1001).Set(78, 0x0040).Set(79, 0x0040),
         {{"Software Settings Preservation", "Enabled"}}},
        {"command sets", Words{}.Set(82, 0x046B).Set(83, 0x4A08).Set(85, 0x0021).Set(86, 0x0200),
         {{"Host Protected Area (HPA)", "Supported"}, {"Automatic Acoustic Management (AAM)", "Enabled"},
          {"Advanced Power Management (APM)", "Supported"}, {"Power Management", "Supported"},
          {"Read look-ahead", "Supported"}, {"Write cache", "Enabled"}, {"Password Protection", "Supported"},
          {"SMART", "Enabled"}, {"Device Configuration Overlay (DCO)", "Supported"}}},
        {"word 83 not valid", Words{}.Set(82, 0x046B).Set(83, 0x0A08), {{"SMART", "(absent)"}}},
        {"streaming", Words{}.Set(84, 0x4010).Set(95, 8).Set(96, 100).Set(97, 30).Set(104, 50).Set(98, 0).Set(99, 2),
         {{"Streaming feature", "Supported"}, {"Stream Minimum Request Size", "8"},
          {"Streaming Transfer Time DMA", "50 mks"}, {"Streaming Transfer Time PIO", "25 mks"},
          {"Streaming Access Latency", "0.05859375 mks"}}},
        {"streaming with granularity 0", Words{}.Set(84, 0x4010),
         {{"Streaming Transfer Time DMA", "Unknown"}, {"Streaming Transfer Time PIO", "Unknown"},
          {"Streaming Access Latency", "Unknown"}}},
        {"SCT", Words{}.Set(206, 0x0039),
         {{"SCT Command Transport", "Supported"}, {"SCT Long Sector Access", "Not Supported"},
          {"SCT Error Recovery Control", "Supported"}, {"SCT Data Tables", "Supported"}}},
        {"NV cache", Words{}.Set(214, 0x0012).Set(215, 0x0000).Set(216, 0x0001).Set(219, 0x0305),
         {{"NV cache", "Enabled"}, {"NV cache power management", "Enabled"}, {"NV cache size", "33554432 bytes"},
          {"Estimated Time to Spin-up", "5 s"}}},
        {"NV cache size overflows 32 bits", Words{}.Set(214, 0x0010).Set(216, 0x0100),
         {{"NV cache size", "0 bytes"}}},
        {"free fall", Words{}.Set(119, 0x4060).Set(120, 0x4020).Set(53, 0x1400),
         {{"Extended Status Reporting", "Disabled"}, {"Free-fall Control", "Enabled"},
          {"Free-fall Control Sensitivity", "20"}}},
        {"free fall, vendor sensitivity", Words{}.Set(119, 0x4020), {{"Extended Status Reporting", "Not Supported"},
                                                                     {"Free-fall Control Sensitivity",
                                                                      "Vendor Recommended"}}},
        {"trusted", Words{}.Set(48, 0x4001), {{"Trusted command set", "Supported"}}},
        {"encryption", Words{}.Set(243, 0x6000), {{"Encryption", "Supported"}, {"LBA remapping", "Enabled"}}},
        {"sanitize", Words{}.Set(59, 0xB000),
         {{"Sanitize Features", "Supported"}, {"Block Erase Extended", "Supported"},
          {"Overwrite Extended", "Not Supported"}, {"Crypto Scramble Extended", "Supported"}}},
        {"trim", Words{}.Set(169, 1).Set(69, 0x4030),
         {{"Trim Feature", "Supported"}, {"Read After Trim behavior", "Determinate"},
          {"Read After Trim Data Type", "Zeros"}, {"SED Encryption", "Supported"}}},
        {"trim, indeterminate", Words{}.Set(169, 1),
         {{"Read After Trim behavior", "Indeterminate"}, {"Read After Trim Data Type", "(absent)"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Rows rows = Build(c.words);
        for (const auto& [name, value] : c.values) EXPECT_EQ(Value(rows, name), value) << c.what << ": " << name;
    }
}

// Word 49 stays zero, so its DMA bit, 0x0100, is clear. Words 63 and 88 still list modes, yet none
// of them may produce a row. Word 217 is set to 7200 so that the row before the DMA row can be
// compared exactly.
TEST(IdentityReport, NoDmaGivesOneDmaRowAfterRpm) {
    const Rows rows = Build(Words{}.Set(217, 7200).Set(63, 0x0407).Set(88, 0x003F));
    size_t dmaRows = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (std::get<0>(rows[i]) != "DMA") continue;
        ++dmaRows;
        // The index is unsigned: at 0 the i - 1 below would wrap to a huge value, so the test has
        // to stop here.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(rows[i - 1], (std::tuple<std::string, std::string, std::string>{"Main", "RPM", "7200"}));
        EXPECT_EQ(rows[i], (std::tuple<std::string, std::string, std::string>{"DMA", "DMA Support", "No"}));
    }
    // Without this count the loop would also pass on a report that has no DMA row.
    EXPECT_EQ(dmaRows, 1u);
}

// Checks words in the combination a drive really reports. Connected through is AHCI because Build
// supplies it, not because the capture says so.
TEST(IdentityReport, RealDrive) {
    auto c = test::ReadCapture("WDC_WD5000AAKS--00TMA0-12.01C01");
    Words w;
    w.s = c["IDFY"];
    // 0x2F00 in W49 contains both 0x0200 and 0x0100, hence LBA and DMA are Yes. 0x207F in W88 has
    // bit 13 set, which selects UDMA 5. Bit 9 is set in W83 and in W86, so AAM is supported and
    // also enabled.
    const Rows rows = Build(w);
    // What this drive's words declare, decoded by hand: W49 0x2F00, W88 0x207F,
    // W80 0x00FE, W83 0x7F61, W86 0xBE41, W206 0x303F, W119 0x4010, W222 0.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> want = {
        {"LBA Support", "Yes"}, {"LBA28", "268435455"}, {"LBA48", "976773168"}, {"ATA Version", "7"},
        {"RPM", "Not Reported"}, {"DMA Support", "Yes"}, {"UDMA 5", "Selected"}, {"UDMA 6", "Supported"},
        {"PIO Support", "Yes"}, {"PIO 4", "Supported"}, {"Interface", "(absent)"}, {"Commands queue", "(absent)"},
        {"Automatic Acoustic Management (AAM)", "Enabled"}, {"SMART", "Enabled"}, {"SCT Data Tables", "Supported"},
        {"Extended Status Reporting", "Not Supported"}, {"Free-fall Control", "Not Supported"},
        {"Connected through", "AHCI"},
    };
    // clang-format on
    for (const auto& [name, value] : want) EXPECT_EQ(Value(rows, name), value) << name;
}

}  // namespace
}  // namespace kv::reports
