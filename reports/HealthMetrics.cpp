/*
 * Turns drive reports that are already built into Prometheus text: the Add methods format samples
 * as finished lines and Text joins them. Each line passes through Sample, which files it in
 * fSamples under its family name, so drives can be added one after another while the output stays
 * grouped by family. Health writes the read, verdict and temperature samples that SMART and NVMe
 * drives share. Nothing is removed from fSamples, so adding a drive twice repeats its lines. Text
 * takes the families and their order from kFamilies; a family missing there would be collected but
 * not written.
 */
#include "reports/HealthMetrics.h"

#include <charconv>

#include "disk/SmartSector.h"
#include "platform/Text.h"
#include "reports/AttributeNames.h"
#include "reports/ModelVendor.h"
#include "reports/ScsiDriveReports.h"
#include "reports/SsdController.h"

namespace kv::reports {

namespace {

// The name has to match the string given to Sample letter for letter, since Text looks the samples
// up by it. Type and help go to the output unescaped, so help has to stay on one line and free of
// backslashes.
struct TFamily {
    const char* name;
    const char* type;
    const char* help;
};

// Every family written, in the order of the file.
constexpr TFamily kFamilies[] = {
    {"kelvora_drive_info", "gauge", "A drive Kelvora lists, with its identity (always 1)."},
    {"kelvora_health_read", "gauge", "1 when the drive's health was read, 0 when reading it failed."},
    {"kelvora_health_verdict", "gauge", "The health report's verdict: 0 good, 1 yellow (watch it), 2 red (failing)."},
    {"kelvora_temperature_celsius", "gauge", "The drive's temperature."},
    {"kelvora_smart_attribute_value", "gauge", "A SMART attribute's normalised value."},
    {"kelvora_smart_attribute_worst", "gauge", "A SMART attribute's worst normalised value."},
    {"kelvora_smart_attribute_threshold", "gauge", "A SMART attribute's threshold (0: it never fails)."},
    {"kelvora_smart_attribute_raw", "gauge", "A SMART attribute's six raw bytes as one number."},
    {"kelvora_nvme_critical_warning", "gauge", "The NVMe health log's critical warning bits."},
    {"kelvora_nvme_available_spare_percent", "gauge", "NVMe available spare."},
    {"kelvora_nvme_available_spare_threshold_percent", "gauge", "NVMe available spare threshold."},
    {"kelvora_nvme_percentage_used", "gauge", "NVMe estimate of the life used (may exceed 100)."},
    {"kelvora_nvme_data_units_read_total", "counter", "NVMe data units read (thousands of 512-byte units)."},
    {"kelvora_nvme_data_units_written_total", "counter", "NVMe data units written (thousands of 512-byte units)."},
    {"kelvora_nvme_power_cycles_total", "counter", "NVMe power cycles."},
    {"kelvora_nvme_power_on_seconds_total", "counter", "NVMe power-on time (counted by the drive in hours)."},
    {"kelvora_nvme_unsafe_shutdowns_total", "counter", "NVMe unsafe shutdowns."},
    {"kelvora_nvme_media_errors_total", "counter", "NVMe unrecovered data integrity errors."},
    {"kelvora_nvme_error_log_entries_total", "counter", "NVMe error information log entries."},
};

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// double, whatever the locale: 1 gives "1", 0.5 gives "0.5". Such a text needs at most 24
// characters, so the buffer suffices and the error code is not looked at.
std::string Number(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// Joins the halves of a 128-bit counter as high * 2^64 + low. A double holds every integer up to
// 2^53 exactly; larger counts may be rounded.
double CounterValue(const nvme::TCounter& c) { return double(c.high) * 18446744073709551616.0 + double(c.low); }

int VerdictNumber(TVerdict v) { return v == TVerdict::Red ? 2 : v == TVerdict::Yellow ? 1 : 0; }

}  // namespace

std::string PrometheusLabelValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed. As unsigned, bytes from 0x80 up compare above 0x7E and become
        // '?', so a two-byte UTF-8 letter turns into two question marks.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        // Label values must be UTF-8; drive text is not promised to be.
        else
            out += (u < 0x20 || u > 0x7E) ? '?' : c;
    }
    return out;
}

// Model and firmware are left to kelvora_drive_info, which carries the same two labels and so can
// be joined to the other samples.
THealthMetrics::Labels THealthMetrics::DriveLabels(const TMetricDrive& drive) {
    return {{"device", drive.device}, {"serial", drive.serial}};
}

// Builds a line such as kelvora_health_read{device="sda",serial="S1"} 1. Label values are escaped
// here, so callers pass raw text; the family and the label names are written as they are.
void THealthMetrics::Sample(const char* family, const Labels& labels, double value) {
    std::string line = family;
    line += '{';
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i) line += ',';
        line += labels[i].first + "=\"" + PrometheusLabelValue(labels[i].second) + '"';
    }
    line += "} " + Number(value);
    fSamples[family].push_back(std::move(line));
}

