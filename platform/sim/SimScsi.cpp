/*
 * Builds the replies that simulated SCSI targets have in common. A responder handles its own
 * commands first, then passes the rest to AnswerCommon, and answers invalid opcode itself when
 * that returns nullopt. Data replies leave through Good and failures through CheckCondition, which
 * both write into the request's own buffers and respect their lengths.
 */
#include "platform/sim/SimScsi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ScsiSense.h"

namespace kv::platform::sim {

namespace {

// Longer text is cut and shorter text padded with spaces, so "SIM" in a width of 8 gets five. The
// vector must already reach at + width.
void PutText(std::vector<uint8_t>& out, size_t at, size_t width, const std::string& text) {
    for (size_t i = 0; i < width; ++i) out[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace

std::string ConfigValue(const SimDiskConfig& config, const char* key, const std::string& fallback) {
    const auto it = config.values.find(key);
    // A key that is present with an empty value wins over the fallback.
    return it == config.values.end() ? fallback : it->second;
}

ScsiReply Good(const ScsiRequest& request, const uint8_t* data, size_t length) {
    ScsiReply reply;
    if (request.direction == DataDirection::In && request.data && data) {
        // The smaller length wins: 96 bytes into a 36-byte buffer copies 36 and reports 36.
        const size_t n = std::min<size_t>(length, request.dataLength);
        std::memcpy(request.data, data, n);
        reply.dataTransferred = static_cast<uint32_t>(n);
    }
    return reply;
}

ScsiReply CheckCondition(const ScsiRequest& request, uint8_t key, uint8_t asc, uint8_t ascq) {
    // Byte 7 counts the bytes after it: 10 makes 18 in all. The key sits in byte 2, ASC and ASCQ
    // in bytes 12 and 13, so a sense buffer under 14 bytes loses part of the reason.
    uint8_t sense[18] = {0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, ascq};
    if (request.sense) std::memcpy(request.sense, sense, std::min<size_t>(sizeof sense, request.senseLength));
    ScsiReply reply;
    reply.scsiStatus = kCheckCondition;
    return reply;
}

InquiryData InquiryFromConfig(const SimDiskConfig& c, InquiryData d) {
    d.vendor = ConfigValue(c, "vendor", d.vendor);
    d.product = ConfigValue(c, "product", d.product);
    d.revision = ConfigValue(c, "revision", d.revision);
    d.serial = ConfigValue(c, "inquiry_serial", d.serial);
    // Base 0 accepts decimal, 0x hex and octal with a leading 0. Text that is no number gives 0,
    // not the default.
    d.version = static_cast<uint8_t>(
        std::strtoul(ConfigValue(c, "inquiry_version", std::to_string(d.version)).c_str(), nullptr, 0));
    d.versionDescriptor = static_cast<uint16_t>(
        std::strtoul(ConfigValue(c, "version_descriptor", std::to_string(d.versionDescriptor)).c_str(), nullptr, 0));
    // A value that cannot be parsed counts as not removable, even when the default is removable.
    d.removable = ParseYesNo(ConfigValue(c, "removable", d.removable ? "yes" : "no")).value_or(false);
    return d;
}

std::vector<uint8_t> InquiryReply(const InquiryData& d) {
    std::vector<uint8_t> out(96, 0);
    out[1] = d.removable ? 0x80 : 0x00;
    out[2] = d.version;
    out[3] = 0x02;  // response data format 2
    // The additional length counts the bytes after byte 4, 91 of the 96.
    out[4] = 96 - 5;
    PutText(out, 8, 8, d.vendor);
    PutText(out, 16, 16, d.product);
    PutText(out, 32, 4, d.revision);
    // The vendor-specific area holds the serial as it is, zero padded.
    for (size_t i = 0; i < 9 && i < d.serial.size(); ++i) out[36 + i] = static_cast<uint8_t>(d.serial[i]);
    out[58] = static_cast<uint8_t>(d.versionDescriptor >> 8);
    out[59] = static_cast<uint8_t>(d.versionDescriptor & 0xFF);
    return out;
}

// Reads the opcode unchecked, so callers must first reject a null or empty command block.
std::optional<ScsiReply> AnswerCommon(const ScsiRequest& r, const InquiryData& inquiry, const SimDiskConfig& media,
                                      bool hasMedium) {
    switch (r.cdb[0]) {
        case 0x12: {                                      // INQUIRY
            if (r.cdb[1] & 0x01) return InvalidField(r);  // no vital product data pages
            const auto data = InquiryReply(inquiry);
            // The allocation length is big-endian in bytes 3 and 4; a block too short to hold it
            // gets good status with no data.
            const size_t allocation = r.cdbLength >= 5 ? r.cdb[4] | (r.cdb[3] << 8) : 0;
            return Good(r, data.data(), std::min(allocation, data.size()));
        }
        case 0x25: {  // READ CAPACITY (10)
            if (!hasMedium) return NoMedium(r);
            // The reply carries the last block address, not the count: 1000 sectors give 999. Zero
            // sectors give 0 instead of wrapping.
            const uint64_t last = media.sectors ? media.sectors - 1 : 0;
            // Larger addresses are held at 0xFFFFFFFF, the standard's sign that the capacity does
            // not fit this command.
            const uint32_t last32 = last > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
            const uint32_t block = media.sectorSize;
            const uint8_t data[8] = {uint8_t(last32 >> 24), uint8_t(last32 >> 16), uint8_t(last32 >> 8),
                                     uint8_t(last32),       uint8_t(block >> 24),  uint8_t(block >> 16),
                                     uint8_t(block >> 8),   uint8_t(block)};
            return Good(r, data, sizeof data);
        }
        case 0x00:  // TEST UNIT READY
            return hasMedium ? Good(r) : NoMedium(r);
        case 0x1B:  // START STOP UNIT
            return Good(r);
        default: return std::nullopt;
    }
}

}  // namespace kv::platform::sim
