// The head every report document starts with, the report time text, and the
// way report files are written.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "disk/IDisk.h"
#include "reports/ReportDocument.h"
#include "reports/ReportKinds.h"

namespace kv::reports {

inline constexpr const char* kReportApp = "KELVORA v4.0";

struct TReportHead {
    std::string app = kReportApp;
    std::string model;
    std::string firmware;
    std::string serial;
    std::string LBA;
    bool hasSsdFlag = true;  // the surface-test report has no isSSD attribute
    bool isSSD = false;
    std::string time;
};

// "976773168 (500 GB)": the sector count, and the decimal gigabytes when there is at least one.
std::string CapacityText(int64_t sectors, int64_t sectorSize);

// Head of a drive report (LBA with gigabytes, isSSD, the time now).
TReportHead MakeReportHead(const IDisk& disk);
// Head of the surface-test report: plain LBA count, no isSSD.
TReportHead MakeTestReportHead(const IDisk& disk);

// The root element KelvoraReport with the head attributes in their order and
// the kind's body element as its first child.
TReportElement MakeReportRoot(const TReportHead& head, TReportKind kind);

// Local date and time in the user's locale, plain ASCII (see ReportHead.cpp).
std::string ReportTimeText();

// The report file text: the stylesheet instruction, then the document; CR LF line ends.
std::string ReportFileText(const std::string& stylesheet, const TReportElement& root);

// Writes text to path; a write that fails half-way never replaces a good file.
// False (with error set) when the file cannot be written.
bool WriteReportFile(const std::string& path, const std::string& text, std::string& error);
// The same for a file written piece by piece: write puts it into the stream and
// answers false when it could not have all of it.
bool WriteReportFile(const std::string& path, const std::function<bool(std::ostream&)>& write, std::string& error);

}  // namespace kv::reports
