// A Linux block device: O_DIRECT sector I/O, BLKGETSIZE64, and SCSI and ATA
// (as SAT) commands through SG_IO.
#pragma once

#include <memory>
#include <string>

#include "platform/Device.h"

namespace kv::platform {

std::unique_ptr<IDevice> OpenLinuxDevice(const std::string& path, const OpenOptions& options);

}  // namespace kv::platform
