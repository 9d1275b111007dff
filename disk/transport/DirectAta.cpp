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

// The task file's registers in the order the platform carries them.
template <typename File>
auto RegisterFields(File& tf) {
    return std::array{&tf.Features, &tf.SectorCount, &tf.LbaLow,  &tf.LbaMid,
                      &tf.LbaHigh,  &tf.Device,      &tf.Command, &tf.Reserved};
}

// The task file a drive returned.
void SetReturnedRegisters(TaskFile& tf, const uint8_t (&registers)[8]) {
    const auto fields = RegisterFields(tf);
    for (size_t i = 0; i + 1 < fields.size(); ++i) *fields[i] = registers[i];  // the reserved byte stays
}

}  // namespace

std::array<uint8_t, 8> Registers(const TaskFile& tf) {
    std::array<uint8_t, 8> out{};
    const auto fields = RegisterFields(tf);
    for (size_t i = 0; i < out.size(); ++i) out[i] = *fields[i];
    return out;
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
    if (reply.registersValid) SetReturnedRegisters(tf, reply.registers);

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
