// Where a drive's temperatures are in its SMART data and in its SCSI log
// pages, as the temperature monitor shows them: each reading gives, in order,
// the texts for the "Air" and "HDA" labels and for the notification icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/IDisk.h"

namespace kv {

enum class TTemperatureTarget : uint8_t { Air, HDA, Tray };

struct TTemperatureShow {
    TTemperatureTarget target;
    uint64_t degrees;  // Celsius
    bool operator==(const TTemperatureShow&) const = default;
};

// SMART data sector: attribute 190 the airflow temperature, 194 or 231 the
// drive's; the icon shows the drive's once one other than 0 was found, the
// airflow temperature before that.
std::vector<TTemperatureShow> AtaTemperatures(const uint8_t* smartData);

// An NVMe drive's SMART / Health Information log: the composite temperature,
// for the "HDA" label and the icon (below 0 °C shows as 0).
std::vector<TTemperatureShow> NvmeTemperatures(const uint8_t* healthLog);

// Log pages.
inline constexpr uint8_t kTemperaturePage = 0x0D;
inline constexpr uint8_t kInfoExceptionsPage = 0x2F;
// A whole log page (4-byte header and parameters, `length` bytes read):
// temperature page parameters 0000h (drive) and 0001h (reference); the
// informational exceptions page's parameter 0000h, value byte 2 the most
// recent temperature and byte 3 the trip point.
std::vector<TTemperatureShow> ScsiTemperatures(const uint8_t* page, size_t length);

// One reading of a drive: SCSI disks (DiskType 0x401) through the temperature
// page or, failing that, the informational exceptions page; NVMe drives
// through their health log; every other drive through SMART (enabled first). ok is false when nothing could be read.
struct TTemperatureReading {
    bool ok = false;
    std::vector<TTemperatureShow> shows;
};
TTemperatureReading ReadTemperatures(IDisk& disk);

// As every label and the icon show it: at least two digits ("05").
std::string TemperatureText(uint64_t degrees);

}  // namespace kv
