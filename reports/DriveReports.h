// Reading a drive and building its SMART or identity report: what the desktop
// window and the terminal both run. A true SCSI disk gets its log page and
// mode page reports instead (ScsiDriveReports.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/IDisk.h"
#include "disk/NvmeData.h"
#include "disk/SmartSector.h"
#include "reports/NvmeReport.h"
#include "reports/ReportHead.h"
#include "reports/SmartReport.h"

namespace kv::reports {

struct TDriveReport {
    uint32_t result = 0;          // 0, or the disk operation's error code
    const char* failedStep = "";  // "SMART" or "ID": the prefix of the error message
    std::string message;          // the whole error message, when the reader composed it
    TReportKind kind = TReportKind::AtaSmart;
    TReportElement root;
};

struct TSmartDriveReport : TDriveReport {
    smart::Sector data{};
    smart::Sector thresholds{};
};

// Enables SMART (result not examined), reads the data and threshold sectors and
// builds the report. resFolder holds flash.ini.
TSmartDriveReport ReadSmartReport(IDisk& disk, const std::string& resFolder);

struct TNvmeDriveReport : TDriveReport {
    std::vector<uint8_t> healthLog;  // the SMART / Health Information log as read
    nvme::THealthLog health;
    TVerdict verdict = TVerdict::Good;
};

// An NVMe drive (DiskType NvmeAdmin): reads Identify Controller and the health
// log and builds its report.
TNvmeDriveReport ReadNvmeReport(IDisk& disk);

// Reads IDENTIFY DEVICE and builds the identity report.
TDriveReport ReadIdentityReport(IDisk& disk);

// "SMART Error : " or "ID Error : " and the text for the code, or the reader's own message.
std::string DriveReportErrorText(const TDriveReport& r, const std::string& codeText);

}  // namespace kv::reports
