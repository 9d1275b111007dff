/*
 * Handles the two report file options for the commands that offer them: first they are taken out
 * of the argument list, later the finished report is written to the paths they named. An empty
 * path means that file was not asked for. Problems are printed here under the calling command's
 * name, so the caller just picks its exit code.
 */
#include "cli/ReportFiles.h"

#include <iostream>

#include "disk/Startup.h"
#include "reports/ReportFolder.h"
#include "reports/ReportHead.h"

namespace kv::cli {

bool TakeReportFileOptions(std::vector<std::string>& args, const std::string& command, ReportFileOptions& options) {
    for (size_t i = 0; i < args.size();) {
        std::string* target = args[i] == "--xml" ? &options.xmlPath : args[i] == "--html" ? &options.htmlPath : nullptr;
        if (!target) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            std::cerr << command << ": " << args[i] << " needs a file name\n";
            return false;
        }
        *target = args[i + 1];
        // i stays put, because the erase moves the next word into its place: from "--xml a.xml
        // sda", "sda" is then at index 0.
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    }
    if (!options.htmlPath.empty() && !CanRenderHtml()) {
        std::cerr << command << ": --html needs the XSLT renderer, which this build of kelvora-cli does not have"
                  << " (write --xml and open it beside the stylesheets instead)\n";
        return false;
    }
    return true;
}

bool WriteReportFiles(const ReportFileOptions& options, reports::TReportKind kind, const reports::TReportElement& root,
                      const std::string& command) {
    const std::string text = reports::ReportFileText(reports::KindInfo(kind).stylesheet, root);
    std::string error;
    if (!options.xmlPath.empty() && !reports::WriteReportFile(options.xmlPath, text, error)) {
        std::cerr << command << ": " << error << "\n";
        return false;
    }
    if (options.htmlPath.empty()) return true;
    std::string html;
    // HTML is rendered from the text in memory, so --html works without --xml. If it fails, an XML
    // file already written stays.
    if (!RenderHtml(text, reports::InstalledResFolder(ProgramDir), html, error) ||
        !reports::WriteReportFile(options.htmlPath, html, error)) {
        std::cerr << command << ": " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace kv::cli
