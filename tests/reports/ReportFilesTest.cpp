// The report head, the document text, the report file conventions, the folder
// reports go to, and the names a saved report is offered under.
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ReportTestSupport.h"
#include "reports/FlashChips.h"
#include "reports/ReportFolder.h"
#include "reports/ReportHead.h"
#include "reports/TestReport.h"
#include "reports/XsltRender.h"
#include "support/TempDir.h"

namespace kv::reports {
namespace {

// Binary mode keeps CR LF as written, which the line-end checks below depend on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The size in brackets is in units of 10^9 bytes and is cut, not rounded: 2^55 sectors of 512
// bytes are 2^64 = 18446744073709551616 bytes, shown as 18446744073 GB. The same product in 64
// bits would wrap to 0, so the calculation has to be wider than the count. Zero, negative counts
// and sizes below one gigabyte show the count alone.
TEST(ReportHead, CapacityText) {
    struct Case {
        int64_t sectors, sectorSize;
        const char* text;
    };
    const Case cases[] = {
        {976773168, 512, "976773168 (500 GB)"},
        {1953125, 512, "1953125 (1 GB)"},  // 1,000,000,000 bytes exactly
        {1953124, 512, "1953124"},         // just below one gigabyte: the bare count
        {1953125 * 2, 512, "3906250 (2 GB)"},
        {244190646, 4096, "244190646 (1000 GB)"},
        {0, 512, "0"},
        {-1, 512, "-1"},
        // Figures whose byte count does not fit in 64 bits (an NVMe namespace size is the drive's word).
        {INT64_MAX, 512, "9223372036854775807 (4722366482869 GB)"},
        {INT64_MAX, 65536, "9223372036854775807 (604462909807314 GB)"},
        {int64_t(1) << 55, 512, "36028797018963968 (18446744073 GB)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CapacityText(c.sectors, c.sectorSize), c.text) << c.sectors;
}

// Attributes are compared as an ordered list, so a changed order fails just as a changed value
// does.
TEST(ReportHead, RootAttributesInOrder) {
    TReportHead h;
    h.model = "WDC WD5000AAKS-00TMA0";
    h.firmware = "12.01C01";
    h.serial = "WD-WCAPW1234567";
    h.LBA = "976773168 (500 GB)";
    h.isSSD = true;
    h.time = "12/14/2026 18:00:00";
    const test::ReadElement root = test::ParseReport(MakeReportRoot(h, TReportKind::AtaSmart));
    EXPECT_EQ(root.name, "KelvoraReport");
    EXPECT_EQ(root.attributes, (std::vector<std::pair<std::string, std::string>>{{"app", "KELVORA v4.0"},
                                                                                 {"model", h.model},
                                                                                 {"firmware", h.firmware},
                                                                                 {"serial", h.serial},
                                                                                 {"LBA", h.LBA},
                                                                                 {"isSSD", "1"},
                                                                                 {"time", h.time}}));
    // Stops the test before children[0] is read from an empty list.
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "SMART");
    // The surface-test head has no isSSD.
    h.hasSsdFlag = false;
    // Seven attributes become six: an absent attribute and an empty one both read as an empty
    // string, so the count is what proves that isSSD is gone.
    const test::ReadElement test = test::ParseReport(MakeReportRoot(h, TReportKind::SurfaceTest));
    EXPECT_FALSE(test.Get("isSSD").size());
    EXPECT_EQ(test.attributes.size(), 6u);
    EXPECT_EQ(test.children[0].name, "REPORT");
    struct Body {
        TReportKind kind;
        const char* element;
    };
    // Different kinds share an element name: both identity reports use ID, and SCSI log pages use
    // SMART like the ATA report. A reader therefore cannot tell the kinds apart by this element
    // alone.
    for (const Body b : {Body{TReportKind::AtaIdentity, "ID"}, Body{TReportKind::ScsiIdentity, "ID"},
                         Body{TReportKind::ScsiLogPages, "SMART"}, Body{TReportKind::DefectsLogical, "DEFECTS"}})
        EXPECT_EQ(test::ParseReport(MakeReportRoot(h, b.kind)).children[0].name, b.element);
}

TEST(ReportHead, TimeTextIsAscii) {
    // Whatever the locale, only codes 32 to 126 appear.
    for (const char* locale : {"C", "C.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
        // A locale that is not installed makes setlocale return null and is skipped; C exists
        // everywhere, so at least one round runs.
        if (!std::setlocale(LC_TIME, locale)) continue;
        const std::string t = ReportTimeText();
        EXPECT_FALSE(t.empty()) << locale;
        // Read as unsigned char, the bytes of a multi-byte character are 128 or more and fail the
        // upper limit.
        for (unsigned char c : t) EXPECT_TRUE(c >= 32 && c <= 126) << locale << ": " << t;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_TIME, "C");
}

// Each byte that cannot stand in the document becomes one U+FFFD, so a broken sequence gives as
// many marks as it has bytes: the cut-off E2 82 gives two, and ED A0 80, an encoded surrogate,
// gives three. Tab and line feed are kept, while carriage return is replaced like the other
// control characters.
TEST(ReportDocument, OutsideTextIsEscapedAndCleaned) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    // The split literals are needed: a hex escape takes in all hex digits that follow, so an e
    // directly after \x9F would become part of it. The null byte is appended on its own because a
    // string built from a literal ends at the first null.
    const struct {
        std::string in, readBack;
    } cases[] = {
        {"ST1000DM003-1CH162", "ST1000DM003-1CH162"},
        {"a&b<c>\"d'e", "a&b<c>\"d'e"},
        {"tab\there\nline", "tab\there\nline"},
        {std::string("WD\x01\x1f") + '\0' + "X\r", "WD" + R + R + R + "X" + R},
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"Gr\xF6\xDF"
         "e",
         "Gr" + R + R + "e"},
        {"ab\xE2\x82", "ab" + R + R},
        {"\xED\xA0\x80", R + R + R},
    };
    for (const auto& c : cases) {
        TReportElement e{"Property", {}, {}};
        e.Set("Value", c.in);
        EXPECT_EQ(test::ParseReport(e).Get("Value"), c.readBack) << c.in;
    }
}

TEST(ReportDocument, SetKeepsThePlaceOfAnAttribute) {
    TReportElement e{"Property", {}, {}};
    e.Set("Num", "005");
    e.Set("Image", "Yellow");
    e.Set("Raw", "x");
    // Replaces the value where it stands, between Num and Raw. Adding a second Image instead would
    // break the document, as XML forbids two attributes of one name in an element.
    e.Set("Image", "Red");
    EXPECT_EQ(ReportDocumentText(e), "<Property Num=\"005\" Image=\"Red\" Raw=\"x\"/>");
}

TEST(ReportFile, StylesheetLineDocumentAndCrLf) {
    test::TempDir dir;
    TReportHead h;
    h.model = "M";
    h.time = "t";
    TReportElement root = MakeReportRoot(h, TReportKind::AtaIdentity);
    root.children[0].Add("Main").Set("Name", "LBA Support");
    std::string error;
    ASSERT_TRUE(WriteReportFile(dir / "IDEID.xml", ReportFileText("IDEID.xslt", root), error)) << error;
    const std::string text = ReadFile(dir / "IDEID.xml");
    // rfind with position 0 can match only at the very start, so the stylesheet line must be the
    // first thing in the file and the root must follow it directly.
    EXPECT_EQ(text.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"IDEID.xslt\"?>\r\n<KelvoraReport app=", 0), 0u)
        << text;
    EXPECT_EQ(text.find("<?xml version"), std::string::npos);
    // Every line ends CR LF.
    size_t lines = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines)
        EXPECT_EQ(text[at - 1], '\r') << at;
    EXPECT_EQ(lines, 6u);  // instruction, root, ID, Main, and the two closing tags
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Nothing half-written is left beside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "IDEID.xml.tmp"));
}

