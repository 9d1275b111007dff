/*
 * Reads a drive through IDisk and builds its SMART, NVMe or identity report. Each reader stops at
 * the first failed read and returns the error code in result with the step's name in failedStep,
 * which DriveReportErrorText turns into a message; the root is built only once the reads have
 * succeeded. True SCSI disks are handed to the SCSI readers.
 */
#include "reports/DriveReports.h"

#include "disk/AtaSector.h"
#include "disk/engines/TNVMeDisk.h"
#include "reports/FlashChips.h"
#include "reports/IdentityReport.h"
#include "reports/ScsiDriveReports.h"

namespace kv::reports {

TSmartDriveReport ReadSmartReport(IDisk& disk, const std::string& resFolder) {
    TSmartDriveReport r;
    if (disk.DiskType() == dt::TrueScsi) {
        // Assigns only the base part; the data and threshold sectors stay zero for a SCSI disk.
        static_cast<TDriveReport&>(r) = ReadScsiLogReport(disk);
        return r;
    }
    // Set before the reads and left in place on success, so result, not failedStep, tells whether
    // something failed.
    r.failedStep = "SMART";
    // A drive that refuses SMART ENABLE fails at the read that follows.
    disk.EnableSMART();
    if ((r.result = disk.GetSMARTAtt(r.data.data())) != 0) return r;
    if ((r.result = disk.GetSMARTTresh(r.thresholds.data())) != 0) return r;
    TSmartInput in;
    in.data = r.data.data();
    in.thresholds = r.thresholds.data();
    in.model = disk.Model();
    in.isSSD = disk.isSSD();
    in.LBA = disk.LBA();
    in.flashTablePath = resFolder + kFlashTableFile;
    r.root = BuildSmartReport(MakeReportHead(disk), in);
    return r;
}

TNvmeDriveReport ReadNvmeReport(IDisk& disk) {
    TNvmeDriveReport r;
    r.failedStep = "SMART";
    std::vector<uint8_t> identify(nvme::kIdentifyBytes);
    uint32_t len = static_cast<uint32_t>(identify.size());
    if ((r.result = disk.ExecuteCommand(NvmeIdentifyCommand(nvme::kCnsController), identify.data(), len)) != 0) {
        // The step was preset to "SMART" for the health log, so a failed identify has to rename
        // it.
        r.failedStep = "ID";
        return r;
    }
    r.healthLog.assign(nvme::kHealthLogBytes, 0);
    len = static_cast<uint32_t>(r.healthLog.size());
    if ((r.result = disk.ExecuteCommand(NvmeLogPageCommand(nvme::kLogHealth), r.healthLog.data(), len)) != 0) return r;
    TNvmeInput in;
    in.health = r.health = nvme::ParseHealthLog(r.healthLog.data());
    in.controller = nvme::ParseControllerIdentity(identify.data());
    in.sectorSize = disk.SectorSize();
    r.verdict = NvmeVerdict(r.health);
    r.root = BuildNvmeReport(MakeReportHead(disk), in);
    return r;
}

TDriveReport ReadIdentityReport(IDisk& disk) {
    if (disk.DiskType() == dt::TrueScsi) return ReadScsiIdentityReport(disk);
    TDriveReport r;
    r.failedStep = "ID";
    r.kind = TReportKind::AtaIdentity;
    ata::Sector identify{};
    if ((r.result = disk.GetID(identify.data())) != 0) return r;
    r.root = BuildIdentityReport(MakeReportHead(disk), identify.data(), disk.ControllerType());
    return r;
}

std::string DriveReportErrorText(const TDriveReport& r, const std::string& codeText) {
    // A composed message replaces the whole text, and codeText is then ignored.
    if (!r.message.empty()) return r.message;
    return std::string(r.failedStep) + " Error : " + codeText;
}

}  // namespace kv::reports
