/*
 * Picks strings, feature flags and capacity out of an ATA identify sector, and self-test abilities
 * out of a SMART data sector. Numbers go through Word, which reads little-endian words, while
 * strings need their byte pairs swapped before TrimmedText cuts them.
 */
#include "disk/engines/IdentitySector.h"

#include <array>

namespace kv::identity {

namespace {

// Word ranges that hold strings: serial, firmware, model.
constexpr int kSerialWords[2] = {10, 19};
constexpr int kFirmwareWords[2] = {23, 26};
// Both ends are included: words 27 to 46 are 20 words, or 40 bytes from byte 54.
constexpr int kModelWords[2] = {27, 46};

void SwapWords(std::array<uint8_t, kSectorBytes>& s, const int (&range)[2]) {
    // ATA strings put the first character in the high byte of each word, so "AB" arrives as "BA".
    for (int w = range[0]; w <= range[1]; ++w) std::swap(s[size_t(2 * w)], s[size_t(2 * w + 1)]);
}

std::string WordText(const std::array<uint8_t, kSectorBytes>& s, const int (&range)[2]) {
    return TrimmedText(s.data() + 2 * range[0], size_t(2 * (range[1] - range[0] + 1)));
}

}  // namespace

uint16_t Word(const uint8_t* sector, int index) {
    return static_cast<uint16_t>(sector[2 * index] | sector[2 * index + 1] << 8);
}

// Stops at the first zero byte, then strips spaces and control characters from both ends;
// all-blank input gives an empty string.
std::string TrimmedText(const uint8_t* bytes, size_t length) {
    size_t end = 0;
    while (end < length && bytes[end] != 0) ++end;
    size_t begin = 0;
    while (begin < end && bytes[begin] <= 32) ++begin;
    while (end > begin && bytes[end - 1] <= 32) --end;
    return std::string(reinterpret_cast<const char*>(bytes) + begin, end - begin);
}

IdentityStrings ParseStrings(const uint8_t* sector) {
    // The swap works on a copy, so the caller's sector stays as the drive sent it.
    std::array<uint8_t, kSectorBytes> copy;
    std::copy(sector, sector + kSectorBytes, copy.begin());
    SwapWords(copy, kSerialWords);
    SwapWords(copy, kFirmwareWords);
    SwapWords(copy, kModelWords);
    return {WordText(copy, kSerialWords), WordText(copy, kFirmwareWords), WordText(copy, kModelWords)};
}

IdentityFlags ParseFlags(const uint8_t* sector) {
    const uint16_t w82 = Word(sector, 82);
    const uint16_t w83 = Word(sector, 83);
    IdentityFlags f;
    f.smart = w82 & 0x0001;
    f.pm = w82 & 0x0008;
    f.apm = w83 & 0x0008;
    f.aam = w83 & 0x0200;
    // Word 217 is the rotation rate, where 1 means a non-rotating medium.
    f.ssd = Word(sector, 217) == 1;
    return f;
}

int64_t SectorCount(const uint8_t* sector) {
    const uint64_t lba28 = uint64_t(Word(sector, 60)) | uint64_t(Word(sector, 61)) << 16;
    uint64_t lba48 = 0;
    // Word 103 is the most significant, so it is shifted in first. The larger count wins because
    // the 28-bit field cannot express big drives.
    for (int w = 103; w >= 100; --w) lba48 = lba48 << 16 | Word(sector, w);
    return static_cast<int64_t>(lba48 > lba28 ? lba48 : lba28);
}

SelfTestFlags ParseSelfTests(const uint8_t* smartData) {
    const uint8_t cap = smartData[kSelfTestCapabilityByte];
    return {(cap & 0x10) != 0, (cap & 0x20) != 0};
}

}  // namespace kv::identity
