// The request of IOCTL_STORAGE_QUERY_PROPERTY that carries an NVMe identify
// or log-page read through Windows' own NVMe driver: STORAGE_PROPERTY_QUERY
// (property id, query type) followed by STORAGE_PROTOCOL_SPECIFIC_DATA and the
// data area. The reply, in the same buffer, is STORAGE_PROTOCOL_DATA_DESCRIPTOR
// (version, size, the protocol data again) with the data behind it. Built as
// plain bytes so every platform checks them; multi-byte fields little-endian.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/windows/layout/PassThroughLayout.h"

namespace kv::platform::winlayout {

inline constexpr uint32_t kIoctlStorageQueryProperty = 0x2D1400;
inline constexpr uint32_t kStorageDeviceProtocolSpecificProperty = 50;
inline constexpr uint32_t kPropertyStandardQuery = 0;
inline constexpr uint32_t kProtocolTypeNvme = 3;
inline constexpr uint32_t kNvmeDataTypeIdentify = 1;
inline constexpr uint32_t kNvmeDataTypeLogPage = 2;

// Offsets in the buffer: the query's two fields, then the protocol data.
inline constexpr size_t kQueryPropertyId = 0;
inline constexpr size_t kQueryType = 4;
inline constexpr size_t kProtocolData = 8;
// Fields of STORAGE_PROTOCOL_SPECIFIC_DATA, from its start.
inline constexpr size_t kProtocolType = 0;
inline constexpr size_t kProtocolDataType = 4;
inline constexpr size_t kProtocolRequestValue = 8;
inline constexpr size_t kProtocolRequestSubValue = 12;
inline constexpr size_t kProtocolDataOffset = 16;
inline constexpr size_t kProtocolDataLength = 20;
inline constexpr size_t kProtocolRequestSubValue2 = 28;
inline constexpr size_t kProtocolSpecificDataSize = 40;
// STORAGE_PROTOCOL_DATA_DESCRIPTOR: version and size both give its own size.
inline constexpr size_t kDescriptorSize = 8 + kProtocolSpecificDataSize;

inline constexpr uint32_t kNvmeQueryMaxData = 65536;

struct NvmeQuery {
    uint32_t dataType = 0;   // kNvmeDataTypeIdentify or kNvmeDataTypeLogPage
    uint32_t value = 0;      // identify: CNS; log page: log identifier
    uint32_t subValue = 0;   // identify: namespace id; log page: offset, low 32 bits
    uint32_t subValue2 = 0;  // log page: offset, high 32 bits
    uint32_t dataLength = 0;
};

Request BuildNvmeQuery(const NvmeQuery& query);

// Bytes of data the driver returned, where they start in the buffer; nullopt
// when the reply is not the descriptor this request asks for.
struct NvmeQueryData {
    uint32_t offset = 0;
    uint32_t length = 0;
};
std::optional<NvmeQueryData> NvmeQueryReply(const Request& r, uint32_t returned);

}  // namespace kv::platform::winlayout
