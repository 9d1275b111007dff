// The ATA SMART attribute report: one Property row per attribute record (and
// the extra temperature rows), the state markers "Yellow" and "Red", and for a
// solid-state drive the SSD features derived from its attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reports/ReportHead.h"

namespace kv::reports {

inline constexpr const char* kYellow = "Yellow";
inline constexpr const char* kRed = "Red";

struct TSmartInput {
    const uint8_t* data = nullptr;        // SMART data sector, 512 bytes
    const uint8_t* thresholds = nullptr;  // SMART threshold sector, 512 bytes
    std::string model;
    bool isSSD = false;
    int64_t LBA = 0;
    std::string flashTablePath;  // "flash.ini", read for JMicron-based drives
};

// KelvoraReport with the head, the SMART element and, for a solid-state drive, SSD.
TReportElement BuildSmartReport(const TReportHead& head, const TSmartInput& in);

enum class TVerdict { Good, Yellow, Red };
const char* VerdictText(TVerdict v);  // "good", "yellow", "red"

// The worst state among the report's rows.
TVerdict SmartVerdict(const TReportElement& report);

// The drive's temperature in °C: the first non-zero current reading of
// attribute 194, 231, then 190 (case before airflow). None when there is none.
std::optional<int> SmartTemperature(const uint8_t* data);

}  // namespace kv::reports
