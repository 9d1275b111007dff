// HTML through libxslt, as the desktop window renders it.
#include "cli/ReportFiles.h"
#include "reports/XsltRender.h"

namespace kv::cli {

bool CanRenderHtml() { return true; }

bool RenderHtml(const std::string& fileText, const std::string& stylesheetFolder, std::string& html,
                std::string& error) {
    auto r = reports::RenderReportText(fileText, stylesheetFolder);
    html = std::move(r.html);
    error = std::move(r.error);
    return r.ok;
}

}  // namespace kv::cli
