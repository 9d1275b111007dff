// Reading a SCSI or SAS disk's identity (mode pages), log pages and defect
// lists and building their reports; the drive report entry points branch here
// for a true SCSI disk.
#pragma once

#include "reports/DriveReports.h"
#include "reports/ScsiReplies.h"

namespace kv::reports {

// GetID (its result only), then mode pages 4, 3, 8 and 1. A page the drive
// refuses as an illegal request gives "Not Reported" rows; any other failure
// ends the report.
TDriveReport ReadScsiIdentityReport(IDisk& disk);

// Page 0 for the supported pages, then each of them: its header for its length,
// then the whole page.
TDriveReport ReadScsiLogReport(IDisk& disk);

// The grown or primary list in the physical or logical format. The primary list
// in the logical format is refused before anything reaches the drive.
TDriveReport ReadDefectsReport(IDisk& disk, bool physicalFormat, bool grownList);

// The temperature of a log page report (page 13, parameter 0), when it has one.
std::optional<int> ScsiLogTemperature(const TReportElement& root);

}  // namespace kv::reports
