// The ATA identity report: what a drive's IDENTIFY DEVICE data declares about
// addressing, geometry, transfer modes, interface and optional features, as
// Main, DMA, PIO and Feature rows with a Name and a Value.
#pragma once

#include <cstdint>
#include <string>

#include "reports/ReportHead.h"

namespace kv::reports {

// KelvoraReport with the head and the ID element. identify holds 512 bytes;
// controller is the text naming what the drive is attached through.
TReportElement BuildIdentityReport(const TReportHead& head, const uint8_t* identify, const std::string& controller);

}  // namespace kv::reports