// Three ways to produce a test report must agree byte for byte: built whole in memory, written
// from a source of lines, and streamed line by line. A change to the layout therefore has to be
// made in all of them. The second log brings an empty line, markup characters and control
// characters, so escaping is compared too.
TEST(ReportFile, TestReportWrittenLineByLineEqualsTheDocumentBuiltAtOnce) {
    test::TempDir dir;
    TReportHead h;
    h.hasSsdFlag = false;
    h.model = "M<&>\"";
    h.LBA = "2000";
    h.time = "t";
    // The second picture is left empty, so the writers must also agree on how a missing picture is
    // treated.
    const TTestReportPictures pictures{"chart.png", "", "overview.png"};
    const std::vector<std::vector<std::string>> logs = {
        {"Surface test started"},
        {"Surface test started", "", "Bad block found, start LBA : 7 <&>", "line\twith\ncontrols\x01"}};
    for (const auto& lines : logs) {
        const std::string expected =
            ReportFileText(KindInfo(TReportKind::SurfaceTest).stylesheet, BuildTestReport(h, lines, pictures));
        std::string error;
        // A source hands its lines one at a time to the function it is given and returns true when
        // it could deliver all of them. This one refers to the loop's lines and must not outlive
        // the round.
        const TLogLines source = [&](const std::function<void(const std::string&)>& each) {
            for (const auto& line : lines) each(line);
            return true;
        };
        ASSERT_TRUE(WriteTestReportFile(dir / "whole.xml", h, source, pictures, error)) << error;
        EXPECT_EQ(ReadFile(dir / "whole.xml"), expected) << lines.size();
        // The order is Open, AddLine for each line, then Close; the file is compared only after
        // Close has reported success. The line count can still be read afterwards.
        TTestReportStream stream;
        ASSERT_TRUE(stream.Open(dir / "streamed.xml", h, pictures));
        for (const auto& line : lines) stream.AddLine(line);
        ASSERT_TRUE(stream.Close());
        EXPECT_EQ(stream.Lines(), lines.size());
        EXPECT_EQ(ReadFile(dir / "streamed.xml"), expected) << lines.size();
    }
    // The parent folder is not created, so Open fails at once and not at the first line.
    TTestReportStream unwritable;
    EXPECT_FALSE(unwritable.Open(dir / "missing/streamed.xml", h));
}

