#include "platform/Device.h"

#include <mutex>

namespace kv::platform {

namespace {

class UnopenedDevice final : public IDevice {
public:
    // An error of 0 would make every call look successful, so it is replaced by kErrorNotFound.
    explicit UnopenedDevice(uint32_t error) : error_(error ? error : kErrorNotFound) {}
    bool isOpen() const override { return false; }
    uint32_t openError() const override { return error_; }
    uint32_t lengthBytes(uint64_t&) override { return error_; }
    uint32_t deviceNumber(int32_t&) override { return error_; }
    uint32_t read(void*, int64_t&, uint32_t, uint32_t& transferred) override {
        // Zeroed so that a caller who looks only at the count sees no data moved; pos is left
        // alone.
        transferred = 0;
        return error_;
    }
    uint32_t write(const void*, int64_t&, uint32_t, uint32_t& transferred) override {
        transferred = 0;
        return error_;
    }
    uint32_t verify(int64_t, uint32_t) override { return error_; }
    ScsiReply scsi(const ScsiRequest&) override {
        ScsiReply r;
        r.error = error_;
        return r;
    }
    AtaReply ata(AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = error_;
        return r;
    }
    NvmeAdminReply nvmeAdmin(const NvmeAdminRequest&) override {
        NvmeAdminReply r;
        r.error = error_;
        return r;
    }
    uint32_t nvmeNamespace(uint32_t&) override { return error_; }
    void rescanBus() override {}

private:
    uint32_t error_;
};

std::mutex providerMutex;
std::shared_ptr<IDeviceProvider> activeProvider;

}  // namespace

std::unique_ptr<IDevice> MakeUnopenedDevice(uint32_t error) { return std::make_unique<UnopenedDevice>(error); }

uint32_t TestUnitReady(IDevice& device) {
    // Six zero bytes are the whole command, since TEST UNIT READY has opcode 0.
    const uint8_t cdb[6] = {};
    uint8_t sense[32] = {};
    const ScsiRequest request{cdb, sizeof cdb, DataDirection::None, nullptr, 0, sense, sizeof sense, 5};
    // The SCSI status and sense are dropped, so a drive that answers "not ready" still counts as
    // reached.
    return device.scsi(request).error;
}

IDeviceProvider& ActiveProvider() {
    std::lock_guard lock(providerMutex);
    if (!activeProvider) activeProvider = MachineProvider();
    // The reference outlives the lock but owns nothing: it stays valid only while the provider
    // remains set or someone else holds it.
    return *activeProvider;
}

void SetActiveProvider(std::shared_ptr<IDeviceProvider> provider) {
    std::lock_guard lock(providerMutex);
    // Passing null makes the next ActiveProvider() call fall back to the machine's own provider.
    activeProvider = std::move(provider);
}

}  // namespace kv::platform
