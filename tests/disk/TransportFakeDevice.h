// A device that answers SCSI and ATA requests with replies the test chooses,
// and records what reached it (and in which order, rescans included).
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Device.h"

namespace kv::test {

class TransportFakeDevice final : public platform::IDevice {
public:
    struct ScsiCall {
        std::vector<uint8_t> cdb;
        platform::DataDirection direction = platform::DataDirection::None;
        bool hasData = false;
        uint32_t dataLength = 0;
        uint8_t senseLength = 0;
        uint32_t timeoutSeconds = 0;
        std::vector<uint8_t> dataAsFound;  // the data area as the device found it
    };
    struct AtaCall {
        platform::AtaPath path = platform::AtaPath::AtaPassThrough;
        std::array<uint8_t, 8> registers{};
        bool dataIn = false;
        bool hasData = false;
        uint32_t dataLength = 0;
        uint32_t miniportControlCode = 0;
        std::vector<uint8_t> dataAsFound;
    };

    // What the device answers; the default is "nothing happened".
    std::function<platform::ScsiReply(const platform::ScsiRequest&)> onScsi = [](const platform::ScsiRequest&) {
        return platform::ScsiReply{};
    };
    std::function<platform::AtaReply(platform::AtaRequest&)> onAta = [](platform::AtaRequest&) {
        return platform::AtaReply{};
    };

    std::vector<ScsiCall> scsiCalls;
    std::vector<AtaCall> ataCalls;
    std::vector<std::string> events;  // "rescan", "scsi", "ata"

    bool isOpen() const override { return true; }
    uint32_t openError() const override { return 0; }
    uint32_t lengthBytes(uint64_t&) override { return platform::kErrorNotSupported; }
    uint32_t deviceNumber(int32_t&) override { return platform::kErrorNotSupported; }
    uint32_t read(void*, int64_t&, uint32_t, uint32_t&) override { return platform::kErrorNotSupported; }
    uint32_t write(const void*, int64_t&, uint32_t, uint32_t&) override { return platform::kErrorNotSupported; }
    uint32_t verify(int64_t, uint32_t) override { return platform::kErrorNotSupported; }

    platform::ScsiReply scsi(const platform::ScsiRequest& r) override {
        events.push_back("scsi");
        ScsiCall c;
        c.cdb.assign(r.cdb, r.cdb + r.cdbLength);
        c.direction = r.direction;
        c.hasData = r.data != nullptr;
        c.dataLength = r.dataLength;
        c.senseLength = r.senseLength;
        c.timeoutSeconds = r.timeoutSeconds;
        if (r.data) c.dataAsFound.assign(r.data, r.data + r.dataLength);
        scsiCalls.push_back(c);
        return onScsi(r);
    }

    platform::AtaReply ata(platform::AtaPath path, platform::AtaRequest& r) override {
        events.push_back("ata");
        AtaCall c;
        c.path = path;
        std::memcpy(c.registers.data(), r.registers, 8);
        c.dataIn = r.dataIn;
        c.hasData = r.data != nullptr;
        c.dataLength = r.dataLength;
        c.miniportControlCode = r.miniportControlCode;
        if (r.data) c.dataAsFound.assign(r.data, r.data + r.dataLength);
        ataCalls.push_back(c);
        return onAta(r);
    }

    platform::NvmeAdminReply nvmeAdmin(const platform::NvmeAdminRequest&) override {
        platform::NvmeAdminReply r;
        r.error = platform::kErrorNotSupported;
        return r;
    }
    uint32_t nvmeNamespace(uint32_t&) override { return platform::kErrorNotSupported; }

    void rescanBus() override { events.push_back("rescan"); }
};

// Fills a data phase with a recognisable sector of printable bytes (0x20..0x7E),
// so it never holds the identity sentinel and passes the model check.
inline void FillSector(uint8_t* data, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(0x20 + i % 0x5F);
}

inline std::vector<uint8_t> FilledSector() {
    std::vector<uint8_t> s(512);
    FillSector(s.data(), 512);
    return s;
}

}  // namespace kv::test
