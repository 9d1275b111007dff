/*
 * Lays an ATA task file into a SCSI command block; both sizes share one helper and differ in
 * length, opcode and register offsets.
 */
#include "platform/SatCommand.h"

namespace kv::platform::sat {

namespace {

std::vector<uint8_t> Cdb(size_t length, uint8_t opcode, const std::array<uint8_t, 7>& offsets,
                         std::span<const uint8_t, 8> registers, Protocol protocol, uint8_t flags) {
    std::vector<uint8_t> cdb(length, 0);
    cdb[0] = opcode;
    // The protocol starts at bit 1: PioDataIn, 4, gives 0x08.
    cdb[1] = static_cast<uint8_t>(static_cast<uint8_t>(protocol) << 1);
    cdb[2] = flags;
    // Bytes without an offset stay zero; the command, registers[6], lands in byte 9 or 14.
    for (size_t i = 0; i < offsets.size(); ++i) cdb[offsets[i]] = registers[i];
    return cdb;
}

}  // namespace

std::vector<uint8_t> Cdb12(std::span<const uint8_t, 8> registers, Protocol protocol, uint8_t flags) {
    return Cdb(12, kOpcode12, kRegisterOffsets12, registers, protocol, flags);
}

std::vector<uint8_t> Cdb16(std::span<const uint8_t, 8> registers, Protocol protocol, uint8_t flags) {
    return Cdb(16, kOpcode16, kRegisterOffsets16, registers, protocol, flags);
}

}  // namespace kv::platform::sat
