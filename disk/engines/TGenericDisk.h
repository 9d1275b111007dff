// Engine for every disk no other engine serves (NVMe, virtio, MMC...): learns
// the size, offers sector access at raised priority and spindle stop/start.
#pragma once

#include "disk/TCommonDisk.h"

namespace kv {

class TGenericDisk : public TCommonDisk {
public:
    using TCommonDisk::TCommonDisk;

    void Identify() override;

    uint32_t ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;
    uint32_t VerifyDisk(const TVerifyBlock& vfb) override;
    uint32_t WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;

    uint32_t EnableSMART() override { return kResultNotCarried; }
    uint32_t DisableSMART() override { return kResultNotCarried; }
    uint32_t GetSMARTAtt(uint8_t*) override { return kResultNotCarried; }
    uint32_t GetSMARTTresh(uint8_t*) override { return kResultNotCarried; }
    uint32_t GetID(uint8_t*) override { return kResultNotCarried; }
    uint32_t SetFeature(uint16_t) override { return kResultNotCarried; }
    uint32_t SMARTTest(uint8_t) override { return kResultNotCarried; }
    uint32_t SpinDown() override;
    uint32_t SpinUp() override;
    uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) override;
};

}  // namespace kv
