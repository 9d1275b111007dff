// The surface test's report document: the report head (plain LBA, no isSSD)
// with one REPORT element holding one Property per log line, in order, empty
// lines included.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reports/ReportHead.h"

namespace kv::reports {

struct TTestReportPictures {
    std::string chart;     // file name of the speed graph picture, beside the report
    std::string stat;      // file name of the counters picture
    std::string overview;  // file name of the whole-test overview picture
};

TReportElement BuildTestReport(const TReportHead& head, const std::vector<std::string>& lines,
                               const TTestReportPictures& pictures);

// The document text (no XML declaration, no stylesheet instruction).
std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures);

// Hands every line of a log to each, in order; false when not every line could be had.
using TLogLines = std::function<bool(const std::function<void(const std::string&)>& each)>;

// Writes the report file, stylesheet instruction first, to path, taking the
// lines one at a time: memory does not grow with them.
bool WriteTestReportFile(const std::string& path, const TReportHead& head, const TLogLines& lines,
                         const TTestReportPictures& pictures, std::string& error);

// The same file written as its test runs: the head when opened, each log line
// as it comes, the end when closed. Memory does not grow with the lines.
class TTestReportStream {
public:
    // False when the file cannot be created.
    bool Open(const std::string& path, const TReportHead& head, const TTestReportPictures& pictures = {});
    void AddLine(const std::string& line);
    uint64_t Lines() const { return fLines; }
    // False when any part could not be written.
    bool Close();

private:
    std::ofstream fOut;
    std::string fIndent;  // of a Property line
    std::string fEnd;     // what follows the last Property line
    uint64_t fLines = 0;
};

}  // namespace kv::reports
