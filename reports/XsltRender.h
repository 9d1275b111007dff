// Renders a report file through the stylesheet its processing instruction
// names (resolved beside the file), giving the HTML a plain viewer can show.
#pragma once

#include <string>

namespace kv::reports {

struct TRenderResult {
    bool ok = false;
    std::string html;
    std::string error;
};

TRenderResult RenderReportFile(const std::string& xmlPath);

}  // namespace kv::reports
