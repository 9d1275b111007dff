// The engine registry (engine code -> how to create its disks) and the one
// list of disks of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "disk/IDisk.h"
#include "disk/TCommonDisk.h"

namespace kv {

using IDiskCreator =
    std::function<DiskRef(const std::string& dev, const std::string& fname, int32_t param, TControllerType ctType)>;
using IDiskRemover = std::function<void(const DiskRef& ot)>;

struct TDiskEngineRegistry {
    uint32_t DiskType = 0;
    std::string FormatString;
    IDiskCreator DiskObjectCreator;
    IDiskRemover DiskObjectRemover;
};

class TEngineRegistry {
public:
    void Register(TDiskEngineRegistry record);
    bool IsRegistered(uint32_t code) const { return records_.count(code) != 0; }
    // Null when the code is not registered.
    const TDiskEngineRegistry* Find(uint32_t code) const;
    void Clear() { records_.clear(); }

private:
    std::map<uint32_t, TDiskEngineRegistry> records_;
};

// A growable list of disks; entries are never removed.
class TIDiskList {
public:
    int Count() const { return static_cast<int>(bData.size()); }
    void Add(DiskRef disk) { bData.push_back(std::move(disk)); }
    const DiskRef& GetItem(int index) const { return bData.at(static_cast<size_t>(index)); }
    void SetItem(int index, DiskRef disk) { bData.at(static_cast<size_t>(index)) = std::move(disk); }
    void Clear() { bData.clear(); }  // for a fresh start-up in tests

private:
    std::vector<DiskRef> bData;
};

extern TEngineRegistry EngineRegistry;
extern TIDiskList DiskList;

// Each engine keeps a list of the objects it created; the disk list owns them,
// so a fresh enumeration (tests, the terminal front end) leaves no device open.
template <class Engine>
TDiskEngineRegistry MakeEngineRecord(uint32_t code, const std::string& name) {
    static std::vector<std::weak_ptr<Engine>> objects;
    TDiskEngineRegistry r;
    r.DiskType = code;
    r.FormatString = name;
    r.DiskObjectCreator = [](const std::string& dev, const std::string& fname, int32_t param,
                             TControllerType ctType) -> DiskRef {
        auto disk = CreateDisk<Engine>(dev, fname, param, ctType);
        std::erase_if(objects, [](const auto& o) { return o.expired(); });
        objects.push_back(disk);
        return disk;
    };
    r.DiskObjectRemover = [](const DiskRef& ot) {
        std::erase_if(objects, [&](const auto& o) { return o.expired() || o.lock().get() == ot.get(); });
    };
    return r;
}

}  // namespace kv
