#include "reports/XsltRender.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

namespace kv::reports {

TRenderResult RenderReportFile(const std::string& xmlPath) {
    TRenderResult r;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlReadFile(xmlPath.c_str(), nullptr, XML_PARSE_NONET),
                                                       &xmlFreeDoc);
    if (!doc) {
        r.error = "cannot read the report " + xmlPath;
        return r;
    }
    // The stylesheet owns nothing of the document; it is freed on its own.
    std::unique_ptr<xsltStylesheet, decltype(&xsltFreeStylesheet)> style(xsltLoadStylesheetPI(doc.get()),
                                                                          &xsltFreeStylesheet);
    if (!style) {
        r.error = "cannot load the stylesheet named by " + xmlPath;
        return r;
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> out(xsltApplyStylesheet(style.get(), doc.get(), nullptr),
                                                       &xmlFreeDoc);
    if (!out) {
        r.error = "the stylesheet failed on " + xmlPath;
        return r;
    }
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, out.get(), style.get()) != 0) {
        r.error = "cannot serialize the rendered report";
        return r;
    }
    if (text) {
        r.html.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        xmlFree(text);
    }
    r.ok = true;
    return r;
}

}  // namespace kv::reports
