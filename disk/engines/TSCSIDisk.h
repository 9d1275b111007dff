// Engine for disks the platform presents as SCSI devices (bus code "SCS"):
// SCSI and SAS disks, and ATA disks behind SCSI layers (AHCI, RAID), reached
// through SAT or the direct ATA transports. Also carries the SCSI commands of
// the reports and the temperature monitor (MODE SENSE, LOG SENSE, READ DEFECT DATA).
#pragma once

#include <array>

#include "disk/engines/TAtaCommandDisk.h"

namespace kv {

class TSCSIDisk : public TAtaCommandDisk {
public:
    using TAtaCommandDisk::TAtaCommandDisk;
    void Identify() override;

    // SCSI paths give the INQUIRY reply.
    uint32_t GetID(uint8_t* Buff) override;
    // START STOP UNIT on every code.
    uint32_t SpinDown() override;
    uint32_t SpinUp() override;
    // 0x15 MODE SENSE (6), 0x37 READ DEFECT DATA (10), 0x4D LOG SENSE, 0xFB the
    // vendor power-management command; the high byte is the command's parameter.
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;

    // Sub-kind 2: behind a SCSI-class controller without the ATA marker; no ATA attempt.
    static constexpr int32_t kSubKindScsiController = 2;
    static constexpr size_t kInquiryLength = 96;
    // First version descriptor that keeps a disk off the SCSI paths.
    static constexpr uint16_t kExcludedVersionDescriptor = 0x0077;

protected:
    bool OwnsAtaCode(uint32_t code) const override;

private:
    void IdentifyAtaDrive(const uint8_t* id);
    void IdentifyScsiPaths(const std::array<uint8_t, kInquiryLength>& inquiry);
    void Demote();
    TDiskResult RunScsiCommand(const std::vector<uint8_t>& cdb, uint32_t dataLength, uint8_t* Buff,
                               uint32_t buffLength);
};

}  // namespace kv
