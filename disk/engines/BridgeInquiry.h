// The short INQUIRY the USB and FireWire engines ask a bridge, and the fields
// they take from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Device.h"

namespace kv {

struct BridgeInquiry {
    bool removable = false;  // byte 1 bit 7
    std::string model;       // bytes 8-31
    std::string firmware;    // bytes 32-35
    std::string serial;      // nine bytes from 36, of which the reply carries two
    uint8_t serialFirstByte = 0;
};

// INQUIRY with 38 bytes; nullopt when it fails.
std::optional<BridgeInquiry> ReadBridgeInquiry(platform::IDevice& dev);

}  // namespace kv
