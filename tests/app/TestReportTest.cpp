// The surface test's report document with drive strings and log lines from
// outside: whatever bytes they hold, libxml2 reads the document back.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "reports/TestReport.h"

namespace kv::reports {
namespace {

// Puts each awkward string into the drive fields and the log of a report, parses the result with
// libxml2 and compares the attributes read back. Attribute copies the value before it frees
// libxml2's buffer, and gives an empty string for a missing attribute as well as for an empty one.
std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

TEST(TestReportDocument, OutsideTextIsCleanedAndReadsBack) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    // Each byte that cannot be kept becomes one U+FFFD, so the cut-off pair E2 82 gives two. An
    // XML parser turns a raw tab or line feed in an attribute into a space, so the builder has to
    // write them as character references for that row to pass.
    const struct {
        const char* what;
        std::string in, expected;
    } cases[] = {
        {"plain", "ST1000DM003-1CH162", "ST1000DM003-1CH162"},
        {"tab and line feed kept", "a\tb\nc", "a\tb\nc"},
        {"control bytes", std::string("WD\x01\x1f") + '\0' + "X\r", "WD" + R + R + R + "X" + R},
        {"valid UTF-8 kept", "Größe \xE2\x82\xAC \xF0\x9F\x92\xBE", "Größe \xE2\x82\xAC \xF0\x9F\x92\xBE"},
        {"Latin-1 byte",
         "Gr\xF6\xDF"
         "e",
         "Gr" + R + R + "e"},
        {"truncated sequence at the end", "ab\xE2\x82", "ab" + R + R},
        {"stray continuation byte", "\x80x", R + "x"},
        {"overlong slash", "\xC0\xAF", R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"U+FFFF", "\xEF\xBF\xBF", R + R + R},
    };
    for (const auto& c : cases) {
        TReportHead head;
        head.model = c.in;
        head.serial = c.in;
        head.firmware = c.in;
        const std::string text = BuildTestReportDocument(head, {c.in, ""}, {});
        std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
            xmlReadMemory(text.data(), static_cast<int>(text.size()), "TEST.xml", "UTF-8", XML_PARSE_NONET),
            &xmlFreeDoc);
        ASSERT_NE(doc, nullptr) << c.what;
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        for (const char* name : {"model", "serial", "firmware"}) EXPECT_EQ(Attribute(root, name), c.expected) << c.what;
        // The log's lines are the children of the root's first element, in order, so the empty
        // second line is the next sibling.
        xmlNodePtr property = xmlFirstElementChild(xmlFirstElementChild(root));
        ASSERT_NE(property, nullptr) << c.what;
        EXPECT_EQ(Attribute(property, "Value"), c.expected) << c.what;
        EXPECT_EQ(Attribute(xmlNextElementSibling(property), "Value"), "") << c.what;
    }
}

}  // namespace
}  // namespace kv::reports
