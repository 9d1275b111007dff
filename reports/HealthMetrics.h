// Drive health in the Prometheus text exposition format, for node_exporter's
// textfile collector: each metric family once with its help and type, then
// every drive's samples, labelled by device and serial.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "reports/DriveReports.h"

namespace kv::reports {

struct TMetricDrive {
    std::string device;  // the path the drive was opened by
    std::string model;
    std::string serial;
    std::string firmware;
    std::string kind;  // "ata", "nvme", "scsi"
};

class THealthMetrics {
public:
    // kelvora_drive_info: one per drive listed, whatever could be read.
    void AddDrive(const TMetricDrive& drive);
    // kelvora_health_read 0: the drive's health could not be read.
    void AddUnread(const TMetricDrive& drive);
    // The SMART attributes (value, worst, threshold, raw), temperature and
    // verdict; of a SCSI disk's log page report the temperature and verdict.
    void AddSmart(const TMetricDrive& drive, const TSmartDriveReport& report, bool isSSD);
    // The NVMe health log's figures and the verdict.
    void AddNvme(const TMetricDrive& drive, const TNvmeDriveReport& report);

    std::string Text() const;

private:
    using Labels = std::vector<std::pair<std::string, std::string>>;
    void Sample(const char* family, const Labels& labels, double value);
    void Health(const TMetricDrive& drive, TVerdict verdict, const int* celsius);
    static Labels DriveLabels(const TMetricDrive& drive);

    std::map<std::string, std::vector<std::string>> fSamples;  // family -> its sample lines
};

// A label value with backslash, double quote and line feed escaped as the format requires.
std::string PrometheusLabelValue(const std::string& text);

}  // namespace kv::reports
