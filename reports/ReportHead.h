// The head every report document starts with, the report time text, and the
// way report files are written into the res folder.
#pragma once

#include <string>

#include "disk/IDisk.h"

namespace kv::reports {

inline constexpr const char* kReportApp = "KELVORA v4.0";

struct TReportHead {
    std::string app = kReportApp;
    std::string model;
    std::string firmware;
    std::string serial;
    std::string LBA;     // decimal
    std::string time;    // ReportTimeText()
};

// Head of a drive's report; LBA is the plain decimal sector count.
TReportHead MakeReportHead(const IDisk& disk);

// Local date and time in the user's locale, plain ASCII (see ReportHead.cpp).
std::string ReportTimeText();

// The two lines of a report file: the stylesheet instruction, then the document
// text; CR LF line ends. False (with error set) when the file cannot be written.
bool WriteReportFile(const std::string& path, const std::string& stylesheet, const std::string& documentText,
                     std::string& error);

}  // namespace kv::reports
