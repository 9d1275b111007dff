/*
 * Reads a drive's raw temperature data with the command that fits its type and turns it into an
 * ordered list of label and icon values. ReadTemperatures does the drive access and hands the
 * bytes to one of three parsers, which work on plain memory and never touch the drive. A failed
 * command ends the reading with ok still false.
 */
#include "tasks/TemperatureReadings.h"

#include <algorithm>

#include "disk/SmartSector.h"
#include "disk/engines/TNVMeDisk.h"

namespace kv {

namespace {

// The page's bytes (header and parameters); empty when the drive does not give it.
std::vector<uint8_t> ReadLogPage(IDisk& disk, uint8_t page) {
    const auto code = static_cast<uint16_t>(page << 8 | 0x4D);  // LOG SENSE of the page's current values
    // The first read fetches only the 4-byte header to learn the page's size, the second fetches
    // everything. Length bytes 00 0C give 12, so 16 bytes are read. A length of 0 counts as no
    // page.
    std::vector<uint8_t> bytes(4);
    uint32_t len = 4;
    if (disk.ExecuteCommand(code, bytes.data(), len) != kResultOk) return {};
    const uint32_t pageLength = uint32_t(bytes[2]) << 8 | bytes[3];
    if (pageLength == 0) return {};
    len = pageLength + 4;
    bytes.assign(len, 0);
    if (disk.ExecuteCommand(code, bytes.data(), len) != kResultOk) return {};
    return bytes;
}

}  // namespace

TTemperatureReading ReadTemperatures(IDisk& disk) {
    TTemperatureReading r;
    if (disk.DiskType() == dt::TrueScsi) {
        std::vector<uint8_t> page = ReadLogPage(disk, kTemperaturePage);
        // The second page is tried only when the first could not be read, not when it held no
        // usable parameter. In that case ok is true and shows is empty.
        if (page.empty()) page = ReadLogPage(disk, kInfoExceptionsPage);
        if (page.empty()) return r;
        r.shows = ScsiTemperatures(page.data(), page.size());
    } else if (disk.DiskType() == dt::NvmeAdmin) {
        std::vector<uint8_t> log(nvme::kHealthLogBytes);
        uint32_t len = static_cast<uint32_t>(log.size());
        if (disk.ExecuteCommand(NvmeLogPageCommand(nvme::kLogHealth), log.data(), len) != kResultOk) return r;
        r.shows = NvmeTemperatures(log.data());
    } else {
        smart::Sector data{};
        if (disk.EnableSMART() != kResultOk || disk.GetSMARTAtt(data.data()) != kResultOk) return r;
        r.shows = AtaTemperatures(data.data());
    }
    r.ok = true;
    return r;
}

std::string TemperatureText(uint64_t degrees) {
    const std::string digits = std::to_string(degrees);
    return digits.size() < 2 ? "0" + digits : digits;
}

std::vector<TTemperatureShow> AtaTemperatures(const uint8_t* smartData) {
    using enum TTemperatureTarget;
    std::vector<TTemperatureShow> shows;
    bool trayIsAir = true;  // no drive temperature has taken the icon yet
    for (size_t i = 0; i < smart::kRecordCount; ++i) {
        const smart::Attribute a = smart::RecordAt(smartData, i);
        // Id 0 ends the scan, so records after an empty one are not looked at.
        if (a.Id() == 0) break;
        const uint8_t t = a.RawByte(0);
        if (a.Id() == 190) {
            shows.push_back({Air, t});
            // Order decides what the icon gets. With 190 at 30 and then 194 at 35 the list is Air
            // 30, Tray 30, HDA 35, Tray 35; with 194 first, 190 adds only Air 30.
            if (trayIsAir) shows.push_back({Tray, t});
        } else if (a.Id() == 194 || a.Id() == 231) {
            if (a.RawByte(0) != 0) trayIsAir = false;
            shows.push_back({HDA, t});
            if (!trayIsAir) shows.push_back({Tray, t});
        }
    }
    return shows;
}

std::vector<TTemperatureShow> NvmeTemperatures(const uint8_t* healthLog) {
    using enum TTemperatureTarget;
    const int celsius = nvme::KelvinToCelsius(nvme::ParseHealthLog(healthLog).compositeKelvin);
    // Clamped before the cast, since a negative number would become a huge unsigned one.
    const uint64_t t = celsius > 0 ? static_cast<uint64_t>(celsius) : 0;
    return {{HDA, t}, {Tray, t}};
}

std::vector<TTemperatureShow> ScsiTemperatures(const uint8_t* page, size_t length) {
    using enum TTemperatureTarget;
    std::vector<TTemperatureShow> shows;
    if (length < 4) return shows;
    const uint8_t pageCode = page[0] & 0x3F;  // the upper bits are flags (DS, SPF)
    // The smaller of the bytes given and the size the header states, so neither a short buffer nor
    // a longer stated length is read past.
    const size_t end = std::min(length, 4 + (size_t(page[2]) << 8 | page[3]));
    size_t pos = 4;
    while (pos + 4 <= end) {
        const unsigned code = unsigned(page[pos]) << 8 | page[pos + 1];
        const size_t n = page[pos + 3];
        pos += 4;
        if (pos + n > end) break;  // a parameter cut off by the page's end
        const uint8_t* value = page + pos;
        if (pageCode == kTemperaturePage && code <= 1 && n > 0) {
            uint64_t v = 0;
            // The value is big-endian: bytes 00 23 give 35. One longer than 8 bytes does not fit
            // and shows as 0.
            for (size_t k = 0; k < n && k < 8; ++k) v = v << 8 | value[k];
            const uint64_t t = n <= 8 ? v : 0;
            if (code == 0) {
                shows.push_back({HDA, t});
                shows.push_back({Tray, t});
            } else {
                shows.push_back({Air, t});
            }
        } else if (pageCode == kInfoExceptionsPage && code == 0) {
            if (n > 2) {
                const uint8_t t = value[2];
                shows.push_back({HDA, t});
                shows.push_back({Tray, t});
            }
            if (n > 3) shows.push_back({Air, value[3]});
        }
        // Steps over the value of unknown parameters too, keeping pos on the next parameter
        // header.
        pos += n;
    }
    return shows;
}

}  // namespace kv
