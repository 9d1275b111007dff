/*
 * Builds the query buffer for an NVMe read and interprets the driver's reply in that buffer.
 * Fields are written and read byte by byte, so the result does not depend on the host's byte order
 * or structure padding.
 */
#include "platform/windows/layout/NvmeQueryLayout.h"

#include <algorithm>

namespace kv::platform::winlayout {

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

}  // namespace

Request BuildNvmeQuery(const NvmeQuery& query) {
    Request r;
    const uint32_t size = static_cast<uint32_t>(kDescriptorSize) + query.dataLength;
    // Zero-filled, so fields not set below go out as 0.
    r.buffer.assign(size, 0);
    r.inputSize = size;
    r.outputSize = size;
    r.dataOffset = static_cast<uint32_t>(kDescriptorSize);
    Put32(r.buffer, kQueryPropertyId, kStorageDeviceProtocolSpecificProperty);
    Put32(r.buffer, kQueryType, kPropertyStandardQuery);
    Put32(r.buffer, kProtocolData + kProtocolType, kProtocolTypeNvme);
    Put32(r.buffer, kProtocolData + kProtocolDataType, query.dataType);
    Put32(r.buffer, kProtocolData + kProtocolRequestValue, query.value);
    Put32(r.buffer, kProtocolData + kProtocolRequestSubValue, query.subValue);
    // The data follows the protocol data; its offset counts from the protocol data's start.
    Put32(r.buffer, kProtocolData + kProtocolDataOffset, static_cast<uint32_t>(kProtocolSpecificDataSize));
    Put32(r.buffer, kProtocolData + kProtocolDataLength, query.dataLength);
    Put32(r.buffer, kProtocolData + kProtocolRequestSubValue2, query.subValue2);
    return r;
}

std::optional<NvmeQueryData> NvmeQueryReply(const Request& r, uint32_t returned) {
    if (returned < kDescriptorSize || r.buffer.size() < kDescriptorSize) return std::nullopt;
    // Version and size must both equal 48; other values mean the buffer does not hold this
    // descriptor.
    if (Get32(r.buffer, 0) != kDescriptorSize || Get32(r.buffer, 4) != kDescriptorSize) return std::nullopt;
    const uint32_t offset = Get32(r.buffer, kProtocolData + kProtocolDataOffset);
    const uint32_t length = Get32(r.buffer, kProtocolData + kProtocolDataLength);
    // Widened to 64 bits so that a huge offset from the driver cannot wrap round and pass the
    // bounds test.
    const uint64_t start = kProtocolData + static_cast<uint64_t>(offset);
    if (start > r.buffer.size()) return std::nullopt;
    // Takes the smallest of the claimed length, the room left and the bytes returned: 512 claimed
    // at 48 with 304 returned gives 256.
    const uint64_t fits =
        std::min<uint64_t>({length, r.buffer.size() - start, returned > start ? returned - start : 0});
    return NvmeQueryData{static_cast<uint32_t>(start), static_cast<uint32_t>(fits)};
}

}  // namespace kv::platform::winlayout
