// One entry for every ATA command: rescans, the identity sentinel, and the
// copy to the caller, around the direct and SCSI-wrapped paths.
#include "disk/transport/AtaTransport.h"

#include <cstring>

#include "disk/transport/TransportPaths.h"

namespace kv::ata {

namespace {

bool IsSmartRead(const TaskFile& tf) {
    return tf.Command == kCmdSmart && (tf.Features == 0xD0 || tf.Features == 0xD1);
}

bool NeedsRescan(Transport t, const TaskFile& tf) {
    if (t == Transport::Miniport) return !IsSmartRead(tf);
    return tf.Command == kCmdIdentify && (t == Transport::SmartDriver || IsScsiWrapped(t));
}

uint32_t ReadSector(platform::IDevice& dev, Transport t, TaskFile tf, uint8_t* buffer512) {
    return Send(dev, t, tf, true, buffer512);
}

uint32_t NoData(platform::IDevice& dev, Transport t, TaskFile tf) { return Send(dev, t, tf, false, nullptr); }

}  // namespace

uint32_t Send(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* data) {
    if (dataIn && data == nullptr) return 1;
    // Refused before anything reaches the port.
    if (t == Transport::Miniport && !MiniportControlCode(tf)) return 1;
    if (NeedsRescan(t, tf)) dev.rescanBus();

    // The reply lands in our own sector; the caller's buffer sees only a success.
    uint8_t sector[kSectorBytes] = {};
    // Every platform path, the miniport's included, hands back the bare data
    // area (reply heads already stripped), so the sentinel is always byte 0.
    const bool identify = dataIn && tf.Command == kCmdIdentify;
    if (identify) sector[0] = kIdentitySentinel;

    uint32_t rc = IsScsiWrapped(t) ? detail::SendWrapped(dev, t, tf, dataIn, sector)
                                   : detail::SendDirect(dev, t, tf, dataIn, sector);
    if (rc == 0 && identify && sector[0] == kIdentitySentinel) rc = 1;
    if (rc == 0 && dataIn) std::memcpy(data, sector, kSectorBytes);
    return rc;
}

uint32_t Identify(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, IdentifyTaskFile(t), buffer512);
}

uint32_t SmartReadData(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, SmartReadDataTaskFile(t), buffer512);
}

uint32_t SmartReadThresholds(platform::IDevice& dev, Transport t, uint8_t* buffer512) {
    return ReadSector(dev, t, SmartReadThresholdsTaskFile(t), buffer512);
}

uint32_t SmartEnable(platform::IDevice& dev, Transport t) { return NoData(dev, t, SmartEnableTaskFile()); }

uint32_t SmartDisable(platform::IDevice& dev, Transport t) { return NoData(dev, t, SmartDisableTaskFile()); }

}  // namespace kv::ata
