// The report documents the terminal writes: the very XML the desktop window
// shows (--xml FILE), and its HTML rendering through the installed stylesheet
// (--html FILE).
#pragma once

#include <string>
#include <vector>

#include "reports/ReportDocument.h"
#include "reports/ReportKinds.h"

namespace kv::cli {

struct ReportFileOptions {
    std::string xmlPath;
    std::string htmlPath;
};

// Takes "--xml FILE" and "--html FILE" out of args. False (reason on standard
// error) when a file name is missing or HTML cannot be made by this build.
bool TakeReportFileOptions(std::vector<std::string>& args, const std::string& command, ReportFileOptions& options);

// Writes the files asked for; false (reason on standard error) when one cannot be written.
bool WriteReportFiles(const ReportFileOptions& options, reports::TReportKind kind, const reports::TReportElement& root,
                      const std::string& command);

// Whether this build renders HTML, and the rendering (html/ holds the two builds).
bool CanRenderHtml();
bool RenderHtml(const std::string& fileText, const std::string& stylesheetFolder, std::string& html,
                std::string& error);

}  // namespace kv::cli
