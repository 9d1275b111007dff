#include "reports/TestReport.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>

namespace kv::reports {

namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures) {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, X("KelvoraReport"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, X("app"), X(head.app));
    xmlNewProp(root, X("model"), X(head.model));
    xmlNewProp(root, X("firmware"), X(head.firmware));
    xmlNewProp(root, X("serial"), X(head.serial));
    xmlNewProp(root, X("LBA"), X(head.LBA));
    xmlNewProp(root, X("time"), X(head.time));
    xmlNodePtr report = xmlNewChild(root, nullptr, X("REPORT"), nullptr);
    // The pictures are named here so the stylesheet need not know the files.
    if (!pictures.chart.empty()) xmlNewProp(report, X("chart"), X(pictures.chart));
    if (!pictures.stat.empty()) xmlNewProp(report, X("stat"), X(pictures.stat));
    for (const auto& line : lines) {
        xmlNodePtr p = xmlNewChild(report, nullptr, X("Property"), nullptr);
        xmlNewProp(p, X("Value"), X(line));
    }
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_FORMAT);
    xmlSaveDoc(ctxt, doc.get());
    xmlSaveClose(ctxt);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool WriteTestReport(const std::string& folder, const TReportHead& head, const std::vector<std::string>& lines,
                     const TTestReportPictures& pictures, std::string& error) {
    return WriteReportFile(folder + kTestReportFile, kTestStylesheet, BuildTestReportDocument(head, lines, pictures),
                           error);
}

}  // namespace kv::reports
