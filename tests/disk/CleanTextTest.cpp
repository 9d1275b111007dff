#include "disk/CleanText.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CleanText, DriveStringsAndDocumentTextKeepOnlyWhatIsSafe) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string in;
        std::string line;      // a drive string
        std::string document;  // text for an XML document
    };
    const Case cases[] = {
        {"ST320410A", "ST320410A", "ST320410A"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 kept
        {"\x1B[31mRED", r + "[31mRED", r + "[31mRED"},                                         // escape sequence
        {"tab\there\nline", "tab" + r + "here" + r + "line", "tab\there\nline"},
        {std::string("nul\0x", 5), "nul" + r + "x", "nul" + r + "x"},
        {"del\x7F", "del" + r, "del\x7F"},
        {"csi\xC2\x9B"
         "2J",
         "csi" + r + r + "2J",
         "csi\xC2\x9B"
         "2J"},                                                     // C1 control: one code point, two bytes
        {"bad\xFF\xFE", "bad" + r + r, "bad" + r + r},              // not UTF-8
        {"short\xE2\x82", "short" + r + r, "short" + r + r},        // cut sequence
        {"over\xC0\xAF", "over" + r + r, "over" + r + r},           // overlong '/'
        {"sur\xED\xA0\x80", "sur" + r + r + r, "sur" + r + r + r},  // surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CleanText(c.in, TextShape::Line), c.line);
        EXPECT_EQ(CleanText(c.in, TextShape::Document), c.document);
    }
}

}  // namespace
}  // namespace kv
