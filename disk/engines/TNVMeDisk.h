// Engine for NVMe drives: identity from Identify Controller and Identify
// Namespace, health from the SMART / Health Information log, the drive's own
// Device Self-test. No ATA or SCSI command reaches it: those operations are
// refused. A drive that answers no NVMe admin command (no rights, a platform
// without the pass-through) is left with sector access only, as the generic
// engine leaves it.
#pragma once

#include "disk/NvmeData.h"
#include "disk/engines/TSectorOnlyDisk.h"

namespace kv {

// ExecuteCommand codes of this engine: low byte the admin opcode, high byte
// the CNS of an identify or the identifier of a log page; Len the buffer size,
// in and out.
inline constexpr uint16_t NvmeIdentifyCommand(uint8_t cns) {
    return static_cast<uint16_t>(cns << 8 | platform::kNvmeIdentify);
}
inline constexpr uint16_t NvmeLogPageCommand(uint8_t logId) {
    return static_cast<uint16_t>(logId << 8 | platform::kNvmeGetLogPage);
}

class TNVMeDisk : public TSectorOnlyDisk {
public:
    using TSectorOnlyDisk::TSectorOnlyDisk;

    void Identify() override;

    // The health log is always on: there is nothing to enable, and it cannot be turned off.
    uint32_t EnableSMART() override { return Report({}); }
    // 1 short, 2 extended, 127 abort; anything else is refused.
    uint32_t SMARTTest(uint8_t param) override;
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;

    // The identity found at creation (empty strings when the drive did not answer).
    const nvme::TControllerIdentity& ControllerIdentity() const { return fController; }
    uint32_t NamespaceId() const { return fNamespaceId; }

private:
    TDiskResult Admin(platform::NvmeAdminRequest request);

    nvme::TControllerIdentity fController;
    uint32_t fNamespaceId = 1;
};

}  // namespace kv
