#include "disk/engines/BridgeInquiry.h"

#include <array>

#include "disk/engines/IdentitySector.h"
#include "disk/transport/PlainScsi.h"

namespace kv {

std::optional<BridgeInquiry> ReadBridgeInquiry(platform::IDevice& dev) {
    constexpr uint8_t kLength = 38;
    // Nine bytes are read from offset 36; those past the reply read as zero.
    std::array<uint8_t, 36 + 9> reply{};
    if (!scsi::Inquiry(dev, reply.data(), kLength)) return std::nullopt;
    BridgeInquiry r;
    r.removable = reply[1] & 0x80;
    r.model = identity::TrimmedText(reply.data() + 8, 24);
    r.firmware = identity::TrimmedText(reply.data() + 32, 4);
    r.serial = identity::TrimmedText(reply.data() + 36, 9);
    r.serialFirstByte = reply[36];
    return r;
}

}  // namespace kv
