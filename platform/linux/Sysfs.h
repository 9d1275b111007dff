// Disk listing from a sysfs tree. The root is a parameter so that a fixture
// tree can stand in for /sys in tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Device.h"

namespace kv::platform::linux_sysfs {

// Every whole-disk block device under ROOT/block, in name order. Loop devices
// only when asked; RAM disks, zram and other virtual devices never; nor SCSI
// devices that the kernel's disk driver does not take (CD/DVD drives, tapes).
std::vector<DiskDescriptor> ListDisks(const std::string& sysRoot, const std::string& devRoot,
                                      const ListOptions& options);

}  // namespace kv::platform::linux_sysfs
