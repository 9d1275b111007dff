// Engine for ATA and SATA drives on the platform's ATA port (bus code "IDE"):
// finds the direct ATA transport that answers and serves every operation through it.
#pragma once

#include "disk/engines/TAtaCommandDisk.h"

namespace kv {

class TIDEDisk : public TAtaCommandDisk {
public:
    using TAtaCommandDisk::TAtaCommandDisk;
    void Identify() override;

protected:
    bool OwnsAtaCode(uint32_t code) const override;
};

}  // namespace kv
