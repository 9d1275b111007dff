// Renders a report through the stylesheet its processing instruction names,
// giving the HTML a viewer shows and the terminal writes.
#pragma once

#include <string>

namespace kv::reports {

struct TRenderResult {
    bool ok = false;
    std::string html;
    std::string error;
};

// The stylesheet is resolved beside the file.
TRenderResult RenderReportFile(const std::string& xmlPath);

// A report file's text; the stylesheet is resolved in folder (trailing separator).
TRenderResult RenderReportText(const std::string& fileText, const std::string& folder);

}  // namespace kv::reports
