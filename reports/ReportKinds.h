// The kinds of report: window caption, body element, file and stylesheet of
// each, and the ending of the name a saved copy is offered under.
#pragma once

#include <string>

namespace kv::reports {

enum class TReportKind {
    AtaSmart,
    ScsiLogPages,
    AtaIdentity,
    ScsiIdentity,
    DefectsPhysical,
    DefectsLogical,
    SurfaceTest,
    NvmeHealth
};

struct TReportKindInfo {
    const char* caption;     // followed by the drive model
    const char* body;        // element under KelvoraReport
    const char* file;        // in the report folder
    const char* stylesheet;  // named by the processing instruction, beside the file
};

const TReportKindInfo& KindInfo(TReportKind kind);

// Suggested name of a saved report: model, "-" and serial when there is one,
// then an ending chosen from the window caption.
std::string SuggestedSaveName(const std::string& model, const std::string& serial, const std::string& caption);

}  // namespace kv::reports
