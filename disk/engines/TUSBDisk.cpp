/*
 * Sorts a USB disk by its INQUIRY reply before any ATA command is tried. A removable medium, or a
 * disk whose length the platform cannot give after INQUIRY, ends there with the INQUIRY texts; the
 * rest go through the bridge protocols, and the identity sector of the first that answers replaces
 * those texts.
 */
#include "disk/engines/TUSBDisk.h"

#include <array>

#include "disk/Startup.h"
#include "disk/engines/BridgeInquiry.h"
#include "disk/engines/IdentitySector.h"

namespace kv {

namespace {
// Tried from first to last, with the miniport as the last resort because it carries no feature
// commands.
constexpr TAtaCommandDisk::Probe kProbes[] = {
    {ata::Transport::Cypress, dt::UsbCypress},   {ata::Transport::Sat12, dt::UsbSat},
    {ata::Transport::JMicron, dt::UsbJMicron},   {ata::Transport::Sunplus, dt::UsbSunplus},
    {ata::Transport::Prolific, dt::UsbProlific}, {ata::Transport::BridgeE3, dt::UsbE3},
    {ata::Transport::BridgeE0, dt::UsbE0},       {ata::Transport::Miniport, dt::UsbMiniport},
};
}  // namespace

bool TUSBDisk::OwnsAtaCode(uint32_t code) const { return ProbesGive(kProbes, code); }

void TUSBDisk::Identify() {
    fSectorSize = 512;
    ReadDeviceNumber();

    if (const auto inq = ReadBridgeInquiry(*fHandle)) {
        fDiskType = inq->removable ? dt::UsbRemovable : dt::UsbInquiryOnly;
        SetControllerText();
        fModel = inq->model;
        fFirmware = inq->firmware;
        // A vendor area that does not begin with a printable character holds no serial.
        fSerial = inq->serialFirstByte > 31 ? inq->serial : std::string();
        ClearSupportFlags();
        // No length after a good INQUIRY usually means an empty reader, so the size is set to 0
        // and probing is skipped for fixed disks too.
        if (!ReadLengthFromPlatform(512)) {
            fLBA = 0;
            if (fDiskType == dt::UsbRemovable) fModel += "-No media";
            return;
        }
    }
    // Stops removable media that do have a length; without this test they would be sent every
    // bridge protocol.
    if (fDiskType == dt::UsbRemovable) return;

    std::array<uint8_t, identity::kSectorBytes> id{};
    if (!ProbeIdentify(kProbes, id.data())) return;

    AdoptBridgeIdentity(id.data(), dt::UsbMiniport);
    ProcessPendingMessages();
}

}  // namespace kv
