/*
 * Builds the surface test's report in two ways: as a whole element tree, or as text written line
 * by line. For the second, a report with a single empty line is built and cut around its Property
 * element, so the streamed file gets the same head, indentation and ending as the tree. The
 * one-shot writer and the stream class share that frame and the routine that writes one line.
 */
#include "reports/TestReport.h"

namespace kv::reports {

TReportElement BuildTestReport(const TReportHead& head, const std::vector<std::string>& lines,
                               const TTestReportPictures& pictures) {
    TReportElement root = MakeReportRoot(head, TReportKind::SurfaceTest);
    // MakeReportRoot has already added the body element, so front() exists; the reference holds
    // because root gets no further children.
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

namespace {

// The file cut where its Property lines stand: the builder alone decides the
// head, the indentation and the end.
struct TReportFrame {
    std::string start;   // up to the first Property line
    std::string indent;  // of a Property line
    std::string end;     // what follows the last Property line
};

TReportFrame FrameOf(const TReportHead& head, const TTestReportPictures& pictures) {
    const std::string marker = ReportDocumentText(TReportElement{"Property", {{"Value", ""}}, {}});
    const std::string whole =
        ReportFileText(KindInfo(TReportKind::SurfaceTest).stylesheet, BuildTestReport(head, {""}, pictures));
    const size_t at = whole.rfind(marker);
    // Just past the last line feed before the marker; the text from there to the marker is the
    // indent.
    const size_t lineStart = whole.rfind('\n', at) + 1;
    return {whole.substr(0, lineStart), whole.substr(lineStart, at - lineStart), whole.substr(at + marker.size())};
}

void WriteProperty(std::ostream& out, const std::string& indent, const std::string& line, bool first) {
    // The break goes before each line but the first, because start already ends with one and end
    // holds whatever follows the last line.
    if (!first) out << "\r\n";
    out << indent << ReportDocumentText(TReportElement{"Property", {{"Value", line}}, {}});
}

}  // namespace

bool WriteTestReportFile(const std::string& path, const TReportHead& head, const TLogLines& lines,
                         const TTestReportPictures& pictures, std::string& error) {
    const TReportFrame frame = FrameOf(head, pictures);
    // Starts true because the callback never runs when the file cannot be opened; the error then
    // speaks of the file alone.
    bool linesWhole = true;
    const bool written = WriteReportFile(
        path,
        [&](std::ostream& out) {
            out << frame.start;
            bool first = true;
            linesWhole = lines([&](const std::string& line) {
                WriteProperty(out, frame.indent, line, first);
                first = false;
            });
            out << frame.end;
            return linesWhole;
        },
        error);
    // Appended, since WriteReportFile has already set its own message when the callback answers
    // false.
    if (!linesWhole) error += ": the test's log could not be read back whole";
    return written;
}

bool TTestReportStream::Open(const std::string& path, const TReportHead& head, const TTestReportPictures& pictures) {
    TReportFrame frame = FrameOf(head, pictures);
    fIndent = std::move(frame.indent);
    fEnd = std::move(frame.end);
    fLines = 0;
    // Writes straight to path, with no temporary file: an existing report is emptied here, and the
    // lines so far stay there if the test is cut short.
    fOut.open(path, std::ios::binary | std::ios::trunc);
    if (!fOut) return false;
    fOut << frame.start;
    return static_cast<bool>(fOut);
}

// Reports no failure itself; the stream keeps its fail state until Close answers for it.
void TTestReportStream::AddLine(const std::string& line) { WriteProperty(fOut, fIndent, line, fLines++ == 0); }

bool TTestReportStream::Close() {
    fOut << fEnd;
    fOut.close();
    return !fOut.fail();
}

}  // namespace kv::reports
