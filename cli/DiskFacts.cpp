/*
 * Collects what a disk and its enumeration record say into one JSON object, and prints such
 * objects as text. The table reads only the JSON, never the disk, so both forms show the same
 * values. A key renamed in DiskFactsJson must be renamed in PrintDiskTable too.
 */
#include "cli/DiskFacts.h"

#include <cstdio>
#include <ostream>

#include "disk/DiskRegistry.h"

namespace kv::cli {

// The longest result is 0xFFFFFFFF, 10 characters and the terminator, which fits the 16 bytes.
std::string Hex(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", value);
    return buf;
}

std::string EngineName(uint32_t engineCode) {
    const auto* record = EngineRegistry.Find(engineCode);
    return record ? record->FormatString : "none";
}

nlohmann::json DiskFactsJson(const IDisk& disk, const EnumeratedDisk& how) {
    nlohmann::json j;
    j["path"] = disk.DevID();
    j["name"] = disk.WinModel();
    j["bus"] = how.busCode;
    // The disk's own text wins; the type chosen at enumeration fills in when it is empty.
    j["controller"] = disk.ControllerType().empty() ? ControllerTypeText(how.choice.controller) : disk.ControllerType();
    j["engine"] = EngineName(how.choice.engineCode);
    j["subKind"] = how.choice.subKind;
    j["diskType"] = Hex(disk.DiskType());
    j["model"] = disk.Model();
    j["serial"] = disk.Serial();
    j["firmware"] = disk.Firmware();
    j["sectors"] = disk.LBA();
    j["sectorSize"] = disk.SectorSize();
    // LBA() serves as the sector count here: 1000 sectors of 512 bytes give 512000.
    j["bytes"] = disk.LBA() * disk.SectorSize();
    j["opened"] = disk.DevHandle()->isOpen();
    // A list made only of pairs that start with a string becomes a JSON object, not an array.
    j["flags"] = {
        {"SMART", disk.SMARTSupport()},
        {"shortTest", disk.ShortTestSupport()},
        {"extendedTest", disk.ExtTestSupport()},
        {"conveyanceTest", disk.ConvTestSupport()},
        {"AAM", disk.AAMSupport()},
        {"APM", disk.APSupport()},
        {"PM", disk.PMSupport()},
        {"ATAFeatures", disk.IDEFeaturesSupport()},
        {"SCSIFeatures", disk.SCSIFeaturesSupport()},
        {"SSD", disk.isSSD()},
    };
    return j;
}

void PrintDiskTable(std::ostream& out, const nlohmann::json& rows) {
    if (rows.empty()) {
        out << "No disks found.\n";
        return;
    }
    // Each row must hold all the keys read here: the rows are const, so a lookup cannot create a
    // missing one.
    for (const auto& r : rows) {
        out << r["path"].get<std::string>() << "  " << r["name"].get<std::string>() << "\n";
        out << "  bus " << r["bus"].get<std::string>() << ", " << r["controller"].get<std::string>() << ", engine "
            << r["engine"].get<std::string>() << ", DiskType " << r["diskType"].get<std::string>() << "\n";
        out << "  model '" << r["model"].get<std::string>() << "'  serial '" << r["serial"].get<std::string>()
            << "'  firmware '" << r["firmware"].get<std::string>() << "'\n";
        out << "  " << r["sectors"].get<int64_t>() << " sectors x " << r["sectorSize"].get<int64_t>()
            << " bytes = " << r["bytes"].get<int64_t>() << " bytes"
            << (r["opened"].get<bool>() ? "" : "  (device not opened)") << "\n";
        out << "  supports:";
        bool any = false;
        // The JSON object keeps its keys sorted, so the names print in that order and not in the
        // order they were set.
        for (const auto& [name, on] : r["flags"].items())
            if (on.get<bool>()) {
                out << " " << name;
                any = true;
            }
        out << (any ? "" : " sector access only") << "\n";
    }
}

}  // namespace kv::cli
