// Engine for every disk no other engine serves (NVMe, virtio, MMC...): learns
// the size, offers sector access and spindle stop/start. Its sector commands
// change no priority: raising and restoring it around every command cost more
// than the command on a fast device and undid the surface test's own raise,
// which covers the whole test instead.
#pragma once

#include "disk/engines/TSectorOnlyDisk.h"

namespace kv {

class TGenericDisk : public TSectorOnlyDisk {
public:
    using TSectorOnlyDisk::TSectorOnlyDisk;

    void Identify() override;

    uint32_t SpinDown() override;
    uint32_t SpinUp() override;
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;
};

}  // namespace kv
