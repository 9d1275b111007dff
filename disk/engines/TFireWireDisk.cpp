/*
 * Identifies the disk in two independent steps. INQUIRY supplies provisional texts and the
 * inquiry-only code, then the ATA probes run and, if one answers, the identity sector replaces
 * those texts and flags.
 */
#include "disk/engines/TFireWireDisk.h"

#include <array>

#include "disk/engines/BridgeInquiry.h"
#include "disk/engines/IdentitySector.h"

namespace kv {

namespace {
// The order is the order of probing, and the first answer wins.
constexpr TAtaCommandDisk::Probe kProbes[] = {
    {ata::Transport::Sat12, dt::FireWireSat},
    {ata::Transport::JMicron, dt::FireWireJMicron},
    {ata::Transport::Prolific, dt::FireWireProlific},
    {ata::Transport::Miniport, dt::FireWireMiniport},
};
}  // namespace

bool TFireWireDisk::OwnsAtaCode(uint32_t code) const { return ProbesGive(kProbes, code); }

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
    // With no answer the INQUIRY texts and dt::FireWireInquiryOnly stay in force.
    if (!ProbeIdentify(kProbes, id.data())) return;

    AdoptBridgeIdentity(id.data(), dt::FireWireMiniport);
}

}  // namespace kv
