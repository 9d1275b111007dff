// ATA task files through the platform's own ATA interfaces: ATA pass-through,
// IDE pass-through, the disk driver's SMART interface and the SCSI miniport.
#include <cstring>

#include "disk/transport/TransportPaths.h"

namespace kv::ata::detail {

namespace {

constexpr size_t kStatusRegister = 6;  // the command byte of a returned task file
constexpr uint8_t kStatusError = 0x01;

platform::AtaPath PathOf(Transport t) {
    switch (t) {
        case Transport::IdePassThrough: return platform::AtaPath::IdePassThrough;
        case Transport::SmartDriver: return platform::AtaPath::SmartDriver;
        case Transport::Miniport: return platform::AtaPath::Miniport;
        default: return platform::AtaPath::AtaPassThrough;
    }
}

// The SMART driver answers IDENTIFY for ports without a drive with a model
// field of control bytes; the first 21 model bytes must be printable.
bool ModelLooksPrintable(const uint8_t* identity) {
    for (size_t i = 54; i <= 74; ++i)
        if (identity[i] < 32) return false;
    return true;
}

}  // namespace

std::array<uint8_t, 8> Registers(const TaskFile& tf) {
    return {tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, tf.Reserved};
}

TDiskResult SendDirect(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* buffer512) {
    platform::AtaRequest req;
    const std::array<uint8_t, 8> registers = Registers(tf);
    std::memcpy(req.registers, registers.data(), sizeof req.registers);
    req.dataIn = dataIn;
    req.data = dataIn ? buffer512 : nullptr;
    req.dataLength = dataIn ? kSectorBytes : 0;
    if (t == Transport::Miniport) {
        const std::optional<uint32_t> code = MiniportControlCode(tf);
        if (!code) return TDiskResult::Of(TResultKind::NotCarried);
        req.miniportControlCode = *code;
    }
    const uint8_t command = tf.Command;

    const platform::AtaReply reply = dev.ata(PathOf(t), req);
    if (reply.error != 0) return TDiskResult::Platform(reply.error);
    if (reply.registersValid) {
        tf.Features = reply.registers[0];
        tf.SectorCount = reply.registers[1];
        tf.LbaLow = reply.registers[2];
        tf.LbaMid = reply.registers[3];
        tf.LbaHigh = reply.registers[4];
        tf.Device = reply.registers[5];
        tf.Command = reply.registers[6];
    }

    switch (t) {
        case Transport::AtaPassThrough:
            if (reply.dataTransferred < req.dataLength) return TDiskResult::Of(TResultKind::NoData);
            [[fallthrough]];
        case Transport::IdePassThrough:
            if (command == kCmdVendorPower && reply.registersValid && (reply.registers[kStatusRegister] & kStatusError))
                return TDiskResult::Of(TResultKind::DriveRefused);
            return {};
        case Transport::SmartDriver:
            if (command == kCmdIdentify && dataIn && !ModelLooksPrintable(buffer512))
                return TDiskResult::Of(TResultKind::NoData);
            return {};
        case Transport::Miniport:
            return reply.miniportReturnCode == 0 ? TDiskResult{} : TDiskResult::Of(TResultKind::DriveRefused);
        default: return TDiskResult::Of(TResultKind::NotCarried);
    }
}

}  // namespace kv::ata::detail
