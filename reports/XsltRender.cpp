/*
 * Turns a report into HTML with libxml2 and libxslt. Both entry points parse the XML, from a file
 * or from memory, and hand the document to Render, which loads the stylesheet, applies it and
 * serializes the result. The address given to the parser matters, as a relative stylesheet name is
 * resolved against it.
 */
#include "reports/XsltRender.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

namespace kv::reports {

namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Takes over doc, which may be null after a failed parse. Each failing step returns early with ok
// still false and its own error text.
TRenderResult Render(DocPtr doc, const std::string& name) {
    TRenderResult r;
    if (!doc) {
        r.error = "cannot read the report " + name;
        return r;
    }
    // The stylesheet owns nothing of the document; it is freed on its own.
    std::unique_ptr<xsltStylesheet, decltype(&xsltFreeStylesheet)> style(xsltLoadStylesheetPI(doc.get()),
                                                                         &xsltFreeStylesheet);
    if (!style) {
        r.error = "cannot load the stylesheet named by " + name;
        return r;
    }
    DocPtr out(xsltApplyStylesheet(style.get(), doc.get(), nullptr), &xmlFreeDoc);
    if (!out) {
        r.error = "the stylesheet failed on " + name;
        return r;
    }
    xmlChar* text = nullptr;
    int length = 0;
    // Serializing with the stylesheet at hand lets its output settings, such as method and
    // encoding, take effect.
    if (xsltSaveResultToString(&text, &length, out.get(), style.get()) != 0) {
        r.error = "cannot serialize the rendered report";
        return r;
    }
    // An empty result leaves text null and still counts as success, with html empty. Otherwise the
    // buffer is the library's and is freed here after copying.
    if (text) {
        r.html.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        xmlFree(text);
    }
    r.ok = true;
    return r;
}

}  // namespace

TRenderResult RenderReportFile(const std::string& xmlPath) {
    return Render(DocPtr(xmlReadFile(xmlPath.c_str(), nullptr, XML_PARSE_NONET), &xmlFreeDoc), xmlPath);
}

TRenderResult RenderReportText(const std::string& fileText, const std::string& folder) {
    // The document's address decides where the stylesheet is looked for.
    const std::string address = folder + "report.xml";
    return Render(DocPtr(xmlReadMemory(fileText.data(), static_cast<int>(fileText.size()), address.c_str(), nullptr,
                                       XML_PARSE_NONET),
                         &xmlFreeDoc),
                  "the report");
}

}  // namespace kv::reports
