// A report document as an ordered tree of elements that carry attributes only,
// in the order they were set, and its text form. Standard C++ only: the
// terminal program builds the very same documents on every platform.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kv::reports {

struct TReportElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<TReportElement> children;

    // Sets an attribute: a new one goes last, an existing one keeps its place.
    void Set(const std::string& attribute, const std::string& value);
    // Empty when the attribute is not set.
    std::string Get(const std::string& attribute) const;
    bool Has(const std::string& attribute) const;
    // Appends a child element and returns it (valid until the next Add on this element).
    TReportElement& Add(const std::string& childName);
};

// The element as XML text, no declaration, one element per CR LF line. Values from
// outside are cleaned (XmlText.h) and escaped.
std::string ReportDocumentText(const TReportElement& root);

}  // namespace kv::reports