void THealthMetrics::AddDrive(const TMetricDrive& drive) {
    Sample("kelvora_drive_info",
           {{"device", drive.device},
            {"serial", drive.serial},
            {"model", drive.model},
            {"firmware", drive.firmware},
            {"kind", drive.kind}},
           1);
}

void THealthMetrics::AddUnread(const TMetricDrive& drive) { Sample("kelvora_health_read", DriveLabels(drive), 0); }

// A null celsius means no temperature is known; the sample is then left out, because a 0 would
// read as a real temperature. The pointer is used only during the call, so callers may point at a
// local.
void THealthMetrics::Health(const TMetricDrive& drive, TVerdict verdict, const int* celsius) {
    const Labels labels = DriveLabels(drive);
    Sample("kelvora_health_read", labels, 1);
    Sample("kelvora_health_verdict", labels, VerdictNumber(verdict));
    if (celsius) Sample("kelvora_temperature_celsius", labels, *celsius);
}

void THealthMetrics::AddSmart(const TMetricDrive& drive, const TSmartDriveReport& report, bool isSSD) {
    // A SCSI disk's report is its log pages: their verdict and temperature, no attributes.
    if (report.kind == TReportKind::ScsiLogPages) {
        const std::optional<int> celsius = ScsiLogTemperature(report.root);
        Health(drive, SmartVerdict(report.root), celsius ? &*celsius : nullptr);
        return;
    }
    const uint8_t* data = report.data.data();
    const std::optional<int> celsius = SmartTemperature(data);
    Health(drive, SmartVerdict(report.root), celsius ? &*celsius : nullptr);
    // Attribute names depend on the maker and, for solid-state drives, on the controller, so both
    // are settled once before the loop.
    const std::string vendor = DetectModelVendor(drive.model, isSSD);
    const std::string controller = isSSD ? DetectSsdController(data) : "UNKNOWN";
    for (size_t i = 0, n = smart::AttributeCount(data); i < n; ++i) {
        const smart::Attribute a = smart::RecordAt(data, i);
        // Labels start afresh for each attribute; reusing them would pile up id and name pairs.
        Labels labels = DriveLabels(drive);
        labels.emplace_back("id", std::to_string(a.Id()));
        // The report pads names to line up its columns.
        labels.emplace_back("name", platform::TrimEnd(AttributeName(a.Id(), vendor, controller, isSSD)));
        Sample("kelvora_smart_attribute_value", labels, a.Value());
        Sample("kelvora_smart_attribute_worst", labels, a.Worst());
        Sample("kelvora_smart_attribute_threshold", labels, smart::ThresholdAt(report.thresholds.data(), i));
        // Six bytes give at most 2^48 - 1, which a double holds exactly.
        Sample("kelvora_smart_attribute_raw", labels, double(a.Raw48()));
    }
}

void THealthMetrics::AddNvme(const TMetricDrive& drive, const TNvmeDriveReport& report) {
    const nvme::THealthLog& h = report.health;
    // The conversion also runs for 0 kelvin, but that result is dropped: 0 stands for no reading,
    // and Health then gets a null pointer.
    const int celsius = nvme::KelvinToCelsius(h.compositeKelvin);
    Health(drive, report.verdict, h.compositeKelvin ? &celsius : nullptr);
    const Labels labels = DriveLabels(drive);
    Sample("kelvora_nvme_critical_warning", labels, h.criticalWarning);
    Sample("kelvora_nvme_available_spare_percent", labels, h.availableSpare);
    Sample("kelvora_nvme_available_spare_threshold_percent", labels, h.availableSpareThreshold);
    Sample("kelvora_nvme_percentage_used", labels, h.percentageUsed);
    Sample("kelvora_nvme_data_units_read_total", labels, CounterValue(h.dataUnitsRead));
    Sample("kelvora_nvme_data_units_written_total", labels, CounterValue(h.dataUnitsWritten));
    Sample("kelvora_nvme_power_cycles_total", labels, CounterValue(h.powerCycles));
    // The family is in seconds, so 2 hours become 7200.
    Sample("kelvora_nvme_power_on_seconds_total", labels, CounterValue(h.powerOnHours) * 3600);
    Sample("kelvora_nvme_unsafe_shutdowns_total", labels, CounterValue(h.unsafeShutdowns));
    Sample("kelvora_nvme_media_errors_total", labels, CounterValue(h.mediaErrors));
    Sample("kelvora_nvme_error_log_entries_total", labels, CounterValue(h.errorLogEntries));
}

std::string THealthMetrics::Text() const {
    std::string text;
    for (const TFamily& f : kFamilies) {
        const auto samples = fSamples.find(f.name);
        // A family without samples loses its HELP and TYPE lines too, as the NVMe families do when
        // no NVMe drive was added.
        if (samples == fSamples.end()) continue;
        text += std::string("# HELP ") + f.name + ' ' + f.help + "\n# TYPE " + f.name + ' ' + f.type + '\n';
        for (const std::string& line : samples->second) text += line + '\n';
    }
    return text;
}

}  // namespace kv::reports