TEST(ReportFile, TestReportWhoseLinesCannotAllBeHadLeavesTheLastReport) {
    test::TempDir dir;
    TReportHead h;
    h.hasSsdFlag = false;
    std::string error;
    // Makes a source that delivers one line and then reports whether that was all. The flag is
    // captured by value because the parameter is gone by the time the source runs.
    const auto lines = [](bool whole) {
        return [whole](const std::function<void(const std::string&)>& each) {
            each("Open Disk");
            return whole;
        };
    };
    // A complete report is written first, so that there is an earlier file the failing run could
    // damage.
    ASSERT_TRUE(WriteTestReportFile(dir / "TEST.xml", h, lines(true), {}, error)) << error;
    const std::string good = ReadFile(dir / "TEST.xml");
    // Returning false after a line was already delivered must fail the whole write: the old file
    // stays as it was byte for byte, and the temporary file is removed.
    EXPECT_FALSE(WriteTestReportFile(dir / "TEST.xml", h, lines(false), {}, error));
    EXPECT_NE(error.find("TEST.xml: the test's log could not be read back whole"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir / "TEST.xml"), good);
    EXPECT_FALSE(std::filesystem::exists(dir / "TEST.xml.tmp"));
}

TEST(ReportFile, UnwritablePlaceIsReported) {
    test::TempDir dir;
    std::string error;
    // The missing folder is not created, and the message has to name the path so that a user can
    // see which place failed.
    EXPECT_FALSE(WriteReportFile(dir / "missing/IDEID.xml", "x", error));
    EXPECT_NE(error.find("missing/IDEID.xml"), std::string::npos);
}

