/*
 * Defines the program-wide engine registry and disk list, with lookup by engine code.
 */
#include "disk/DiskRegistry.h"

namespace kv {

TEngineRegistry EngineRegistry;
TIDiskList DiskList;

void TEngineRegistry::Register(TDiskEngineRegistry record) {
    const uint32_t code = record.DiskType;
    // Registering a code again replaces its earlier record.
    records_[code] = std::move(record);
}

const TDiskEngineRegistry* TEngineRegistry::Find(uint32_t code) const {
    auto it = records_.find(code);
    return it == records_.end() ? nullptr : &it->second;
}

}  // namespace kv
