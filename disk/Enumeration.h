// Finds the disks of the machine (or of a simulated set), decides the engine,
// sub-kind and controller kind of each, creates and identifies the disk objects
// and appends them to DiskList.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "disk/DiskTypes.h"
#include "platform/Device.h"
#include "platform/IniFile.h"

namespace kv {

using AncestorIds = std::vector<std::optional<std::vector<std::string>>>;

// Controller kind from the compatible identifiers of up to three ancestors,
// nearest first (a nullopt entry: identifiers unreadable, detection stops).
TControllerType DetectControllerKind(const AncestorIds& ancestors);

struct EngineChoice {
    uint32_t engineCode = engine::Generic;
    int32_t subKind = 0;
    TControllerType controller = ctUnknown;
};

// Engine, sub-kind and controller kind for a bus code (compared case-sensitively).
EngineChoice ChooseEngine(const std::string& busCode, const std::vector<std::string>& hardwareIds,
                          TControllerType controller);

// The bus code after the override sections of the settings file: the first
// section whose DeviceID equals the path decides.
std::string ApplyBusOverride(const platform::IniFile& settings, const std::string& path, const std::string& busCode);

// What enumeration decided for one disk of DiskList (same order).
struct EnumeratedDisk {
    std::string busCode;  // after overrides
    EngineChoice choice;
};

// Runs the whole enumeration: sets UseDFP, shows the statuses, fills DiskList.
// With onlyPath, every disk is listed and decided but only the one with that
// device path is created (opened and identified) and added.
std::vector<EnumeratedDisk> EnumerateDisks(platform::IDeviceProvider& provider, const platform::IniFile& settings,
                                           const platform::ListOptions& options = {}, const std::string& onlyPath = {});

}  // namespace kv
