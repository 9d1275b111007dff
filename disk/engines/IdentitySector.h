// Reading the ATA IDENTIFY DEVICE sector and the one byte of the SMART data
// sector that the engines need. Shared by every engine that reaches an ATA drive.
#pragma once

#include <cstdint>
#include <string>

#include "disk/AtaSector.h"

namespace kv::identity {

using ata::kSectorBytes;

// 16-bit little-endian word of a sector.
uint16_t Word(const uint8_t* sector, int index);

// Single-byte characters up to the first NUL, without leading and trailing
// characters of code 32 or less.
std::string TrimmedText(const uint8_t* bytes, size_t length);

struct IdentityStrings {
    std::string serial;    // words 10-19
    std::string firmware;  // words 23-26
    std::string model;     // words 27-46
};
// ATA strings hold the first character of each pair in the high byte.
IdentityStrings ParseStrings(const uint8_t* sector);

struct IdentityFlags {
    bool smart = false;  // word 82 bit 0
    bool pm = false;     // word 82 bit 3: power-management feature set
    bool apm = false;    // word 83 bit 3
    bool aam = false;    // word 83 bit 9
    bool ssd = false;    // word 217 = 1: non-rotating media
};
IdentityFlags ParseFlags(const uint8_t* sector);

// Sectors of the drive: the 28-bit count of words 60-61, or the 48-bit count
// of words 100-103 when that is larger.
int64_t SectorCount(const uint8_t* sector);

// Off-line data collection capability, SMART data byte 367.
inline constexpr int kSelfTestCapabilityByte = 367;
struct SelfTestFlags {
    bool shortAndExtended = false;  // bit 4
    bool conveyance = false;        // bit 5
};
SelfTestFlags ParseSelfTests(const uint8_t* smartData);

}  // namespace kv::identity
