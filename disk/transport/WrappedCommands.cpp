// ATA commands wrapped in SCSI command blocks: SAT ATA PASS-THROUGH (12) and
// the USB/FireWire bridge protocols.
#include "disk/transport/TransportPaths.h"
#include "platform/SatCommand.h"
#include "platform/ScsiSense.h"

namespace kv::ata {

namespace {

// Lays the task file out for one transport. Apart from Sat12, which takes all eight registers, the
// layouts drop the reserved byte. dataLength must already be 0 for a command without data, since
// some layouts write it out whatever dataIn says.
std::vector<uint8_t> Cdb(Transport t, const TaskFile& tf, bool dataIn, uint32_t dataLength) {
    switch (t) {
        case Transport::Sat12:
            return dataIn ? platform::sat::Cdb12(detail::Registers(tf), platform::sat::Protocol::PioDataIn,
                                                 platform::sat::kFromDevice | platform::sat::kLengthInTransport)
                          : platform::sat::Cdb12(detail::Registers(tf), platform::sat::Protocol::NonData, 0);
        // Each bridge's own command block, laid out as its bytes stand.
        // clang-format off
        case Transport::JMicron:
            // Twelve bytes: the length is big-endian in bytes 3 and 4, so a sector gives 02 00,
            // and the registers fill bytes 5 to 11.
            return {0xDF,
                    static_cast<uint8_t>(dataIn ? 0x10 : 0x00),
                    0,
                    static_cast<uint8_t>(dataLength >> 8),
                    static_cast<uint8_t>(dataLength),
                    tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command};
        case Transport::Cypress:
            // Sixteen bytes, with the registers in bytes 6 to 12 and zeros after them.
            return {0x24, 0x24, 0x00, 0xBE,  // register select
                    static_cast<uint8_t>(dataIn ? 1 : 0),  // one 512-byte block
                    0, tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, 0, 0, 0};
        case Transport::Sunplus:
            // The length is counted in sectors here, so 512 bytes give 1 in byte 4 and a command
            // without data gives 0.
            return {0xF8, 0, 0x22,
                    static_cast<uint8_t>(dataIn ? 0x10 : 0x00),
                    static_cast<uint8_t>(dataLength / kSectorBytes),
                    tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command};
        case Transport::Prolific:
            // Features stands apart in byte 3, ahead of the 32-bit big-endian length in bytes 6 to
            // 9 (00 00 02 00 for a sector). The other registers follow in bytes 10 to 15.
            return {0xD8,
                    static_cast<uint8_t>(dataIn ? 0x15 : 0x05),
                    0, tf.Features, 0x06, 0x7B,
                    static_cast<uint8_t>(dataLength >> 24), static_cast<uint8_t>(dataLength >> 16),
                    static_cast<uint8_t>(dataLength >> 8), static_cast<uint8_t>(dataLength),
                    tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command};
        // This block and the next have no field for direction or length; those reach the platform
        // only through the request that SendWrapped fills in.
        case Transport::BridgeE3:
            return {0xE3, 0, tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, 0, 0, 0};
        case Transport::BridgeE0:
            return {0xE0, 0, tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, 0x4C};
        // clang-format on
        default: return {};
    }
}

}  // namespace

// Send picks its path by this answer, so a transport with a layout in Cdb must be listed here as
// well, or its commands go to SendDirect instead.
bool IsScsiWrapped(Transport t) {
    switch (t) {
        case Transport::Sat12:
        case Transport::Cypress:
        case Transport::JMicron:
        case Transport::Sunplus:
        case Transport::Prolific:
        case Transport::BridgeE3:
        case Transport::BridgeE0: return true;
        default: return false;
    }
}

WrappedCommand BuildWrappedCommand(Transport t, const TaskFile& tf, bool dataIn, uint32_t dataLength) {
    WrappedCommand w;
    // A direct transport gets an empty command block with zero sense length and time-out.
    if (!IsScsiWrapped(t)) return w;
    w.cdb = Cdb(t, tf, dataIn, dataIn ? dataLength : 0);
    // Must not exceed the 32-byte sense array in SendWrapped, which is handed to the platform with
    // this length.
    w.senseLength = t == Transport::Sat12 ? 32 : 24;
    w.timeoutSeconds = t == Transport::Sat12 ? 10 : 3;
    return w;
}

namespace detail {

// The task file is const: no returned registers come back on this path, unlike SendDirect.
TDiskResult SendWrapped(platform::IDevice& dev, Transport t, const TaskFile& tf, bool dataIn, uint8_t* buffer512) {
    const uint32_t dataLength = dataIn ? kSectorBytes : 0;
    const WrappedCommand w = BuildWrappedCommand(t, tf, dataIn, dataLength);
    uint8_t sense[32] = {};
    platform::ScsiRequest req;
    // The request only points into w and sense, so both have to stay alive until dev.scsi returns.
    req.cdb = w.cdb.data();
    req.cdbLength = static_cast<uint8_t>(w.cdb.size());
    req.direction = dataIn ? platform::DataDirection::In : platform::DataDirection::None;
    req.data = dataIn ? buffer512 : nullptr;
    req.dataLength = dataLength;
    req.sense = sense;
    req.senseLength = w.senseLength;
    req.timeoutSeconds = w.timeoutSeconds;
    const platform::ScsiReply reply = dev.scsi(req);
    if (reply.error != 0) return TDiskResult::Platform(reply.error);
    // A CHECK CONDITION is never success, even when the target sent no sense.
    if (reply.scsiStatus == platform::kCheckCondition) return TDiskResult::Of(TResultKind::DriveRefused);
    bool ok;
    // Success is judged in two ways. SAT, and any command without data, counts as done when no
    // sense came back. A read through a vendor bridge is judged by the bytes moved, without
    // looking at the sense: 512 of 512 passes, 511 gives NoData.
    if (t == Transport::Sat12 || !dataIn)
        ok = !platform::DecodeSense(std::span<const uint8_t>(sense, w.senseLength)).Returned();
    else
        ok = reply.dataTransferred >= dataLength;
    if (ok) return {};
    return TDiskResult::Of(dataIn ? TResultKind::NoData : TResultKind::DriveRefused);
}

}  // namespace detail

}  // namespace kv::ata
