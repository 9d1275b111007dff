/*
 * Builds NVMe admin requests and turns their two kinds of failure, platform error and drive
 * status, into one TDiskResult. Identify goes through ExecuteCommand like an outside caller, first
 * for the controller and then for the namespace, and falls back to the platform's length when
 * either gives nothing usable. The namespace number must be settled before the second query, since
 * ExecuteCommand puts fNamespaceId into it.
 */
#include "disk/engines/TNVMeDisk.h"

#include <vector>

namespace kv {

namespace {

// A log page's length goes as a count of dwords less one, split over dwords 10 and 11.
void SetLogLength(platform::NvmeAdminRequest& r, uint8_t logId, uint32_t bytes) {
    // 512 bytes are 128 dwords and go as 127, so log 0x02 gives cdw10 = 0x007F0002 and cdw11 = 0.
    // Fewer than 4 bytes would wrap round to a huge count; ExecuteCommand refuses them beforehand.
    const uint32_t dwords = bytes / 4 - 1;
    r.cdw10 = logId | (dwords & 0xFFFF) << 16;
    r.cdw11 = dwords >> 16;
}

}  // namespace

TDiskResult TNVMeDisk::Admin(platform::NvmeAdminRequest request) {
    const platform::NvmeAdminReply reply = fHandle->nvmeAdmin(request);
    if (reply.error) return TDiskResult::Platform(reply.error);
    // A completion with a status other than success: the drive refused the command.
    if (reply.status & 0x7FF) return TDiskResult::Of(TResultKind::DriveRefused, reply.status);
    return {};
}

void TNVMeDisk::Identify() {
    fDiskType = dt::NotIdentified;
    fSectorSize = 512;
    SetControllerText();
    ClearSupportFlags();
    ReadDeviceNumber();
    uint32_t nsid = 0;
    // Zero names no namespace, so the default of 1 stays when the platform fails or gives 0.
    if (fHandle->nvmeNamespace(nsid) == 0 && nsid != 0) fNamespaceId = nsid;

    std::vector<uint8_t> data(nvme::kIdentifyBytes);
    uint32_t len = static_cast<uint32_t>(data.size());
    // Failure here leaves dt::NotIdentified and cleared flags: sector access only.
    if (ExecuteCommand(NvmeIdentifyCommand(nvme::kCnsController), data.data(), len) != kResultOk) {
        ReadLengthFromPlatform(512);
        return;
    }
    fController = nvme::ParseControllerIdentity(data.data());
    fDiskType = dt::NvmeAdmin;
    fModel = fController.model;
    fSerial = fController.serial;
    fFirmware = fController.firmware;
    fSSD = true;
    fSMARTSupport = true;  // the health log is mandatory
    // Offered only where the platform can send it: Windows' storage query cannot.
    fShortTestSupport = fExtTestSupport = fController.selfTest && fHandle->nvmeCarriesSelfTest();

    len = static_cast<uint32_t>(data.size());
    std::optional<nvme::TNamespaceIdentity> ns;
    // Parsed only on success, because the buffer still holds the controller's data from the first
    // query.
    if (ExecuteCommand(NvmeIdentifyCommand(nvme::kCnsNamespace), data.data(), len) == kResultOk)
        ns = nvme::ParseNamespaceIdentity(data.data());
    if (ns) {
        fSectorSize = ns->sectorBytes;
        fLBA = static_cast<int64_t>(ns->sectors);
    } else {
        ReadLengthFromPlatform(512);
    }
    // The last report is a good one, so a failed namespace query, already made up for by the
    // platform's length, does not count as a failed identification.
    Report({});
}

uint32_t TNVMeDisk::SMARTTest(uint8_t param) {
    uint8_t code = 0;
    if (param == 1)
        code = nvme::kSelfTestShort;
    else if (param == 2)
        code = nvme::kSelfTestExtended;
    else if (param == 127)
        code = nvme::kSelfTestAbort;
    else
        return Refused();
    platform::NvmeAdminRequest r;
    r.opcode = platform::kNvmeDeviceSelfTest;
    r.nsid = nvme::kAllNamespaces;  // the controller and every namespace
    r.cdw10 = code;
    return Report(Admin(r));
}

uint32_t TNVMeDisk::ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) {
    const uint8_t opcode = cmd & 0xFF;
    const uint8_t param = cmd >> 8;
    platform::NvmeAdminRequest r;
    r.opcode = opcode;
    r.data = Buff;
    if (opcode == platform::kNvmeIdentify) {
        // The reply has a fixed size, so a smaller buffer is refused before anything is sent.
        if (Len < nvme::kIdentifyBytes) return Report(TDiskResult::Platform(platform::kErrorInvalid));
        r.cdw10 = param;
        // Only the namespace query names a namespace; other identify queries go with 0.
        r.nsid = param == nvme::kCnsNamespace ? fNamespaceId : 0;
        r.dataLength = nvme::kIdentifyBytes;
    } else if (opcode == platform::kNvmeGetLogPage) {
        if (Len < 4 || Len % 4) return Report(TDiskResult::Platform(platform::kErrorInvalid));
        SetLogLength(r, param, Len);
        r.nsid = nvme::kAllNamespaces;
        r.dataLength = Len;
    } else {
        return Refused();
    }
    const TDiskResult rc = Admin(r);
    // Len changes only on success; after a failure the caller still has its buffer size.
    if (rc.ok()) Len = r.dataLength;
    return Report(rc);
}

}  // namespace kv
