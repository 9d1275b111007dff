// The NVMe health report: one Property row per field of the SMART / Health
// Information log, marked "Yellow" or "Red" as it bears on the drive's health,
// then the identity features that matter. Same head as every drive report.
#pragma once

#include <optional>

#include "disk/NvmeData.h"
#include "reports/ReportHead.h"
#include "reports/SmartReport.h"

namespace kv::reports {

struct TNvmeInput {
    nvme::THealthLog health;
    nvme::TControllerIdentity controller;
    int64_t sectorSize = 512;
};

// Percentage used from which the drive is worth a look, and the rated endurance.
inline constexpr int kNvmeWearYellow = 90;
inline constexpr int kNvmeWearRed = 100;

// KelvoraReport with the head, NVME (the health rows) and Identity (features).
TReportElement BuildNvmeReport(const TReportHead& head, const TNvmeInput& in);

// Red: any critical warning bit, available spare below its threshold, or the
// rated endurance used up; yellow: close to it; good otherwise.
TVerdict NvmeVerdict(const nvme::THealthLog& health);

}  // namespace kv::reports
