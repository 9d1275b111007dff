// One entry for every ATA command: rescans, the identity sentinel, and the
// copy to the caller, around the direct and SCSI-wrapped paths.
#include "disk/transport/AtaTransport.h"

#include <cstring>

#include "disk/transport/TransportPaths.h"

namespace kv::ata {

namespace {

bool IsSmartRead(const TaskFile& tf) { return tf.Command == kCmdSmart && (tf.Features == 0xD0 || tf.Features == 0xD1); }

bool NeedsRescan(Transport t, const TaskFile& tf) {
    if (t == Transport::Miniport) return !IsSmartRead(tf);
    return tf.Command == kCmdIdentify && (t == Transport::SmartDriver || IsScsiWrapped(t));
}

TDiskResult ReadSector(platform::IDevice& dev, Transport t, TaskFile tf, uint8_t* buffer512) {
    return Send(dev, t, tf, true, buffer512);
}

TDiskResult NoData(platform::IDevice& dev, Transport t, TaskFile tf) { return Send(dev, t, tf, false, nullptr); }

}  // namespace

TDiskResult Send(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* data) {
    if (dataIn && data == nullptr) return TDiskResult::Of(TResultKind::NotCarried);
    // Refused before anything reaches the port.
    if (t == Transport::Miniport && !MiniportControlCode(tf)) return TDiskResult::Of(TResultKind::NotCarried);
    if (NeedsRescan(t, tf)) dev.rescanBus();

    // The reply lands in our own sector; the caller's buffer sees only a success.
    uint8_t sector[kSectorBytes] = {};
    // Every platform path hands back the bare data area (reply heads already
    // stripped) and leaves the bytes the driver did not write as they were.
    const bool identify = dataIn && tf.Command == kCmdIdentify;
    const size_t sentinelAt = IdentitySentinelOffset(t);
    if (identify) sector[sentinelAt] = kIdentitySentinel;

    TDiskResult rc = IsScsiWrapped(t) ? detail::SendWrapped(dev, t, tf, dataIn, sector)
                                      : detail::SendDirect(dev, t, tf, dataIn, sector);
    if (rc.ok() && identify && sector[sentinelAt] == kIdentitySentinel) rc = TDiskResult::Of(TResultKind::NoData);
    if (rc.ok() && dataIn) std::memcpy(data, sector, kSectorBytes);
    return rc;
}

TDiskResult Identify(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, IdentifyTaskFile(t), buffer512);
}

TDiskResult SmartReadData(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, SmartReadDataTaskFile(t), buffer512);
}

TDiskResult SmartReadThresholds(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, SmartReadThresholdsTaskFile(t), buffer512);
}

TDiskResult SmartEnable(platform::IDevice& dev, Transport t) { return NoData(dev, t, SmartEnableTaskFile()); }

TDiskResult SmartDisable(platform::IDevice& dev, Transport t) { return NoData(dev, t, SmartDisableTaskFile()); }

}  // namespace kv::ata
