#include "platform/ScsiSense.h"

#include <algorithm>

namespace kv::platform {

namespace {

constexpr size_t kHeaderLength = 8;  // up to and with the additional length
constexpr uint8_t kInformationDescriptor = 0x00;
constexpr uint8_t kAtaStatusReturnDescriptor = 0x09;

// The bytes the sense holds: the buffer, cut to the length the sense gives
// itself once the header is there to give it.
size_t Extent(std::span<const uint8_t> s) {
    return s.size() < kHeaderLength ? s.size() : std::min(s.size(), kHeaderLength + s[7]);
}

uint64_t BigEndian(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (const uint8_t b : bytes) value = value << 8 | b;
    return value;
}

void DecodeFixed(std::span<const uint8_t> s, SenseOf of, DecodedSense& d) {
    const size_t end = Extent(s);
    if (s.size() > 2) d.key = s[2] & 0x0F;
    if (end > 12) d.asc = s[12];
    if (end > 13) d.ascq = s[13];
    if ((s[0] & 0x80) && s.size() >= 7) d.information = BigEndian(s.subspan(3, 4));
    // SAT puts error, status, device and count into the information field and
    // the LBA bytes into the command-specific information.
    if (of == SenseOf::AtaPassThrough && end >= 12)
        d.ataRegisters = std::array<uint8_t, 8>{s[3], s[6], s[9], s[10], s[11], s[5], s[4], 0};
}

void DecodeDescriptors(std::span<const uint8_t> s, DecodedSense& d) {
    if (s.size() > 1) d.key = s[1] & 0x0F;
    if (s.size() > 2) d.asc = s[2];
    if (s.size() > 3) d.ascq = s[3];
    const size_t end = Extent(s);
    // Each descriptor: type, additional length, then that many bytes. One
    // that runs past the end ends the list.
    for (size_t at = kHeaderLength; at + 2 <= end;) {
        const size_t length = 2 + size_t{s[at + 1]};
        if (at + length > end) break;
        const std::span<const uint8_t> desc = s.subspan(at, length);
        if (desc[0] == kInformationDescriptor && desc.size() >= 12 && (desc[2] & 0x80) && !d.information)
            d.information = BigEndian(desc.subspan(4, 8));
        if (desc[0] == kAtaStatusReturnDescriptor && desc.size() >= 14 && !d.ataRegisters)
            d.ataRegisters =
                std::array<uint8_t, 8>{desc[3], desc[5], desc[7], desc[9], desc[11], desc[12], desc[13], 0};
        at += desc.size();
    }
}

}  // namespace

DecodedSense DecodeSense(std::span<const uint8_t> sense, SenseOf of) {
    DecodedSense d;
    if (sense.empty() || sense[0] == 0) return d;
    switch (sense[0] & 0x7F) {
        case 0x70:
        case 0x71:
            d.format = SenseFormat::Fixed;
            d.deferred = (sense[0] & 0x7F) == 0x71;
            DecodeFixed(sense, of, d);
            break;
        case 0x72:
        case 0x73:
            d.format = SenseFormat::Descriptor;
            d.deferred = (sense[0] & 0x7F) == 0x73;
            DecodeDescriptors(sense, d);
            break;
        default: d.format = SenseFormat::Unknown;
    }
    return d;
}

bool IsCheckCondition(uint8_t status, const DecodedSense& sense) { return status == kCheckCondition || sense.Known(); }

}  // namespace kv::platform
