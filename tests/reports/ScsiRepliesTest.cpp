// The replies behind the SCSI reports read as the drive sent them, and replies
// that do not hold together refused with what is wrong, never read past.
#include <gtest/gtest.h>

#include "reports/ScsiReplies.h"

namespace kv::reports::scsi {
namespace {

using Bytes = std::vector<uint8_t>;

// Tells a refused reply from success and from other errors by its prefix. The empty string that
// stands for success does not match.
bool IsMalformed(const std::string& error) { return error.rfind(std::string(kMalformed) + ": ", 0) == 0; }

// The length of 12 covers two parameters of 4 header and 2 value bytes. The two 0xEE bytes after
// them lie past the page and must not be read as a third.
TEST(ScsiReplies, LogPageParameters) {
    // Page 0x0D: current temperature 00 33, reference 00 41; DS bit set in byte 0.
    const Bytes reply = {0x8D, 0, 0, 12, 0, 0, 3, 2, 0x00, 0x33, 0, 1, 3, 2, 0x00, 0x41, 0xEE, 0xEE};
    TLogPage page;
    ASSERT_EQ(ParseLogPage(reply, 0x0D, page), "");
    // The page byte is kept whole, while the match with the asked page 0x0D ignores the top bit.
    EXPECT_EQ(page.pageByte, 0x8D);
    ASSERT_EQ(page.parameters.size(), 2u);
    EXPECT_EQ(page.parameters[0].code, 0);
    EXPECT_EQ(page.parameters[0].value, (Bytes{0x00, 0x33}));
    EXPECT_EQ(page.parameters[1].code, 1);
    EXPECT_EQ(page.parameters[1].control, 3);
    EXPECT_EQ(page.parameters[1].value, (Bytes{0x00, 0x41}));

    // A parameter of no value bytes and one with a 16-bit code.
    const Bytes codes = {0x03, 0, 0, 9, 0, 0, 3, 0, 0x80, 0x06, 3, 1, 7};
    // The same page object is filled again. Two parameters, not four, show that the earlier ones
    // were replaced.
    ASSERT_EQ(ParseLogPage(codes, 3, page), "");
    ASSERT_EQ(page.parameters.size(), 2u);
    EXPECT_TRUE(page.parameters[0].value.empty());
    // The code is two bytes, 80 06. The parser keeps both; cutting it to the low byte is left to
    // the report rows.
    EXPECT_EQ(page.parameters[1].code, 0x8006);
    EXPECT_EQ(page.parameters[1].value, Bytes{7});
}

// Each reply breaks one rule. In the parameter header case the first parameter uses 4 of the 6
// bytes, and the 2 left cannot hold another header. In the last case the value claims 4 bytes
// where the page has 2, though the reply goes on with one more.
TEST(ScsiReplies, MalformedLogPages) {
    struct Case {
        const char* what;
        Bytes reply;
        uint8_t asked;
        const char* says;  // part of the message
    };
    const Case cases[] = {
        {"no header", {0x0D, 0, 0}, 0x0D, "header needs 4 bytes"},
        {"another page", {0x02, 0, 0, 0}, 0x0D, "page 13 was asked for, page 2 came"},
        {"length past the bytes received",
         {0x0D, 0, 0, 8, 0, 0, 3, 2, 0, 0x33},
         0x0D,
         "says 8 bytes follow, 6 bytes came"},
        {"length far past (16-bit)", {0x0D, 0, 0xFF, 0xFF, 0, 0, 3, 2}, 0x0D, "says 65535 bytes follow"},
        {"page ends in a parameter header", {0x0D, 0, 0, 6, 0, 0, 3, 0, 0, 1}, 0x0D, "inside a parameter header"},
        {"parameter value past the page",
         {0x0D, 0, 0, 6, 0, 0, 3, 4, 0, 0x33, 0xEE},
         0x0D,
         "parameter 0 of log page 13 runs past"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLogPage page;
        const std::string error = ParseLogPage(c.reply, c.asked, page);
        EXPECT_TRUE(IsMalformed(error)) << error;
        // A part of the message is searched for, so a reply refused for the wrong reason fails the
        // test.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ScsiReplies, SupportedPagesAndHeaders) {
    std::vector<uint8_t> pages;
    ASSERT_EQ(ParseSupportedPages(Bytes{0, 0, 0, 5, 0x00, 0x02, 0x03, 0x0D, 0x2F}, pages), "");
    EXPECT_EQ(pages, (Bytes{0x00, 0x02, 0x03, 0x0D, 0x2F}));
    // The header announces 6 codes and 2 came; a short list is refused, not taken as far as it
    // goes.
    EXPECT_TRUE(IsMalformed(ParseSupportedPages(Bytes{0, 0, 0, 6, 0x00, 0x02}, pages)));
    // The list must answer as page 0, even when its length is consistent.
    EXPECT_TRUE(IsMalformed(ParseSupportedPages(Bytes{0x2F, 0, 0, 0}, pages)));
    uint16_t length = 0;
    // Four bytes are enough here although the length says 258 more follow, because this call
    // serves the read that fetches the header alone.
    ASSERT_EQ(ParseLogHeader(Bytes{0x4D, 0, 0x01, 0x02}, 0x0D, length), "");  // SPF and DS bits are not the code
    EXPECT_EQ(length, 0x0102);
}

// Header, an 8-byte block descriptor of 512-byte blocks, then the page.
Bytes ModeReply(Bytes page, uint8_t descriptorLength = 8) {
    Bytes r = {0, 0, 0, descriptorLength};
    // Bytes 5 to 7 of the descriptor hold the block length, so 00 02 00 makes 512.
    for (uint8_t i = 0; i < descriptorLength; ++i) r.push_back(i == 6 ? 0x02 : 0);
    r.insert(r.end(), page.begin(), page.end());
    // The length byte does not count itself: 4 + 8 + 6 bytes give 17. It has to be set before the
    // padding below, which would otherwise be counted as mode data.
    r[0] = uint8_t(r.size() - 1);
    r.resize(255, 0xEE);  // what the allocation length let through, past the mode data
    return r;
}

// The page is found behind the header and however many descriptor bytes byte 3 names, then checked
// to hold the 6 bytes asked for.
TEST(ScsiReplies, ModePages) {
    TModePage page;
    ASSERT_EQ(ParseModePage(ModeReply({0x88, 4, 0x04, 0, 0x12, 0x34}), 0x08, 6, page), "");  // PS bit set
    EXPECT_TRUE(page.hasBlockDescriptor);
    EXPECT_EQ(page.blockLength, 512u);
    // Two bytes of page header and the 4 its length names; none of the 0xEE padding gets in.
    EXPECT_EQ(page.bytes.size(), 6u);
    // Offsets count from the page code byte, so offset 4 reaches 12 34.
    EXPECT_EQ(page.Field(4, 2), 0x1234u);
    // No block descriptor: the page follows the header at once.
    ASSERT_EQ(ParseModePage(ModeReply({0x08, 4, 0x04, 0, 0x12, 0x34}, 0), 0x08, 6, page), "");
    // The object still held true from the first parse, so the flag must be cleared as well as set.
    EXPECT_FALSE(page.hasBlockDescriptor);
    EXPECT_EQ(page.Field(4, 2), 0x1234u);
}

TEST(ScsiReplies, MalformedModePages) {
    struct Case {
        const char* what;
        Bytes reply;
        const char* says;
    };
    Bytes longData = ModeReply({0x08, 4, 0, 0, 0, 0});
    longData.resize(40);  // mode data length 17 + 1 fits; make it claim more than came
    // The length byte leaves itself out, so 60 claims 61 bytes against the 40 kept above.
    longData[0] = 60;
    Bytes pastPage = ModeReply({0x08, 4, 0, 0, 0, 0});
    // The mode data now ends after 16 bytes, but the page starts at 12 and needs 6. The reply
    // itself is long enough, so the check has to use the stated length.
    pastPage[0] = 15;  // the mode data ends before the page does
    const Case cases[] = {
        {"no header", {3, 0, 0}, "header needs 4 bytes"},
        {"mode data past the reply", longData, "the mode data says 61 bytes, 40 bytes came"},
        {"another page", ModeReply({0x04, 4, 0, 0, 0, 0}), "page 8 was asked for, page 4 came"},
        {"no page after the descriptors", ModeReply({}, 8), "is missing after 8 bytes of block descriptors"},
        {"page past the mode data", pastPage, "runs past the end of the mode data"},
        {"page too short for its fields", ModeReply({0x08, 2, 0, 0}), "holds 4 bytes, the report reads 6"},
        {"descriptor length past the data", Bytes{11, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0}, "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TModePage page;
        // All cases ask for page 8 with at least 6 bytes, the size the "too short" case misses
        // with its 4.
        const std::string error = ParseModePage(c.reply, 0x08, 6, page);
        EXPECT_TRUE(IsMalformed(error)) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Builds a defect reply with a big-endian list length, then zeros up to the full allocation. Byte
// 1 stays 0x0D even when the result is parsed as a block list, so the format is taken from the
// argument.
Bytes DefectReply(Bytes descriptors, size_t replySize = 65535) {
    Bytes r = {0, 0x0D, uint8_t(descriptors.size() >> 8), uint8_t(descriptors.size())};
    r.insert(r.end(), descriptors.begin(), descriptors.end());
    r.resize(replySize, 0);
    return r;
}

TEST(ScsiReplies, PhysicalDefects) {
    struct Case {
        const char* what;
        Bytes descriptors;
        // Cylinder, head and sector, taken from 3, 1 and 4 bytes: 00 01 F4, 02, 00 00 12 34 is
        // 500, 2, 4660.
        std::vector<std::tuple<uint32_t, uint8_t, uint32_t>> want;
    };
    const Case cases[] = {
        {"two descriptors",
         {0x00, 0x01, 0xF4, 0x02, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x0A, 0x01, 0x00, 0x00, 0x00, 0x05},
         {{500, 2, 4660}, {10, 1, 5}}},
        {"an all-zero descriptor ends the list",
         {0, 0, 1, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
         {{1, 0, 9}}},
        {"empty list", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDefectList list;
        ASSERT_EQ(ParseDefectList(DefectReply(c.descriptors), TDefectFormat::Physical, list), "");
        std::vector<std::tuple<uint32_t, uint8_t, uint32_t>> got;
        for (const auto& d : list.physical) got.emplace_back(d.cylinder, d.head, d.sector);
        // In the second case a valid descriptor follows the all-zero one and must not appear in
        // the result.
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(list.blocks.empty());
        EXPECT_FALSE(list.truncated);
    }
}

TEST(ScsiReplies, BlockDefectsAndLongLists) {
    TDefectList list;
    // Block addresses are 4 bytes, most significant first: 00 00 10 00 is 4096 and 01 00 00 00 is
    // 16777216.
    ASSERT_EQ(ParseDefectList(DefectReply({0, 0, 0x10, 0, 1, 0, 0, 0}), TDefectFormat::Block, list), "");
    EXPECT_EQ(list.blocks, (std::vector<uint32_t>{4096, 16777216}));
    EXPECT_EQ(list.reportedCount, 2u);

    // 16383 descriptors named, the 65535-byte reply holds 16382 of them whole.
    Bytes longList(65532);
    // Numbers the descriptors from 1 in their low byte. The number wraps, so descriptor 256 is all
    // zero; the full count expected below shows that zeros do not end a block list as they do a
    // physical one.
    for (size_t i = 0; i < longList.size(); i += 4) longList[i + 3] = uint8_t(i / 4 + 1);
    Bytes reply = {0, 0x08, 0xFF, 0xFC};
    reply.insert(reply.end(), longList.begin(), longList.end());
    // Header and list make 65536 bytes, so this takes one byte off the last descriptor.
    reply.resize(65535);
    // A list cut by the size of the reply is accepted and flagged, unlike one whose stated length
    // is not a whole number of descriptors.
    ASSERT_EQ(ParseDefectList(reply, TDefectFormat::Block, list), "");
    EXPECT_TRUE(list.truncated);
    EXPECT_EQ(list.reportedCount, 16383u);
    ASSERT_EQ(list.blocks.size(), 16382u);
    // The last whole descriptor is number 16382, whose low byte is 254, so the cut one was
    // dropped.
    EXPECT_EQ(list.blocks.back(), uint32_t(16382 & 0xFF));
}

// The stated length must be a multiple of the descriptor size: 6 is not one of 4, nor 12 of 8. The
// physical reply has zeros after its 12 bytes, which must not be used to complete the second
// descriptor.
TEST(ScsiReplies, MalformedDefectLists) {
    struct Case {
        const char* what;
        Bytes reply;
        TDefectFormat format;
        const char* says;
    };
    const Case cases[] = {
        {"no header", {0, 0x08, 0}, TDefectFormat::Block, "header needs 4 bytes"},
        {"block list cut in a descriptor",
         {0, 0x08, 0, 6, 0, 0, 0, 1, 0, 0},
         TDefectFormat::Block,
         "a defect list of 6 bytes ends inside a descriptor of 4"},
        {"physical list cut in a descriptor", DefectReply({0, 0, 1, 0, 0, 0, 0, 9, 0, 0, 2, 0}),
         TDefectFormat::Physical, "a defect list of 12 bytes ends inside a descriptor of 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDefectList list;
        const std::string error = ParseDefectList(c.reply, c.format, list);
        EXPECT_TRUE(IsMalformed(error)) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace kv::reports::scsi
