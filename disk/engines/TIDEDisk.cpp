#include "disk/engines/TIDEDisk.h"

#include <array>

#include "disk/Startup.h"
#include "disk/engines/IdentitySector.h"

namespace kv {

namespace {
// The SMART driver comes last and only when the settings ask for it.
constexpr TAtaCommandDisk::Probe kProbes[] = {
    {ata::Transport::AtaPassThrough, dt::AtaPassThrough},
    {ata::Transport::IdePassThrough, dt::IdePassThrough},
    {ata::Transport::Miniport, dt::Miniport},
    {ata::Transport::SmartDriver, dt::SmartDriver},
};
}  // namespace

bool TIDEDisk::OwnsAtaCode(uint32_t code) const { return ProbesGive(kProbes, code); }

void TIDEDisk::Identify() {
    fDiskType = dt::NotIdentified;
    SetControllerText();
    fFirmware.clear();
    fSerial.clear();
    fLBA = 0;
    fSectorSize = 512;
    ClearSupportFlags();
    // The size always comes from the platform, never from the identity sector.
    ReadLengthFromPlatform(512);
    ReadDeviceNumber();

    std::array<uint8_t, identity::kSectorBytes> id{};
    const std::span<const Probe> probes(kProbes, UseDFP ? 4 : 3);
    if (!ProbeIdentify(probes, id.data())) return;

    ApplyIdentityStrings(id.data());
    fIDEFeaturesSupport = fDiskType == dt::IdePassThrough || fDiskType == dt::AtaPassThrough;
    fSCSIFeaturesSupport = false;
    ApplyIdentityFlags(id.data());

    (void)ata::SmartEnable(*fHandle, *OwnTransport());  // a drive that refuses still reports its data
    ReadSelfTestFlags();
}

}  // namespace kv
