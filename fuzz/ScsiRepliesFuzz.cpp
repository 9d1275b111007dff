// The SCSI replies behind the SCSI reports and the temperature monitor: the
// input's first byte picks a log page, the supported pages list, a mode page
// or a defect list, the second the page or list asked for; the rest is the
// reply, in a buffer of its own length so that reading past it is caught.
// Each goes through its parser and, when sound, into its report.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "reports/DefectsReport.h"
#include "reports/ScsiIdentityReport.h"
#include "reports/ScsiLogReport.h"
#include "reports/ScsiReplies.h"
#include "tasks/TemperatureReadings.h"

using namespace kv;
using namespace kv::reports;

namespace {

void LogPage(scsi::Reply reply, uint8_t asked) {
    const uint8_t page = asked & 0x3F;
    uint16_t length = 0;
    if (scsi::ParseLogHeader(reply, page, length).empty()) fuzz::Expect(reply.size() >= scsi::kLogHeaderLength);
    scsi::TLogPage parsed;
    if (scsi::ParseLogPage(reply, page, parsed).empty()) {
        TReportElement root = MakeReportRoot(TReportHead{}, TReportKind::ScsiLogPages);
        AddLogPageParameters(root.children.front(), parsed, asked & 0x40 ? "SEAGATE" : "");
        ReportDocumentText(root);
    }
    ScsiTemperatures(reply.data(), reply.size());
}

void ModePages(scsi::Reply reply) {
    TScsiModePages pages;
    for (const auto& [need, page] : pages.Reads()) {
        scsi::TModePage parsed;
        if (!scsi::ParseModePage(reply, need.page, need.length, parsed).empty()) continue;
        fuzz::Expect(parsed.bytes.size() >= need.length);
        *page = std::move(parsed);
    }
    ReportDocumentText(BuildScsiIdentityReport(TReportHead{}, pages, 512));
}

void DefectList(scsi::Reply reply, uint8_t asked) {
    const auto format = asked & 1 ? scsi::TDefectFormat::Block : scsi::TDefectFormat::Physical;
    scsi::TDefectList list;
    if (!scsi::ParseDefectList(reply, format, list).empty()) return;
    fuzz::Expect(list.physical.size() + list.blocks.size() <= list.reportedCount);
    ReportDocumentText(BuildDefectsReport(TReportHead{}, asked & 2, format, list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t asked = data[1];
    const std::vector<uint8_t> bytes(data + 2, data + size);
    const scsi::Reply reply(bytes);
    switch (data[0] % 4) {
        case 0: LogPage(reply, asked); break;
        case 1: {
            std::vector<uint8_t> pages;
            scsi::ParseSupportedPages(reply, pages);
            break;
        }
        case 2: ModePages(reply); break;
        case 3: DefectList(reply, asked); break;
    }
    return 0;
}
