// The two delivery paths behind ata::Send. Both fill buffer512 (when dataIn)
// and return the typed result; the caller owns the identity sentinel,
// the bus rescans and the copy to the caller's buffer.
#pragma once

#include <array>

#include "disk/transport/AtaTransport.h"

namespace kv::ata::detail {

// The task file as the platform carries it: features, sector count, LBA low,
// mid, high, device, command, reserved.
std::array<uint8_t, 8> Registers(const TaskFile& tf);

TDiskResult SendDirect(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* buffer512);
TDiskResult SendWrapped(platform::IDevice& dev, Transport t, const TaskFile& tf, bool dataIn, uint8_t* buffer512);

}  // namespace kv::ata::detail
