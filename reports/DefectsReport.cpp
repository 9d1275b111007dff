/*
 * Turns a SCSI defect list into a report tree with one Record per defect. The kind follows from
 * the format, but the records follow from the list itself: physical places first, then block
 * addresses, under one running number that starts at 1.
 */
#include "reports/DefectsReport.h"

#include <cstdio>

namespace kv::reports {

namespace {

// Four digits at least: 7 becomes "0007", while 12345 keeps all five.
std::string D4(unsigned v) {
    char s[24];
    std::snprintf(s, sizeof s, "%.4u", v);
    return s;
}

}  // namespace

TReportKind DefectsReportKind(scsi::TDefectFormat format) {
    return format == scsi::TDefectFormat::Physical ? TReportKind::DefectsPhysical : TReportKind::DefectsLogical;
}

TReportElement BuildDefectsReport(const TReportHead& head, bool grownList, scsi::TDefectFormat format,
                                  const scsi::TDefectList& list) {
    TReportElement root = MakeReportRoot(head, DefectsReportKind(format));
    root.Set("list", grownList ? "G-List" : "P-List");
    // The records go into the root's first child, so MakeReportRoot must have added one.
    TReportElement& defects = root.children.front();
    if (list.truncated) defects.Set("reported", std::to_string(list.reportedCount));
    unsigned num = 0;
    for (const auto& d : list.physical) {
        TReportElement& r = defects.Add("Record");
        r.Set("Num", D4(++num));
        r.Set("Cylinder", std::to_string(d.cylinder));
        r.Set("Head", std::to_string(d.head));
        r.Set("Sector", std::to_string(d.sector));
    }
    for (const uint32_t lba : list.blocks) {
        TReportElement& r = defects.Add("Record");
        r.Set("Num", D4(++num));
        r.Set("LBA", std::to_string(lba));
    }
    return root;
}

}  // namespace kv::reports
