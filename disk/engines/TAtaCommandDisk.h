// What the ATA, USB, FireWire and SCSI engines share: the ATA operations sent
// through the transport their DiskType names, the probing of transports with
// IDENTIFY DEVICE, and the use of the identity sector.
#pragma once

#include <optional>
#include <span>

#include "disk/TCommonDisk.h"
#include "disk/transport/AtaTransport.h"

namespace kv {

class TAtaCommandDisk : public TCommonDisk {
public:
    using TCommonDisk::TCommonDisk;

    uint32_t EnableSMART() override;
    uint32_t DisableSMART() override;
    uint32_t GetSMARTAtt(uint8_t* Buff) override;
    uint32_t GetSMARTTresh(uint8_t* Buff) override;
    uint32_t GetID(uint8_t* Buff) override;
    uint32_t SetFeature(uint16_t Param) override;
    uint32_t SpinDown() override;
    uint32_t SpinUp() override;
    uint32_t SMARTTest(uint8_t param) override;
    // 0xFB runs SeagateDisablePM; every other code does nothing and gives 0.
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;

    // The vendor power-management command 0xFB.
    uint32_t SeagateDisablePM();

    // One step of identification: a transport and the code it gives when it answers.
    struct Probe {
        ata::Transport transport;
        uint32_t diskType;
    };

protected:
    // The DiskType codes this engine gives to an ATA drive it reaches.
    virtual bool OwnsAtaCode(uint32_t code) const = 0;
    // The transport of the current DiskType; none when the code is not one of this engine's.
    std::optional<ata::Transport> OwnTransport() const;
    // Transports that carry SET FEATURES, IDLE, STANDBY, RECALIBRATE (not the miniport).
    std::optional<ata::Transport> FeatureTransport() const;

    // IDENTIFY DEVICE through each probe in order; the first that answers gives
    // fDiskType and leaves the identity sector in id.
    bool ProbeIdentify(std::span<const Probe> probes, uint8_t* id);
    // Serial, firmware and model from the identity sector.
    void ApplyIdentityStrings(const uint8_t* id);
    // SMART, AAM, APM, power management and SSD from the identity sector.
    void ApplyIdentityFlags(const uint8_t* id);
    // SMART READ DATA into a zeroed sector; on success the self-test flags
    // follow its byte 367. False when the read failed.
    bool ReadSelfTestFlags();
    // After a bridge protocol answered IDENTIFY: identity strings and flags,
    // ATA features unless only the miniport answered, SMART enabled (its result
    // does not matter), then the self-test flags.
    void AdoptBridgeIdentity(const uint8_t* id, uint32_t miniportCode);
    // Whether one of the probes gives this code.
    static bool ProbesGive(std::span<const Probe> probes, uint32_t code);

    uint32_t Sent(TDiskResult r) { return fLastError = Report(r); }
    uint32_t NotCarried() { return Sent(TDiskResult::Of(TResultKind::NotCarried)); }
    uint32_t SendNoData(ata::Transport t, ata::TaskFile tf);
};

}  // namespace kv
