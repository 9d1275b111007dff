#include "reports/TestReport.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>

#include "reports/XmlText.h"

namespace kv::reports {

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// An attribute whose value came from outside: drive strings and log lines may
// hold control bytes or broken UTF-8, which would make the file unreadable.
void SetText(xmlNodePtr node, const char* name, const std::string& value) {
    xmlNewProp(node, X(name), X(CleanXmlText(value).c_str()));
}

}  // namespace

std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures) {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(X("1.0")), &xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, X("KelvoraReport"));
    xmlDocSetRootElement(doc.get(), root);
    SetText(root, "app", head.app);
    SetText(root, "model", head.model);
    SetText(root, "firmware", head.firmware);
    SetText(root, "serial", head.serial);
    SetText(root, "LBA", head.LBA);
    SetText(root, "time", head.time);
    xmlNodePtr report = xmlNewChild(root, nullptr, X("REPORT"), nullptr);
    // The pictures are named here so the stylesheet need not know the files.
    if (!pictures.chart.empty()) SetText(report, "chart", pictures.chart);
    if (!pictures.stat.empty()) SetText(report, "stat", pictures.stat);
    if (!pictures.overview.empty()) SetText(report, "overview", pictures.overview);
    for (const auto& line : lines) {
        xmlNodePtr p = xmlNewChild(report, nullptr, X("Property"), nullptr);
        SetText(p, "Value", line);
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
