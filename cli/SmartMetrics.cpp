/*
 * Walks DiskList once in a started session: each drive is entered in one metrics object, its
 * health is added where there is a way to read it, and the collected text goes to the file in a
 * single write at the end. A drive that cannot be read is marked unread and named on standard
 * error, and the loop goes on to the next. So the exit code depends only on the session starting
 * and the file being written.
 */
#include "cli/SmartMetrics.h"

#include <iostream>

#include "disk/ResultText.h"
#include "disk/Startup.h"
#include "platform/Device.h"
#include "reports/HealthMetrics.h"
#include "reports/ReportFolder.h"
#include "reports/ReportHead.h"

namespace kv::cli {

namespace {

// A type that matches none of the tests is labelled "ata", so a new kind of drive needs its own
// line here.
const char* KindOf(uint32_t type) {
    if (type == dt::NvmeAdmin) return "nvme";
    if (type == dt::TrueScsi || type == dt::ScsiInquiryOnly) return "scsi";
    return "ata";
}

// Adds the drive's health; false (with the reason on standard error) when it could not be read.
bool AddHealth(reports::THealthMetrics& metrics, const reports::TMetricDrive& drive, IDisk& disk) {
    const uint32_t type = disk.DiskType();
    std::string error;
    // Tested before either report is read, so that the reason given is the open error and not a
    // failed command.
    if (!disk.DevHandle()->isOpen()) {
        error = platform::ErrorText(disk.DevHandle()->openError());
    } else if (type == dt::NvmeAdmin) {
        const auto report = reports::ReadNvmeReport(disk);
        if (report.result == 0) {
            metrics.AddNvme(drive, report);
            return true;
        }
        error = reports::DriveReportErrorText(report, ResultText(disk, report.result));
    } else {
        const auto report = reports::ReadSmartReport(disk, reports::InstalledResFolder(ProgramDir));
        if (report.result == 0) {
            metrics.AddSmart(drive, report, disk.isSSD());
            return true;
        }
        error = reports::DriveReportErrorText(report, ResultText(disk, report.result));
    }
    metrics.AddUnread(drive);
    std::cerr << "smart: " << drive.device << ": " << error << "\n";
    return false;
}

}  // namespace

int WriteSmartMetrics(const SessionOptions& sessionOptions, const std::string& file) {
    Session session;
    if (!session.Start(sessionOptions)) {
        std::cerr << "kelvora-cli: " << session.error << "\n";
        return 1;
    }
    reports::THealthMetrics metrics;
    for (int i = 0; i < DiskList.Count(); ++i) {
        IDisk& disk = *DiskList.GetItem(i);
        const reports::TMetricDrive drive{disk.DevID(), disk.Model(), disk.Serial(), disk.Firmware(),
                                          KindOf(disk.DiskType())};
        metrics.AddDrive(drive);
        // A drive that could not be opened is marked unread whatever it is.
        const uint32_t type = disk.DiskType();
        // An open drive with none of these keeps only its AddDrive entry: no health, no unread
        // mark and no message.
        const bool hasHealth = disk.SMARTSupport() || type == dt::NvmeAdmin || type == dt::TrueScsi;
        // The result can be dropped because AddHealth has already marked the drive and printed the
        // reason.
        if (!disk.DevHandle()->isOpen() || hasHealth) AddHealth(metrics, drive, disk);
    }
    std::string error;
    if (!reports::WriteReportFile(file, metrics.Text(), error)) {
        std::cerr << "smart: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kv::cli
