/*
 * Maps each report kind to its fixed texts and file names, and builds the name offered for a saved
 * copy. Both work from constant tables and keep no state.
 */
#include "reports/ReportKinds.h"

#include <array>

namespace kv::reports {

namespace {

// Indexed by the numeric value of TReportKind, so entries must stay in the order of that enum.
// KindInfo uses at(), which throws for a value past the end.
constexpr std::array kKinds = {
    TReportKindInfo{"S.M.A.R.T. atributes for ", "SMART", "SMART.xml", "SMART.xslt"},
    TReportKindInfo{"SCSI Log Pages for ", "SMART", "SMART.xml", "SMART_SCSI.xslt"},
    TReportKindInfo{"Identity Info for ", "ID", "IDEID.xml", "IDEID.xslt"},
    TReportKindInfo{"Identity Info for ", "ID", "SCSIID.xml", "SCSIID.xslt"},
    TReportKindInfo{"SCSI Defects for ", "DEFECTS", "DEFECTS.xml", "DEFECTSP.xslt"},
    TReportKindInfo{"SCSI Defects for ", "DEFECTS", "DEFECTS.xml", "DEFECTSL.xslt"},
    TReportKindInfo{"Drive test result for ", "REPORT", "TEST.xml", "TEST.xslt"},
    TReportKindInfo{"NVMe health information for ", "NVME", "NVME.xml", "NVME.xslt"},
};

struct TSaveEnding {
    const char* captionPart;  // case-sensitive; the first that the caption holds wins
    const char* ending;
};
constexpr std::array kSaveEndings = {
    TSaveEnding{"Identity", "-ID.mht"},
    TSaveEnding{"Drive test", "-TEST.mht"},
    TSaveEnding{"Defects", "-DEFECTS.mht"},
};
constexpr const char* kOtherEnding = "-SMART.mht";

}  // namespace

const TReportKindInfo& KindInfo(TReportKind kind) { return kKinds.at(static_cast<size_t>(kind)); }

// Model "ABC", serial "123" and caption "SCSI Defects for ABC" give "ABC-123-DEFECTS.mht". A
// caption that holds none of the parts, such as the NVMe one, ends in "-SMART.mht".
std::string SuggestedSaveName(const std::string& model, const std::string& serial, const std::string& caption) {
    std::string name = model;
    if (!serial.empty()) name += "-" + serial;
    for (const auto& e : kSaveEndings)
        if (caption.find(e.captionPart) != std::string::npos) return name + e.ending;
    return name + kOtherEnding;
}

}  // namespace kv::reports
