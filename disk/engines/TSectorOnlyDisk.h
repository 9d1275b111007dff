// A disk reached only through sector access: every command refused with 1
// (no transport carries it), nothing sent. The generic engine builds on it; so
// do test and benchmark disks.
#pragma once

#include "disk/TCommonDisk.h"

namespace kv {

class TSectorOnlyDisk : public TCommonDisk {
public:
    using TCommonDisk::TCommonDisk;

    uint32_t EnableSMART() override { return Refused(); }
    uint32_t DisableSMART() override { return Refused(); }
    uint32_t GetSMARTAtt(uint8_t*) override { return Refused(); }
    uint32_t GetSMARTTresh(uint8_t*) override { return Refused(); }
    uint32_t GetID(uint8_t*) override { return Refused(); }
    uint32_t SetFeature(uint16_t) override { return Refused(); }
    uint32_t SpinDown() override { return Refused(); }
    uint32_t SpinUp() override { return Refused(); }
    uint32_t SMARTTest(uint8_t) override { return Refused(); }
    uint32_t ExecuteCommand(uint16_t, uint8_t*, uint32_t&) override { return Refused(); }

protected:
    uint32_t Refused() { return Report(TDiskResult::Of(TResultKind::NotCarried)); }
};

}  // namespace kv
