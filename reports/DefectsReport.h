// The SCSI defect list report: the grown (G-List) or primary (P-List) list of
// defective places, one Record per defect, in physical or logical format.
#pragma once

#include "reports/ReportHead.h"
#include "reports/ScsiReplies.h"

namespace kv::reports {

// The kind of report (and so the stylesheet) of a format.
TReportKind DefectsReportKind(scsi::TDefectFormat format);

// KelvoraReport with the head, the list attribute and the DEFECTS element.
// A list longer than the reply could hold gives DEFECTS a "reported" count of
// the descriptors the drive named.
TReportElement BuildDefectsReport(const TReportHead& head, bool grownList, scsi::TDefectFormat format,
                                  const scsi::TDefectList& list);

}  // namespace kv::reports
