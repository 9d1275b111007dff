// What the harnesses share: the input cut into fixed-size replies, a file the
// file readers can open, and a device that answers every command from the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"

namespace kv::fuzz {

// Piece index of the input in pieces of length bytes, zero-filled past its end.
// A buffer of exactly length bytes, so a parser reading past it is caught.
std::vector<uint8_t> Piece(const uint8_t* data, size_t size, size_t index, size_t length);

// The bytes written to a file of this process's own under the temporary folder; its path.
std::string InputFile(const uint8_t* data, size_t size, const std::string& name);

// Stops the run (the fuzzer saves the input) when a property of the code under test fails.
inline void Expect(bool holds) {
    if (!holds) std::abort();
}

// A device whose every reply (errors, status, sense, data, registers, NVMe
// completions) is taken from the input; it keeps nothing and writes nothing.
class ScriptedDevice final : public platform::IDevice {
public:
    explicit ScriptedDevice(FuzzedDataProvider& input) : in_(input) {}

    bool isOpen() const override { return true; }
    uint32_t openError() const override { return 0; }
    uint32_t lengthBytes(uint64_t& bytes) override;
    uint32_t deviceNumber(int32_t& number) override;
    uint32_t read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override;
    uint32_t write(const void*, int64_t&, uint32_t, uint32_t& transferred) override;
    uint32_t verify(int64_t, uint32_t) override { return Error(); }
    platform::ScsiReply scsi(const platform::ScsiRequest& request) override;
    platform::AtaReply ata(platform::AtaPath path, platform::AtaRequest& request) override;
    platform::NvmeAdminReply nvmeAdmin(const platform::NvmeAdminRequest& request) override;
    bool nvmeCarriesSelfTest() const override { return true; }
    uint32_t nvmeNamespace(uint32_t& nsid) override;
    void rescanBus() override {}

private:
    // 0 most of the time, else one of the platform's errors.
    uint32_t Error();
    // Up to length bytes of the input into buffer; how many.
    uint32_t Fill(uint8_t* buffer, uint32_t length);
    FuzzedDataProvider& in_;
};

// Opens every path as a ScriptedDevice over the current input.
class ScriptedProvider final : public platform::IDeviceProvider {
public:
    FuzzedDataProvider* input = nullptr;
    std::vector<platform::DiskDescriptor> listDisks(const platform::ListOptions&) override { return {}; }
    std::unique_ptr<platform::IDevice> open(const std::string&, const platform::OpenOptions&) override {
        return std::make_unique<ScriptedDevice>(*input);
    }
};

}  // namespace kv::fuzz
