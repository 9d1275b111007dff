// Reading a drive and building its SMART or identity report: what the desktop
// window and the terminal both run.
#pragma once

#include <cstdint>
#include <string>

#include "disk/IDisk.h"
#include "disk/SmartSector.h"
#include "reports/ReportHead.h"
#include "reports/SmartReport.h"

namespace kv::reports {

struct TDriveReport {
    uint32_t result = 0;  // 0, or the disk operation's error code
    const char* failedStep = "";  // "SMART" or "ID": the prefix of the error message
    TReportElement root;
};

struct TSmartDriveReport : TDriveReport {
    smart::Sector data{};
    smart::Sector thresholds{};
};

// Enables SMART (result not examined), reads the data and threshold sectors and
// builds the report. resFolder holds flash.ini.
TSmartDriveReport ReadSmartReport(IDisk& disk, const std::string& resFolder);

// Reads IDENTIFY DEVICE and builds the identity report.
TDriveReport ReadIdentityReport(IDisk& disk);

// "SMART Error : " or "ID Error : " and the text for the code.
std::string DriveReportErrorText(const TDriveReport& r, const std::string& codeText);

}  // namespace kv::reports
