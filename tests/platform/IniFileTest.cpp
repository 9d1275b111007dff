/*
 * Checks reading and writing of INI settings against real files in temporary folders. Constructing
 * an IniFile loads the path, reads fall back to the caller's default, and a write reaches the disk
 * before it returns. The tests therefore write through one object and read through a second one,
 * which sees only what was saved. Much of the effort goes into damaged input, where a rewrite must
 * not change the meaning of lines it was not asked to touch.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/TempDir.h"

namespace kv::platform {
namespace {

using test::ReadFile;
using test::TempDir;

TEST(IniFile, MissingFileReadsDefaultsAndFirstWriteCreatesFolderFileSectionAndKey) {
    TempDir dir;
    // The res folder does not exist in the fresh temporary directory, so the write below has to
    // create it first.
    const std::string path = dir / "res/main.ini";
    IniFile ini(path);
    EXPECT_FALSE(ini.loaded());
    EXPECT_EQ(ini.ReadString("MAIN", "CheckUpdate", "YES"), "YES");
    EXPECT_TRUE(ini.SectionNames().empty());

    ASSERT_TRUE(ini.WriteString("MAIN", "Version", "4.0.0.0"));
    // The first object is still alive here, so the value must already be on disk and not wait for
    // a destructor.
    IniFile reread(path);
    EXPECT_TRUE(reread.loaded());
    EXPECT_EQ(reread.ReadString("MAIN", "Version", "-1"), "4.0.0.0");
}

TEST(IniFile, NamesCompareWithoutCaseValuesKeepTheirs) {
    TempDir dir;
    // The value holds backslashes and a #, and must come back whole: # does not start a comment
    // inside a value.
    const std::string path = dir.Write("main.ini", "[main]\ncheckupdate=yes\n[Disk1]\nDeviceID=\\\\?\\usbstor#x\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "CheckUpdate", "YES"), "yes");  // value case kept
    EXPECT_EQ(ini.ReadString("DISK1", "deviceid", "NONE"), "\\\\?\\usbstor#x");
    EXPECT_EQ(ini.ReadString("MAIN", "Absent", "dflt"), "dflt");
}

TEST(IniFile, WritesReplaceInPlaceAndKeepOtherContentAndOrder) {
    TempDir dir;
    const std::string path = dir.Write("main.ini", "[B]\nType=SCS\n[MAIN]\nmLeft=5\n[A]\nDeviceID=x\n");
    {
        IniFile ini(path);
        // Both names differ in case from the file, yet must find the existing entry. The value
        // changes from 5 to 100 while the key keeps its spelling mLeft.
        ASSERT_TRUE(ini.WriteString("main", "MLEFT", "100"));
        ASSERT_TRUE(ini.WriteString("MAIN", "mTop", "7"));
        ASSERT_TRUE(ini.WriteString("New", "k", "v"));
    }
    IniFile ini(path);
    // New sections go to the end, and the existing ones keep their file order, which is not
    // alphabetical.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "MAIN", "A", "New"}));
    EXPECT_EQ(ini.ReadString("MAIN", "mLeft", "-1"), "100");
    EXPECT_EQ(ini.ReadString("MAIN", "mTop", "-1"), "7");
    EXPECT_EQ(ini.ReadString("B", "Type", ""), "SCS");
    EXPECT_EQ(ini.KeyNames("MAIN"), (std::vector<std::string>{"mLeft", "mTop"}));
    // One key, not two spellings of it.
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("MLEFT"), std::string::npos);
}

// A section header ends with its line, even when its "]" is missing; a folder is no file.
TEST(IniFile, MalformedHeadersAndFoldersDoNotSwallowSettings) {
    TempDir dir;
    // The header [MAIN has no closing bracket and ends at its line break, so mLeft stays a
    // setting. The lone \r after Type=USB also ends a line, and the blanks around [Disk1 are
    // dropped from its name.
    const std::string path =
        dir.Write("main.ini", "\xEF\xBB\xBF[MAIN\r\nmLeft=5\n[usb]\nType=USB\r  [Disk1 \nDeviceID=x\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"MAIN", "usb", "Disk1"}));
        EXPECT_EQ(ini.ReadString("MAIN", "mLeft", "-1"), "5");
        EXPECT_EQ(ini.ReadString("usb", "Type", ""), "USB");
        EXPECT_EQ(ini.ReadString("Disk1", "DeviceID", ""), "x");
        // Forces a rewrite of the malformed file, so the checks below show that the saved form
        // still parses the same way.
        ASSERT_TRUE(ini.WriteString("MAIN", "mTop", "7"));
    }
    IniFile reread(path);
    EXPECT_EQ(reread.ReadString("MAIN", "mLeft", "-1"), "5");
    EXPECT_EQ(reread.ReadString("usb", "Type", ""), "USB");

    IniFile folder(dir.path().string());
    EXPECT_FALSE(folder.loaded());
    EXPECT_TRUE(folder.SectionNames().empty());
}

using Values = std::vector<std::tuple<std::string, std::string, std::string>>;

// Lists each value as section, key and text in file order, so comparing two lists also detects
// moved entries.
Values AllValues(const IniFile& ini) {
    Values values;
    for (const std::string& section : ini.SectionNames())
        for (const std::string& key : ini.KeyNames(section))
            values.emplace_back(section, key, ini.ReadString(section, key, ""));
    return values;
}

// Writing one value leaves what every other line means as it was. A byte order
// mark counts only at the very start of the file: one opening a later line is
// part of that line, and stays so when a rewrite moves the line to the top.
TEST(IniFile, RewriteKeepsEveryOtherValue) {
    // No text contains mLeft, so the write in the loop always adds a key and never replaces one.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"byte order mark opening the file", "\xEF\xBB\xBF[MAIN]\nmTop=5\n[usb]\nType=USB\n"},
        {"mark opening a line before any header", "\xEF\xBB\xBF\xEF\xBB\xBF[MAIN=1\nmTop=5\n[usb]\nType=USB\n"},
        {"mark after an unclosed header", "[\n\xEF\xBB\xBF[MAIN=1\nmTop=5\n"},
        {"fuzzer input",
         "[\n\xEF\xBB\xBF[MAINckUepadt=YES\nAc#ept&[M\x1A\x41lerT\xBFsZcale?w4rXAxZuE\x86\n"
         "TemPAle \x97i\xEF\xBBt=:5\n\x97\x97\x97\x97i\xEF\xBB\xBFsZcale?w4rXACheAlerT\xBFsZcale?w4rXAxZuE\x86\n"
         "TemPAle rt=55\n\n[uN]\n(CheckUrT\xBFsZcale?w4rX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("main.ini", c.text);
        Values before;
        {
            IniFile ini(path);
            before = AllValues(ini);
            ASSERT_TRUE(ini.WriteString("MAIN", "mLeft", "120"));
        }
        // Without this, a parser that found nothing would pass the comparison of two empty lists.
        ASSERT_FALSE(before.empty());
        IniFile reread(path);
        EXPECT_EQ(reread.ReadString("MAIN", "mLeft", ""), "120");
        Values after = AllValues(reread);
        // Removes the one entry that the write added. What remains must equal the earlier list,
        // order included.
        std::erase(after, std::make_tuple(std::string("MAIN"), std::string("mLeft"), std::string("120")));
        EXPECT_EQ(after, before);
    }
}

TEST(IniFile, UnwritableLocationReportsFailure) {
    TempDir dir;
    // A regular file takes the place of the parent folder, so the folder cannot be created,
    // whatever rights the user running the test has.
    dir.Write("blocker", "a file where a folder should be");
    IniFile ini(dir / "blocker/main.ini");
    EXPECT_FALSE(ini.WriteString("MAIN", "Version", "1"));
}

}  // namespace
}  // namespace kv::platform
