/*
 * Picks the drive source and resets the global DiskList and EngineRegistry for it. Start has to
 * come before either enumeration, as both use the provider it sets.
 */
#include "disk/DiskCore.h"

#include "disk/Startup.h"
#include "platform/sim/SimProvider.h"

namespace kv {

bool TDiskCore::Start(const std::string& simFile) {
    error_.clear();
    enumerated_.clear();
    provider_ = platform::MachineProvider();
    if (!simFile.empty()) {
        auto sim = std::make_shared<platform::sim::SimProvider>(simFile);
        if (!sim->error().empty()) {
            error_ = sim->error();
            // Leaves before the shared state is touched: the active provider, DiskList and
            // EngineRegistry stay as they were.
            return false;
        }
        provider_ = std::move(sim);
    }
    platform::SetActiveProvider(provider_);
    // Both are global, so they are emptied before the engines are registered; a repeated Start
    // then begins afresh.
    DiskList.Clear();
    EngineRegistry.Clear();
    RegisterDiskEngines();
    return true;
}

void TDiskCore::EnumerateAll(const platform::IniFile& settings, const platform::ListOptions& options) {
    enumerated_ = EnumerateDisks(*provider_, settings, options);
}

bool TDiskCore::EnumerateOne(const platform::IniFile& settings, const std::string& path,
                             const platform::ListOptions& options) {
    enumerated_ = EnumerateDisks(*provider_, settings, options, path);
    return DiskList.Count() == 1;
}

}  // namespace kv
