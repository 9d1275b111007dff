// Engine for every disk no other engine serves (NVMe, virtio, MMC...): learns
// the size, offers sector access at raised priority and spindle stop/start.
#pragma once

#include "disk/engines/TSectorOnlyDisk.h"

namespace kv {

class TGenericDisk : public TSectorOnlyDisk {
public:
    using TSectorOnlyDisk::TSectorOnlyDisk;

    void Identify() override;

    uint32_t ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;
    uint32_t VerifyDisk(const TVerifyBlock& vfb) override;
    uint32_t WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;

    uint32_t SpinDown() override;
    uint32_t SpinUp() override;
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;
};

}  // namespace kv
