// A Windows disk device: a handle from CreateFileW, sector I/O through the file
// position, and drive commands through DeviceIoControl.
#pragma once

#include <memory>
#include <string>

#include "platform/Device.h"

namespace kv::platform {

std::unique_ptr<IDevice> OpenWindowsDevice(const std::string& path, const OpenOptions& options);

}  // namespace kv::platform
