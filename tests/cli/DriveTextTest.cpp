// Drives and bridges that put binary bytes and terminal controls into their
// identity: every front end gets clean text, and one such disk never breaks
// the listing of the others.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

bool HasControlBytes(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

void ExpectCleanStrings(const nlohmann::json& j) {
    if (j.is_string()) {
        EXPECT_FALSE(HasControlBytes(j.get<std::string>())) << j.dump();
    } else if (j.is_structured()) {
        for (const auto& v : j) ExpectCleanStrings(v);
    }
}

class DriveText : public SimDrivesTest {
protected:
    DriveText() {
        // A USB bridge with escape sequences and binary bytes in its INQUIRY
        // strings; an ATA drive whose identity words hold a title-setting escape
        // and non-UTF-8 bytes; the platform's own name with a bell.
        UseDrives(
            "[usb]\npath = sim:usb\nbus = USB\nkind = bridge-none\nsectors = 64\n"
            "vendor = \x1B[31mEVIL\nproduct = Bridge\x07\xFF\xFE\n"
            "inquiry_serial = A\x01\xC2\x9B\x80Z\n"
            "[ata]\npath = sim:ata\nbus = IDE\nkind = ata\nsectors = 64\n"
            "name = Disk\x07Name\nidentify_words = 28:0x1B5D, 29:0x303B, 10:0xFFFE\n"
            "[plain]\npath = sim:plain\nbus = NVM\nsectors = 64\nname = Plain Disk\n");
    }
};

TEST_F(DriveText, ListAndIdentifyGiveCleanTextForEveryDisk) {
    const Outcome list = Call(RunList, {"--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    const auto rows = nlohmann::json::parse(list.out);  // throws on bytes that are not UTF-8
    ASSERT_EQ(rows.size(), 3u);
    ExpectCleanStrings(rows);
    EXPECT_EQ(rows[2]["name"], "Plain Disk");

    const Outcome table = Call(RunList, {});
    EXPECT_EQ(table.code, 0);
    for (char c : table.out) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << table.out;

    for (const char* path : {"sim:usb", "sim:ata"}) {
        SCOPED_TRACE(path);
        const Outcome json = Call(RunIdentify, {path, "--json"});
        ASSERT_EQ(json.code, 0) << json.err;
        const auto j = nlohmann::json::parse(json.out);
        ExpectCleanStrings(j);
        EXPECT_NE(j["model"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << j["model"];
        const Outcome text = Call(RunIdentify, {path});
        for (char c : text.out) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text.out;
    }
}

}  // namespace
}  // namespace kv::cli
