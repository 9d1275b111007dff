#include "disk/engines/TFireWireDisk.h"

#include <array>

#include "disk/Startup.h"
#include "disk/engines/BridgeInquiry.h"
#include "disk/engines/IdentitySector.h"

namespace kv {

namespace {
constexpr TAtaCommandDisk::Probe kProbes[] = {
    {ata::Transport::Sat12, dt::FireWireSat},
    {ata::Transport::JMicron, dt::FireWireJMicron},
    {ata::Transport::Prolific, dt::FireWireProlific},
    {ata::Transport::Miniport, dt::FireWireMiniport},
};
}  // namespace

bool TFireWireDisk::OwnsAtaCode(uint32_t code) const {
    for (const auto& p : kProbes)
        if (p.diskType == code) return true;
    return false;
}

void TFireWireDisk::Identify() {
    fSectorSize = 512;
    SetControllerText();
    ReadDeviceNumber();

    if (const auto inq = ReadBridgeInquiry(*fHandle)) {
        fDiskType = dt::FireWireInquiryOnly;
        fModel = inq->model;
        fFirmware = inq->firmware;
        fSerial = inq->serial;
        ClearSupportFlags();
        ReadLengthFromPlatform(512);
    }

    // Probed whatever INQUIRY gave.
    std::array<uint8_t, identity::kSectorBytes> id{};
    if (!ProbeIdentify(kProbes, id.data())) return;

    ApplyIdentityStrings(id.data());
    fIDEFeaturesSupport = fDiskType != dt::FireWireMiniport;
    fSCSIFeaturesSupport = false;
    ApplyIdentityFlags(id.data());
    fShortTestSupport = fExtTestSupport = fConvTestSupport = false;

    (void)ata::SmartEnable(*fHandle, *OwnTransport());
    ProcessPendingMessages();
    ReadSelfTestFlags();
}

}  // namespace kv
