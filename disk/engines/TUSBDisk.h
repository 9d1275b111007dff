// Engine for disks behind USB bridges (bus code "USB"): probes the bridge
// protocols one after the other and keeps the first that answers. Removable
// media (card readers, memory sticks) are never probed with ATA commands.
#pragma once

#include "disk/engines/TAtaCommandDisk.h"

namespace kv {

class TUSBDisk : public TAtaCommandDisk {
public:
    using TAtaCommandDisk::TAtaCommandDisk;
    void Identify() override;

protected:
    bool OwnsAtaCode(uint32_t code) const override;
};

}  // namespace kv
