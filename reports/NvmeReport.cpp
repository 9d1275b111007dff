/*
 * Formats an NVMe health log as report rows and judges it. BuildNvmeReport writes the verdict
 * first, then the health rows into the root's first child, then a separate Identity element.
 * SpareImage and WearImage serve both the row marks and NvmeVerdict, so the two agree: a red
 * verdict comes with at least one red row, and a yellow one with a yellow row and no red.
 */
#include "reports/NvmeReport.h"

#include <cstdio>

namespace kv::reports {

namespace {

std::string Hex2(uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

std::string Celsius(uint16_t kelvin) { return std::to_string(nvme::KelvinToCelsius(kelvin)) + " C"; }

// Data units are thousands of 512-byte units; shown with the decimal size.
std::string DataUnits(const nvme::TCounter& c) {
    std::string text = c.Decimal();
    // The size is added only while the byte count fits in 64 bits; beyond that the count stands
    // alone. For example 2000000 units are 1024000000000 bytes and read "2000000 (1024.0 GB)".
    if (c.high == 0 && c.low < UINT64_MAX / 512000) {
        const double gb = static_cast<double>(c.low) * 512000.0 / 1e9;
        char size[48];
        std::snprintf(size, sizeof size, " (%.1f GB)", gb);
        text += size;
    }
    return text;
}

void Row(TReportElement& body, const char* name, const std::string& value, const char* image = "") {
    TReportElement& r = body.Add("Property");
    r.Set("Name", name);
    r.Set("Value", value);
    r.Set("Image", image);
}

// Spare equal to the threshold is not marked: with a threshold of 10, 10 stays plain and 9 turns
// red.
const char* SpareImage(const nvme::THealthLog& h) { return h.availableSpare < h.availableSpareThreshold ? kRed : ""; }

// The red limit is tested first because such values also pass the yellow one: 89 is unmarked, 90
// to 99 are yellow, and 100 or more is red.
const char* WearImage(const nvme::THealthLog& h) {
    if (h.percentageUsed >= kNvmeWearRed) return kRed;
    if (h.percentageUsed >= kNvmeWearYellow) return kYellow;
    return "";
}

void Feature(TReportElement& e, const char* name, const std::string& value) {
    TReportElement& f = e.Add("Feature");
    f.Set("Name", name);
    f.Set("Value", value);
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

TVerdict NvmeVerdict(const nvme::THealthLog& h) {
    // WearImage(h) == kRed compares pointers, not text, so WearImage has to return kRed itself.
    // The dereferences test for a non-empty string.
    if (h.criticalWarning != 0 || *SpareImage(h) || WearImage(h) == kRed) return TVerdict::Red;
    return *WearImage(h) ? TVerdict::Yellow : TVerdict::Good;
}

TReportElement BuildNvmeReport(const TReportHead& head, const TNvmeInput& in) {
    TReportElement root = MakeReportRoot(head, TReportKind::NvmeHealth);
    TReportElement& body = root.children.front();
    const nvme::THealthLog& h = in.health;
    body.Set("Verdict", VerdictText(NvmeVerdict(h)));

    std::string warnings;
    for (const auto& name : nvme::CriticalWarningNames(h.criticalWarning))
        warnings += (warnings.empty() ? "" : ", ") + name;
    // The bits are set but none has a name. When named and unnamed bits are mixed, only the names
    // are listed and the hexadecimal value shows the rest.
    if (h.criticalWarning && warnings.empty()) warnings = "reserved bits";
    Row(body, "Critical warning", Hex2(h.criticalWarning) + (warnings.empty() ? "" : " (" + warnings + ")"),
        h.criticalWarning ? kRed : "");
    // The mark follows the drive's own warning bit, not a comparison of the temperature with a
    // limit.
    Row(body, "Composite temperature", Celsius(h.compositeKelvin),
        (h.criticalWarning & nvme::cwTemperature) ? kRed : "");
    for (size_t i = 0; i < h.sensorKelvin.size(); ++i) {
        // A sensor that reads 0 is skipped, but the others keep their numbers: with the second at
        // 0, the rows are sensor 1 and sensor 3.
        if (h.sensorKelvin[i] == 0) continue;
        const std::string name = "Temperature sensor " + std::to_string(i + 1);
        Row(body, name.c_str(), Celsius(h.sensorKelvin[i]));
    }
    Row(body, "Available spare", std::to_string(h.availableSpare) + " %", SpareImage(h));
    Row(body, "Available spare threshold", std::to_string(h.availableSpareThreshold) + " %");
    Row(body, "Percentage used", std::to_string(h.percentageUsed) + " %", WearImage(h));
    Row(body, "Data units read", DataUnits(h.dataUnitsRead));
    Row(body, "Data units written", DataUnits(h.dataUnitsWritten));
    Row(body, "Host read commands", h.hostReadCommands.Decimal());
    Row(body, "Host write commands", h.hostWriteCommands.Decimal());
    Row(body, "Controller busy time (minutes)", h.controllerBusyMinutes.Decimal());
    Row(body, "Power cycles", h.powerCycles.Decimal());
    Row(body, "Power-on hours", h.powerOnHours.Decimal());
    Row(body, "Unsafe shutdowns", h.unsafeShutdowns.Decimal());
    Row(body, "Media and data integrity errors", h.mediaErrors.Decimal());
    Row(body, "Error information log entries", h.errorLogEntries.Decimal());
    Row(body, "Warning temperature time (minutes)", std::to_string(h.warningTemperatureMinutes));
    Row(body, "Critical temperature time (minutes)", std::to_string(h.criticalTemperatureMinutes));

    // The health rows are complete by now; body refers to a child of root and is not used after
    // this new child is added.
    TReportElement& id = root.Add("Identity");
    Feature(id, "LBA format", std::to_string(in.sectorSize) + " bytes");
    Feature(id, "Device self-test", YesNo(in.controller.selfTest));
    Feature(id, "Sanitize", YesNo(in.controller.sanitize));
    Feature(id, "Volatile write cache", YesNo(in.controller.volatileWriteCache));
    // A threshold of 0 means that the drive states none, so its row is left out; the critical
    // threshold is treated alike.
    if (in.controller.warningTemperatureK)
        Feature(id, "Warning temperature threshold", Celsius(in.controller.warningTemperatureK));
    if (in.controller.criticalTemperatureK)
        Feature(id, "Critical temperature threshold", Celsius(in.controller.criticalTemperatureK));
    return root;
}

}  // namespace kv::reports
