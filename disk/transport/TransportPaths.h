// The two delivery paths behind ata::Send. Both fill buffer512 (when dataIn)
// and return the typed result; the caller owns the identity sentinel,
// the bus rescans and the copy to the caller's buffer.
#pragma once

#include "disk/transport/AtaTransport.h"

namespace kv::ata::detail {

TDiskResult SendDirect(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* buffer512);
TDiskResult SendWrapped(platform::IDevice& dev, Transport t, const TaskFile& tf, bool dataIn, uint8_t* buffer512);

}  // namespace kv::ata::detail
