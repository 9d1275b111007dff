// Engine for disks in FireWire enclosures (bus code "SBP"): the USB engine's
// way of working with a shorter list of bridge protocols.
#pragma once

#include "disk/engines/TAtaCommandDisk.h"

namespace kv {

class TFireWireDisk : public TAtaCommandDisk {
public:
    using TAtaCommandDisk::TAtaCommandDisk;
    void Identify() override;

protected:
    bool OwnsAtaCode(uint32_t code) const override;
};

}  // namespace kv
