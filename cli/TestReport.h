// The surface-test report document: the common report head on KelvoraReport
// and one REPORT/Property element per log line.
#pragma once

#include <string>
#include <vector>

#include "disk/IDisk.h"

namespace kv::cli {

// Text of the document, the stylesheet instruction first, lines ending CR LF.
std::string TestReportDocument(const IDisk& disk, const std::vector<std::string>& log, const std::string& time);
// Writes it; false when the file cannot be written.
bool WriteTestReport(const std::string& path, const IDisk& disk, const std::vector<std::string>& log);
// Attribute value with &, <, >, " and control characters escaped.
std::string XmlAttribute(const std::string& value);
// "mm/dd/yyyy HH:nn:ss", local time.
std::string ReportTimeNow();

}  // namespace kv::cli
