// Simulated drives: a description file (see README.md beside this file) read
// into one record per drive.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"

namespace kv::platform::sim {

struct LbaRange {
    uint64_t first = 0;
    uint64_t last = 0;    // inclusive
    uint32_t micros = 0;  // slow ranges: extra time per command touching the range
};

struct SimDiskConfig {
    std::string section;
    std::string baseDir;  // folder of the description file; personalities resolve their file names there
    DiskDescriptor descriptor;
    std::string image;  // absolute path; empty: a null drive that reads zeros
    uint64_t sectors = 0;
    uint32_t sectorSize = 512;
    std::vector<LbaRange> bad;                  // sorted by first
    std::vector<LbaRange> slow;                 // sorted by first
    std::string kind = "generic";               // command personality
    bool noLength = false;                      // no medium: the platform answers a length of 0
    bool unopenable = false;                    // the device cannot be opened
    std::optional<uint64_t> pulledAt;           // the first command to reach this LBA finds the disk pulled out
    std::map<std::string, std::string> values;  // every key of the section, for the personalities
};

struct SimFile {
    std::vector<SimDiskConfig> disks;
    std::string error;  // empty when the file was read
};

SimFile LoadSimFile(const std::string& path);

// yes/no, true/false, on/off, 1/0 in any letter case; nullopt for anything else.
std::optional<bool> ParseYesNo(const std::string& text);

// "100, 200-210" and "300-310:20000" forms.
std::optional<std::vector<LbaRange>> ParseRanges(const std::string& text, bool withMicros);

}  // namespace kv::platform::sim
