// The surface test's report document: the report head (plain LBA, no isSSD)
// with one REPORT element holding one Property per log line, in order, empty
// lines included.
#pragma once

#include <string>
#include <vector>

#include "reports/ReportHead.h"

namespace kv::reports {

struct TTestReportPictures {
    std::string chart;  // file name of the speed graph picture, beside the report
    std::string stat;   // file name of the counters picture
};

TReportElement BuildTestReport(const TReportHead& head, const std::vector<std::string>& lines,
                               const TTestReportPictures& pictures);

// The document text (no XML declaration, no stylesheet instruction).
std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures);

// Writes the report file, stylesheet instruction first, to path.
bool WriteTestReportFile(const std::string& path, const TReportHead& head, const std::vector<std::string>& lines,
                         const TTestReportPictures& pictures, std::string& error);

}  // namespace kv::reports
