// The surface-test report document: the common report head on KelvoraReport
// and one REPORT/Property element per log line.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "disk/IDisk.h"

namespace kv::cli {

// The document in three pieces, so that a report can be written while its test runs.
std::string TestReportHead(const IDisk& disk, const std::string& time);
std::string TestReportLine(const std::string& line);
std::string TestReportEnd();
// A test report written as its test runs: the head when opened, each log line
// as it comes, the end when closed. Memory does not grow with the lines.
class TTestReportStream {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path, const IDisk& disk);
    void AddLine(const std::string& line);
    uint64_t Lines() const { return fLines; }
    // False when any part could not be written.
    bool Close();

private:
    std::ofstream fOut;
    uint64_t fLines = 0;
};

// Attribute value with &, <, >, " and control characters escaped.
std::string XmlAttribute(const std::string& value);
// "mm/dd/yyyy HH:nn:ss", local time.
std::string ReportTimeNow();

}  // namespace kv::cli
