// The surface test's report document: the report head with one REPORT element
// holding one Property per log line, in order, empty lines included.
#pragma once

#include <string>
#include <vector>

#include "reports/ReportHead.h"

namespace kv::reports {

inline constexpr const char* kTestReportFile = "TEST.xml";
inline constexpr const char* kTestStylesheet = "TEST.xslt";

struct TTestReportPictures {
    std::string chart;  // file name of the speed graph picture, beside the report
    std::string stat;   // file name of the counters picture
    std::string overview;  // file name of the whole-test overview picture
};

// The document text (no XML declaration).
std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures);

// Writes "TEST.xml" into folder (with a trailing separator).
bool WriteTestReport(const std::string& folder, const TReportHead& head, const std::vector<std::string>& lines,
                     const TTestReportPictures& pictures, std::string& error);

}  // namespace kv::reports
