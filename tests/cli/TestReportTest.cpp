/*
 * Checks that XmlAttribute makes text fit for a quoted XML attribute: markup characters become
 * entities, tab and newline become character references, and control bytes and bytes that are not
 * UTF-8 become U+FFFD, one for each byte.
 */
#include "cli/TestReport.h"

#include <gtest/gtest.h>

namespace kv::cli {
namespace {

TEST(CliTestReport, AttributesAreEscapedAndCleaned) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ST320410A", "ST320410A"},
        {"a&b<c>\"d", "a&amp;b&lt;c&gt;&quot;d"},
        {"tab\there\nline", "tab&#9;here&#10;line"},
        {std::string("ctl\x01x", 5), "ctl\xEF\xBF\xBDx"},       // control byte
        {"bad\xFF\xFE", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},         // not UTF-8
        {"caf\xC3\xA9", "caf\xC3\xA9"},                          // UTF-8 kept
    };
    for (const auto& c : cases) EXPECT_EQ(XmlAttribute(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kv::cli
