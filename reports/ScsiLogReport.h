// The SCSI log page report: every parameter of the log pages a drive keeps,
// as Property rows with the page, the parameter, a description and a value;
// temperatures, error counters and failure-prediction events are marked.
#pragma once

#include <cstdint>
#include <string>

#include "reports/ReportDocument.h"
#include "reports/ScsiReplies.h"

namespace kv::reports {

// Adds the rows of one page to the SMART element. vendor: DetectModelVendor's answer.
void AddLogPageParameters(TReportElement& smart, const scsi::TLogPage& page, const std::string& vendor);

// The description of a parameter by the page byte as received and the low byte of its code.
std::string LogParameterDescription(uint8_t pageByte, uint8_t parameter, const std::string& vendor);

}  // namespace kv::reports
