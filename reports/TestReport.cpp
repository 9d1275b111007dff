/*
 * Builds the surface test's report either whole or piece by piece. BuildTestReport makes the
 * element tree, which BuildTestReportDocument and WriteTestReportFile serialize in one go.
 * TTestReportStream takes its head, indentation and end from that same tree, so a change to the
 * builder reaches both ways. Its calls go Open, AddLine for each line, then Close, because the
 * later two write text that Open prepared.
 */
#include "reports/TestReport.h"

namespace kv::reports {

TReportElement BuildTestReport(const TReportHead& head, const std::vector<std::string>& lines,
                               const TTestReportPictures& pictures) {
    TReportElement root = MakeReportRoot(head, TReportKind::SurfaceTest);
    // This refers into root, so root.children must not grow while report is in use.
    TReportElement& report = root.children.front();
    // The pictures are named here so the stylesheet need not know the files.
    if (!pictures.chart.empty()) report.Set("chart", pictures.chart);
    if (!pictures.stat.empty()) report.Set("stat", pictures.stat);
    if (!pictures.overview.empty()) report.Set("overview", pictures.overview);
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
    return WriteReportFile(
        path, ReportFileText(KindInfo(TReportKind::SurfaceTest).stylesheet, BuildTestReport(head, lines, pictures)),
        error);
}

bool TTestReportStream::Open(const std::string& path, const TReportHead& head, const TTestReportPictures& pictures) {
    // The whole file with one empty line is cut where that line stands: the
    // builder alone decides the head, the indentation and the end.
    const std::string marker = ReportDocumentText(TReportElement{"Property", {{"Value", ""}}, {}});
    const std::string whole =
        ReportFileText(KindInfo(TReportKind::SurfaceTest).stylesheet, BuildTestReport(head, {""}, pictures));
    // Searching from the end finds the log line even if the head held the same text.
    const size_t at = whole.rfind(marker);
    const size_t lineStart = whole.rfind('\n', at) + 1;
    fIndent = whole.substr(lineStart, at - lineStart);
    fEnd = whole.substr(at + marker.size());
    fLines = 0;
    // Binary mode keeps the line breaks as they are written; text mode would widen them on
    // Windows.
    fOut.open(path, std::ios::binary | std::ios::trunc);
    if (!fOut) return false;
    fOut << whole.substr(0, lineStart);
    return static_cast<bool>(fOut);
}

void TTestReportStream::AddLine(const std::string& line) {
    // The break goes before every line but the first, so fEnd can follow the last line directly.
    if (fLines++ > 0) fOut << "\r\n";
    fOut << fIndent << ReportDocumentText(TReportElement{"Property", {{"Value", line}}, {}});
}

bool TTestReportStream::Close() {
    // A failed write leaves the stream in its failed state, so the check after closing also covers
    // earlier AddLine calls.
    fOut << fEnd;
    fOut.close();
    return !fOut.fail();
}

}  // namespace kv::reports
