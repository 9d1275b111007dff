/*
 * Runs every ATA operation in the same way: fDiskType is turned into a transport, the command goes
 * out on it, and Sent stores the outcome in fLastError. ProbeIdentify gives fDiskType its
 * transport code, so a derived engine has to probe before these operations can reach the drive. A
 * code the engine does not own yields no transport, and the command then ends as NotCarried with
 * nothing sent; only the spindle commands fall back to SCSI.
 */
#include "disk/engines/TAtaCommandDisk.h"

#include <algorithm>
#include <array>

#include "disk/Startup.h"
#include "disk/engines/IdentitySector.h"
#include "disk/transport/PlainScsi.h"

namespace kv {

// Ownership is tested before the mapping because dt::IdePassThrough can also stand in a USB or
// FireWire engine whose bridge answered nothing. Mapping alone would then send commands on a path
// that engine never probed.
std::optional<ata::Transport> TAtaCommandDisk::OwnTransport() const {
    if (!OwnsAtaCode(fDiskType)) return std::nullopt;
    return ata::TransportForDiskType(fDiskType);
}

std::optional<ata::Transport> TAtaCommandDisk::FeatureTransport() const {
    const auto t = OwnTransport();
    if (!t || *t == ata::Transport::Miniport) return std::nullopt;
    return t;
}

uint32_t TAtaCommandDisk::SendNoData(ata::Transport t, ata::TaskFile tf) {
    return Sent(ata::Send(*fHandle, t, tf, false, nullptr));
}

uint32_t TAtaCommandDisk::EnableSMART() {
    const auto t = OwnTransport();
    return t ? Sent(ata::SmartEnable(*fHandle, *t)) : NotCarried();
}

uint32_t TAtaCommandDisk::DisableSMART() {
    const auto t = OwnTransport();
    return t ? Sent(ata::SmartDisable(*fHandle, *t)) : NotCarried();
}

uint32_t TAtaCommandDisk::GetSMARTAtt(uint8_t* Buff) {
    const auto t = OwnTransport();
    return t && Buff ? Sent(ata::SmartReadData(*fHandle, *t, Buff)) : NotCarried();
}

uint32_t TAtaCommandDisk::GetSMARTTresh(uint8_t* Buff) {
    const auto t = OwnTransport();
    return t && Buff ? Sent(ata::SmartReadThresholds(*fHandle, *t, Buff)) : NotCarried();
}

uint32_t TAtaCommandDisk::GetID(uint8_t* Buff) {
    const auto t = OwnTransport();
    if (!t || !Buff) return NotCarried();
    // The copy is made also when the transport failed; only 0 means Buff holds identity.
    std::array<uint8_t, 1024> reply{};
    const uint32_t rc = Sent(ata::Identify(*fHandle, *t, reply.data()));
    std::copy_n(reply.begin(), identity::kSectorBytes, Buff);
    return rc;
}

uint32_t TAtaCommandDisk::SetFeature(uint16_t Param) {
    const auto t = FeatureTransport();
    return t ? SendNoData(*t, ata::SetFeatureTaskFile(Param)) : NotCarried();
}

// Without a feature transport, which includes the miniport and the INQUIRY-only codes, the drive
// is stopped with START STOP UNIT instead of STANDBY.
uint32_t TAtaCommandDisk::SpinDown() {
    if (const auto t = FeatureTransport()) return SendNoData(*t, ata::StandbyTaskFile());
    return Report(scsi::StartStopUnit(*fHandle, false));
}

uint32_t TAtaCommandDisk::SpinUp() {
    if (const auto t = FeatureTransport()) return SendNoData(*t, ata::RecalibrateTaskFile());
    return Report(scsi::StartStopUnit(*fHandle, true));
}

uint32_t TAtaCommandDisk::SMARTTest(uint8_t param) {
    const auto t = OwnTransport();
    return t ? SendNoData(*t, ata::SmartExecuteOfflineTaskFile(param)) : NotCarried();
}

uint32_t TAtaCommandDisk::SeagateDisablePM() {
    // The SMART-driver interface has no way to return the status register.
    const auto t = FeatureTransport();
    if (!t || *t == ata::Transport::SmartDriver) return NotCarried();
    return SendNoData(*t, ata::VendorPowerTaskFile());
}

// Only the low byte selects the command, so 0x01FB acts like 0x00FB. Buff and Len are never
// touched.
uint32_t TAtaCommandDisk::ExecuteCommand(uint16_t cmd, uint8_t*, uint32_t&) {
    return (cmd & 0xFF) == ata::kCmdVendorPower ? SeagateDisablePM() : Report({});
}

bool TAtaCommandDisk::ProbeIdentify(std::span<const Probe> probes, uint8_t* id) {
    for (const Probe& p : probes) {
        // Zeroed before each attempt, so that nothing a failed transport wrote is taken for part
        // of the next one's answer. When every probe fails, fDiskType keeps its earlier value.
        std::fill_n(id, identity::kSectorBytes, 0);
        if (ata::Identify(*fHandle, p.transport, id).ok()) {
            fDiskType = p.diskType;
            return true;
        }
    }
    return false;
}

bool TAtaCommandDisk::ProbesGive(std::span<const Probe> probes, uint32_t code) {
    for (const Probe& p : probes)
        if (p.diskType == code) return true;
    return false;
}

// Call only after ProbeIdentify returned true: OwnTransport is dereferenced below without a test
// and needs a code this engine owns.
void TAtaCommandDisk::AdoptBridgeIdentity(const uint8_t* id, uint32_t miniportCode) {
    ApplyIdentityStrings(id);
    fIDEFeaturesSupport = fDiskType != miniportCode;
    fSCSIFeaturesSupport = false;
    ApplyIdentityFlags(id);
    // Cleared first because ReadSelfTestFlags leaves the three flags as they are when its read
    // fails.
    fShortTestSupport = fExtTestSupport = fConvTestSupport = false;
    (void)ata::SmartEnable(*fHandle, *OwnTransport());
    ProcessPendingMessages();
    ReadSelfTestFlags();
}

void TAtaCommandDisk::ApplyIdentityStrings(const uint8_t* id) {
    const auto s = identity::ParseStrings(id);
    fSerial = s.serial;
    fFirmware = s.firmware;
    fModel = s.model;
}

void TAtaCommandDisk::ApplyIdentityFlags(const uint8_t* id) {
    const auto f = identity::ParseFlags(id);
    fSMARTSupport = f.smart;
    fAAMSupport = f.aam;
    fAPSupport = f.apm;
    fPMSupport = f.pm;
    fSSD = f.ssd;
}

bool TAtaCommandDisk::ReadSelfTestFlags() {
    const auto t = OwnTransport();
    std::array<uint8_t, identity::kSectorBytes> data{};
    if (!t || !ata::SmartReadData(*fHandle, *t, data.data()).ok()) return false;
    // With byte 367 at 0x10 the short and extended tests are offered but not conveyance; 0x30
    // offers all three.
    const auto tests = identity::ParseSelfTests(data.data());
    fShortTestSupport = fExtTestSupport = tests.shortAndExtended;
    fConvTestSupport = tests.conveyance;
    return true;
}

}  // namespace kv