TEST(ReportFolder, ResWhileWritableElseTheUserDataFolder) {
    test::TempDir program, home;
    std::filesystem::create_directories(program.path() / "res");
    std::ofstream(program.path() / "res" / "SMART.xslt") << "<xsl:stylesheet/>";
    // Points the per-user data folder at a temporary directory, so the test does not touch the
    // real one. The variable holds for the whole process and is removed at the end.
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // The folder has to end in a slash, because the expected paths are formed by appending to it
    // directly.
    const std::string programDir = program.path().string() + "/";
    EXPECT_EQ(ChooseReportFolder(programDir), programDir + "res/");

    TReportHead h;
    h.model = "M";
    const TReportElement root = MakeReportRoot(h, TReportKind::AtaSmart);
    TWrittenReport w = WriteReport(programDir, TReportKind::AtaSmart, root);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.path, programDir + "res/SMART.xml");

    // A res folder no file can be made in: here a file stands where the folder
    // would be, which stops root as well as anyone else.
    test::TempDir installed;
    std::ofstream(installed.path() / "res") << "not a folder";
    const std::string installedDir = installed.path().string() + "/";
    EXPECT_EQ(ChooseReportFolder(installedDir), home.path().string() + "/kelvora/");
    // Its stylesheet must come from somewhere: without one the report is refused.
    w = WriteReport(installedDir, TReportKind::AtaSmart, root);
    // The report folder itself can be used here, but res is a plain file and offers no stylesheet
    // to copy beside the report.
    EXPECT_FALSE(w.ok);

    // With an installed stylesheet but a read-only res (not as root: root writes anyway).
    if (geteuid() != 0) {
        // Without write permission on res no file can be created there, while its stylesheet can
        // still be read and copied.
        chmod((program.path() / "res").c_str(), 0555);
        EXPECT_EQ(ChooseReportFolder(programDir), home.path().string() + "/kelvora/");
        w = WriteReport(programDir, TReportKind::AtaSmart, root);
        ASSERT_TRUE(w.ok) << w.error;
        EXPECT_EQ(w.path, home.path().string() + "/kelvora/SMART.xml");
        // The report refers to its stylesheet by bare file name, so a copy must lie in the same
        // folder.
        EXPECT_TRUE(std::filesystem::exists(home.path() / "kelvora" / "SMART.xslt"));
        // Deleting files from a folder needs write permission on it, so the permission is restored
        // before the temporary directory goes away.
        chmod((program.path() / "res").c_str(), 0755);
    }
    unsetenv("XDG_DATA_HOME");
}

TEST(ReportFolder, StylesheetCopiedBesideAReportElsewhereStillRenders) {
    test::TempDir elsewhere;
    const std::string programDir = std::string(KELVORA_BINARY_DIR) + "/tests/";
    std::string error;
    // The stylesheet is placed before rendering, since the report's first line names it relative
    // to the report. The rendered page then has to contain the row's text.
    ASSERT_TRUE(PlaceInstalledFile(programDir, elsewhere.path().string() + "/", "IDEID.xslt", error)) << error;
    TReportHead h;
    h.model = "M";
    TReportElement root = MakeReportRoot(h, TReportKind::AtaIdentity);
    root.children[0].Add("Main").Set("Name", "LBA Support");
    root.children[0].children[0].Set("Value", "Yes");
    ASSERT_TRUE(WriteReportFile(elsewhere / "IDEID.xml", ReportFileText("IDEID.xslt", root), error));
    const TRenderResult r = RenderReportFile(elsewhere / "IDEID.xml");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.html.find("LBA Support"), std::string::npos);
}

