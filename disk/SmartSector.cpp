/*
 * Decodes SMART sectors in place: an Attribute points into the caller's buffer, which must outlive
 * it, and searches end at the first record with identifier 0.
 */
#include "disk/SmartSector.h"

namespace kv::smart {

uint64_t Attribute::Raw48() const { return RecordBytes(10, 5); }

uint64_t Attribute::RecordBytes(int high, int low) const {
    uint64_t v = 0;
    // Each step moves the earlier bytes up by eight bits: b[6] = 0x12 and b[5] = 0x34 give 0x1234
    // for RecordBytes(6, 5).
    for (int b = high; b >= low; --b) v = v << 8 | bytes[b];
    return v;
}

Attribute RecordAt(const uint8_t* sector, size_t i) { return Attribute{sector + kFirstRecord + kRecordBytes * i}; }

size_t AttributeCount(const uint8_t* sector) {
    size_t n = 0;
    while (n < kRecordCount && RecordAt(sector, n).Id() != 0) ++n;
    return n;
}

// The threshold follows the identifier byte, so record 2 has it at 2 + 24 + 1 = 27.
uint8_t ThresholdAt(const uint8_t* thresholds, size_t i) { return thresholds[kFirstRecord + kRecordBytes * i + 1]; }

Attribute FindAttribute(const uint8_t* sector, uint8_t id) {
    const size_t n = AttributeCount(sector);
    for (size_t i = 0; i < n; ++i)
        if (RecordAt(sector, i).Id() == id) return RecordAt(sector, i);
    return Attribute{};
}

SelfTestExecution SelfTestExecutionOf(const uint8_t* sector) {
    const uint8_t b = sector[kSelfTestStatusOffset];
    return {uint8_t(b >> 4), uint8_t(b & 0x0F)};
}

}  // namespace kv::smart
