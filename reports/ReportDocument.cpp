/*
 * Holds a report as nested elements and turns it into indented XML text. Builders grow the tree
 * with Add and Set; ReportDocumentText then walks it depth first, handing one output string down
 * the recursion. Attribute values are cleaned and escaped on the way out, but element and
 * attribute names are written as they stand, so they must already be valid XML names.
 */
#include "reports/ReportDocument.h"

#include "reports/XmlText.h"

namespace kv::reports {

void TReportElement::Set(const std::string& attribute, const std::string& value) {
    for (auto& [key, v] : attributes)
        if (key == attribute) {
            v = value;
            return;
        }
    attributes.emplace_back(attribute, value);
}

std::string TReportElement::Get(const std::string& attribute) const {
    for (const auto& [key, v] : attributes)
        if (key == attribute) return v;
    return {};
}

// Tells an attribute set to empty text from one that was not set; Get returns an empty string for
// both.
bool TReportElement::Has(const std::string& attribute) const {
    for (const auto& [key, v] : attributes)
        if (key == attribute) return true;
    return false;
}

TReportElement& TReportElement::Add(const std::string& childName) {
    children.push_back(TReportElement{childName, {}, {}});
    return children.back();
}

namespace {

// Report files are CR LF text throughout.
constexpr const char* kLineEnd = "\r\n";

void AppendEscaped(std::string& out, const std::string& value) {
    for (const char ch : CleanXmlText(value)) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Kept as references: a parser would fold them into blanks otherwise.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            default: out += ch;
        }
    }
}

void AppendElement(std::string& out, const TReportElement& e, int depth) {
    // Two blanks for each level: an element at depth 2 starts after four.
    out.append(size_t(depth) * 2, ' ');
    out += '<';
    out += e.name;
    for (const auto& [key, value] : e.attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        AppendEscaped(out, value);
        out += '"';
    }
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    // Line ends go before each child and before the closing tag, so the text has none after the
    // root; ReportFileText adds that one.
    out += '>';
    for (const auto& child : e.children) {
        out += kLineEnd;
        AppendElement(out, child, depth + 1);
    }
    out += kLineEnd;
    out.append(size_t(depth) * 2, ' ');
    out += "</" + e.name + '>';
}

}  // namespace

std::string ReportDocumentText(const TReportElement& root) {
    std::string out;
    AppendElement(out, root, 0);
    return out;
}

}  // namespace kv::reports