// The name is model, serial and a suffix taken from the caption; an empty serial drops out
// together with its dash. A caption that matches none of the known texts gets SMART, as the
// lower-case identity info shows. The captions keep the spelling atributes, so it must not be
// corrected here alone.
TEST(SaveName, ByCaption) {
    struct Case {
        const char* model;
        const char* serial;
        const char* caption;
        const char* name;
    };
    const Case cases[] = {
        {"ST320410A", "5DH0ABCD", "S.M.A.R.T. atributes for ST320410A", "ST320410A-5DH0ABCD-SMART.mht"},
        {"ST320410A", "", "S.M.A.R.T. atributes for ST320410A", "ST320410A-SMART.mht"},
        {"ST320410A", "5DH0ABCD", "Identity Info for ST320410A", "ST320410A-5DH0ABCD-ID.mht"},
        {"ST320410A", "5DH0ABCD", "SCSI Log Pages for ST320410A", "ST320410A-5DH0ABCD-SMART.mht"},
        {"ST320410A", "5DH0ABCD", "Drive test result for ST320410A", "ST320410A-5DH0ABCD-TEST.mht"},
        {"ST320410A", "5DH0ABCD", "SCSI Defects for ST320410A", "ST320410A-5DH0ABCD-DEFECTS.mht"},
        // Case-sensitive, first match wins: a model named "Defects" on an identity report.
        {"Defects", "1", "Identity Info for Defects", "Defects-1-ID.mht"},
        {"x", "1", "identity info for x", "x-1-SMART.mht"},
    };
    for (const auto& c : cases) EXPECT_EQ(SuggestedSaveName(c.model, c.serial, c.caption), c.name) << c.caption;
}

TEST(FlashChips, LookupByExactIdentifier) {
    test::TempDir dir;
    const std::string table = dir.Write("flash.ini",
                                        "[ECD514B674]\nVendor=Samsung\nType=MLC\nChips=4\n"
                                        "[2CD7943E84]\nVendor=Micron\n");
    const TFlashRec samsung = LookupFlashChip(table, "ECD514B674");
    EXPECT_EQ(samsung.fID, "ECD514B674");
    EXPECT_EQ(samsung.fVendor, "Samsung");
    EXPECT_EQ(samsung.fType, "MLC");
    EXPECT_EQ(samsung.fChips, "4");
    // A section that exists but lacks keys gives Unknown for them, while an identifier that is not
    // found gives empty fields; callers can tell the two apart.
    const TFlashRec partial = LookupFlashChip(table, "2CD7943E84");
    EXPECT_EQ(partial.fType, "Unknown");  // missing keys
    EXPECT_EQ(partial.fChips, "Unknown");
    // Letter case counts, as does every digit; no match leaves the record empty.
    for (const char* id : {"ecd514b674", "ECD514B675", "", "0000000000"}) {
        // Joining the four fields checks in one comparison that all are empty.
        const TFlashRec none = LookupFlashChip(table, id);
        EXPECT_EQ(none.fID + none.fVendor + none.fType + none.fChips, "") << id;
    }
    EXPECT_EQ(LookupFlashChip(dir / "absent.ini", "ECD514B674").fID, "");
}

TEST(FlashChips, InstalledTableIsWellFormed) {
    // Every section of the installed table is a ten-digit upper-case identifier with all three keys.
    const std::string path = std::string(KELVORA_BINARY_DIR) + "/tests/res/flash.ini";
    const std::string text = ReadFile(path);
    // ReadFile gives an empty string for a missing file, so this catches a table that was not
    // installed.
    ASSERT_FALSE(text.empty());
    size_t sections = 0;
    // Finds a section by a bracket that follows a line feed, so brackets inside a line are not
    // taken for one.
    for (size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) {
        // Skips the line feed and the bracket: with at = 100 and the closing bracket at 112, the
        // length is 112 - 100 - 2 = 10.
        const std::string id = text.substr(at + 2, text.find(']', at) - at - 2);
        ASSERT_EQ(id.size(), 10u) << id;
        for (char c : id) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'F')) << id;
        const TFlashRec rec = LookupFlashChip(path, id);
        EXPECT_EQ(rec.fID, id);
        EXPECT_NE(rec.fVendor, "Unknown") << id;
        EXPECT_NE(rec.fType, "Unknown") << id;
        EXPECT_NE(rec.fChips, "Unknown") << id;
        ++sections;
    }
    // Without this the test would pass on a file in which the loop found no section.
    EXPECT_GT(sections, 0u);
}

}  // namespace
}  // namespace kv::reports
