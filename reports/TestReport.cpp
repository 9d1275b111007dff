#include "reports/TestReport.h"

namespace kv::reports {

TReportElement BuildTestReport(const TReportHead& head, const std::vector<std::string>& lines,
                               const TTestReportPictures& pictures) {
    TReportElement root = MakeReportRoot(head, TReportKind::SurfaceTest);
    TReportElement& report = root.children.front();
    // The pictures are named here so the stylesheet need not know the files.
    if (!pictures.chart.empty()) report.Set("chart", pictures.chart);
    if (!pictures.stat.empty()) report.Set("stat", pictures.stat);
    report.children.reserve(lines.size());
    for (const auto& line : lines) report.Add("Property").Set("Value", line);
    return root;
}

std::string BuildTestReportDocument(const TReportHead& head, const std::vector<std::string>& lines,
                                    const TTestReportPictures& pictures) {
    return ReportDocumentText(BuildTestReport(head, lines, pictures));
}

bool WriteTestReportFile(const std::string& path, const TReportHead& head, const std::vector<std::string>& lines,
                         const TTestReportPictures& pictures, std::string& error) {
    return WriteReportFile(path, ReportFileText(KindInfo(TReportKind::SurfaceTest).stylesheet,
                                                BuildTestReport(head, lines, pictures)),
                           error);
}

}  // namespace kv::reports
