/*
 * Builds the report as text pieces and streams them to a file. The order is Open, any number of
 * AddLine calls, then Close, without which the XML has no end tags. Write errors stay in the
 * stream's state, so AddLine reports nothing and Close gives the verdict for the whole file.
 */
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
            // Written as references because an XML parser turns a literal tab or line feed in an
            // attribute into a space.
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
    // If localtime returns null, tm stays all zero and the text reads "01/00/1900 00:00:00".
    if (const std::tm* p = std::localtime(&t)) tm = *p;
    char text[80];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string TestReportHead(const IDisk& disk, const std::string& time) {
    return "<?xml-stylesheet type=\"text/xsl\" href=\"TEST.xslt\"?>\r\n<KelvoraReport app=\"KELVORA v4.0\" model=\"" +
           XmlAttribute(disk.Model()) + "\" firmware=\"" + XmlAttribute(disk.Firmware()) + "\" serial=\"" +
           XmlAttribute(disk.Serial()) + "\" LBA=\"" + std::to_string(disk.LBA()) + "\" time=\"" + XmlAttribute(time) +
           "\"><REPORT>";
}

std::string TestReportLine(const std::string& line) { return "<Property Value=\"" + XmlAttribute(line) + "\"/>"; }

std::string TestReportEnd() { return "</REPORT></KelvoraReport>\r\n"; }

bool TTestReportStream::Open(const std::string& path, const IDisk& disk) {
    // Binary mode keeps the "\r\n" of the head and end as written; text mode on Windows would make
    // it "\r\r\n".
    fOut.open(path, std::ios::binary | std::ios::trunc);
    if (!fOut) return false;
    fOut << TestReportHead(disk, ReportTimeNow());
    return static_cast<bool>(fOut);
}

void TTestReportStream::AddLine(const std::string& line) {
    fOut << TestReportLine(line);
    // Counts the lines handed over, whether or not the write succeeded.
    ++fLines;
}

bool TTestReportStream::Close() {
    fOut << TestReportEnd();
    fOut.close();
    // Tested after close(), because closing flushes the buffer and a full disk may show only then.
    return !fOut.fail();
}

}  // namespace kv::cli
