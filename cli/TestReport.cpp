#include "cli/TestReport.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "reports/XmlText.h"

namespace kv::cli {

std::string XmlAttribute(const std::string& value) {
    // Drive answers may carry control bytes or broken UTF-8, which XML cannot hold.
    const std::string clean = reports::CleanXmlText(value);
    std::string out;
    out.reserve(clean.size());
    for (const char ch : clean) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string ReportTimeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (const std::tm* p = std::localtime(&t)) tm = *p;
    char text[80];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string TestReportDocument(const IDisk& disk, const std::vector<std::string>& log, const std::string& time) {
    std::string doc = "<?xml-stylesheet type=\"text/xsl\" href=\"TEST.xslt\"?>\r\n";
    doc += "<KelvoraReport app=\"KELVORA v4.0\" model=\"" + XmlAttribute(disk.Model()) + "\" firmware=\"" +
           XmlAttribute(disk.Firmware()) + "\" serial=\"" + XmlAttribute(disk.Serial()) + "\" LBA=\"" +
           std::to_string(disk.LBA()) + "\" time=\"" + XmlAttribute(time) + "\">";
    doc += "<REPORT>";
    for (const auto& line : log) doc += "<Property Value=\"" + XmlAttribute(line) + "\"/>";
    doc += "</REPORT></KelvoraReport>\r\n";
    return doc;
}

bool WriteTestReport(const std::string& path, const IDisk& disk, const std::vector<std::string>& log) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << TestReportDocument(disk, log, ReportTimeNow());
    return static_cast<bool>(out.flush());
}

}  // namespace kv::cli
