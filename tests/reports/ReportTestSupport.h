// What the report tests share: SMART sectors made by hand, captured drives, and
// report documents read back with libxml2 so every check goes through the text
// a browser or the terminal gets.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/ReportDocument.h"
#include "support/DriveCapture.h"

namespace kv::test {

using Sector = std::array<uint8_t, 512>;

// A data and a threshold sector filled record by record.
struct SmartSectors {
    Sector data{};
    Sector thresholds{};
    size_t count = 0;

    // raw: b[5] .. b[10] (least significant first); then the vendor byte b[11].
    SmartSectors& Add(uint8_t id, uint8_t value, uint8_t worst, std::array<uint8_t, 6> raw, uint8_t threshold,
                      uint8_t vendor = 0) {
        uint8_t* r = data.data() + 2 + 12 * count;
        r[0] = id;
        r[3] = value;
        r[4] = worst;
        for (size_t k = 0; k < 6; ++k) r[5 + k] = raw[k];
        r[11] = vendor;
        thresholds[2 + 12 * count] = id;
        thresholds[2 + 12 * count + 1] = threshold;
        ++count;
        return *this;
    }
    // Sets byte b[index] of the last record added.
    SmartSectors& Byte(size_t index, uint8_t v) {
        data[2 + 12 * (count - 1) + index] = v;
        return *this;
    }
};

// An element as read back: its name, its attributes in document order, its children.
struct ReadElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<ReadElement> children;

    std::string Get(const std::string& key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return "";
    }
};

inline ReadElement ReadBack(xmlNodePtr node) {
    ReadElement e{reinterpret_cast<const char*>(node->name), {}, {}};
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        e.attributes.emplace_back(reinterpret_cast<const char*>(a->name), v ? reinterpret_cast<const char*>(v) : "");
        xmlFree(v);
    }
    for (xmlNodePtr c = xmlFirstElementChild(node); c; c = xmlNextElementSibling(c)) e.children.push_back(ReadBack(c));
    return e;
}

// Parses a document's text; fails the test when libxml2 cannot read it.
inline ReadElement Parse(const std::string& text) {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", "UTF-8", XML_PARSE_NONET), &xmlFreeDoc);
    EXPECT_NE(doc, nullptr) << text;
    if (!doc) return {};
    return ReadBack(xmlDocGetRootElement(doc.get()));
}

inline ReadElement ParseReport(const reports::TReportElement& root) { return Parse(reports::ReportDocumentText(root)); }

inline std::string Padded(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace kv::test
