// The core both front ends start from: the drive source (the machine's disks
// or a simulated set), the six engines in the registry and the one disk list.
// The desktop program creates and identifies every disk; a terminal command
// about one disk lists them all cheaply, decides each one's engine and creates
// (and so opens and identifies) only the disk it names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/DiskRegistry.h"
#include "disk/Enumeration.h"
#include "platform/Device.h"
#include "platform/IniFile.h"

namespace kv {

class TDiskCore {
public:
    // Selects the drive source (the machine's when simFile is empty), makes it
    // the one disk objects open through, and registers the engines into an
    // empty EngineRegistry with an empty DiskList. False, with Error() set,
    // when the simulated set cannot be used.
    bool Start(const std::string& simFile);

    // Every disk created and identified into DiskList, as start-up does.
    void EnumerateAll(const platform::IniFile& settings, const platform::ListOptions& options = {});

    // Only the disk whose device path is `path` is created and identified; it
    // is then DiskList's only entry. False when no listed disk has that path.
    bool EnumerateOne(const platform::IniFile& settings, const std::string& path,
                      const platform::ListOptions& options = {});

    // What enumeration decided for each entry of DiskList, in its order.
    const std::vector<EnumeratedDisk>& Enumerated() const { return enumerated_; }
    const std::string& Error() const { return error_; }
    platform::IDeviceProvider& Provider() const { return *provider_; }

private:
    std::shared_ptr<platform::IDeviceProvider> provider_;
    std::vector<EnumeratedDisk> enumerated_;
    std::string error_;
};

}  // namespace kv
