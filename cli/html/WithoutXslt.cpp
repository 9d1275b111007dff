// Builds without libxslt (the Windows cross build, the static copy for the
// test guest) refuse --html when the options are read.
#include "cli/ReportFiles.h"

namespace kv::cli {

bool CanRenderHtml() { return false; }

bool RenderHtml(const std::string&, const std::string&, std::string&, std::string& error) {
    error = "this build of kelvora-cli has no XSLT renderer";
    return false;
}

}  // namespace kv::cli
