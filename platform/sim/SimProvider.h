// Simulated drives behind the platform interface: listing, opening, sector I/O
// on an image file with bad and slow sectors, and command answers from a
// per-drive personality.
#pragma once

#include <memory>
#include <string>

#include "platform/Device.h"
#include "platform/sim/SimConfig.h"

namespace kv::platform::sim {

class SimMedia;

// How a simulated drive answers SCSI command blocks and ATA task files.
class IResponder {
public:
    virtual ~IResponder() = default;
    virtual ScsiReply scsi(SimMedia& media, const ScsiRequest& request) = 0;
    virtual AtaReply ata(SimMedia& media, AtaPath path, AtaRequest& request) = 0;
    // Only the NVMe kind speaks NVMe; every other drive has no such pass-through.
    virtual NvmeAdminReply nvmeAdmin(SimMedia&, const NvmeAdminRequest&) {
        NvmeAdminReply r;
        r.error = kErrorNotSupported;
        return r;
    }
    virtual uint32_t nvmeNamespace(uint32_t&) { return kErrorNotSupported; }
    virtual bool nvmeCarriesSelfTest() const { return true; }
};

// Personality for a kind; nullptr, with the reason in `why`, when the kind is
// unknown or its description unusable.
std::unique_ptr<IResponder> MakeResponder(const SimDiskConfig& config, std::string& why);

// The medium of one simulated drive: the image, the bad and the slow sectors.
class SimMedia {
public:
    explicit SimMedia(const SimDiskConfig& config);
    ~SimMedia();
    const SimDiskConfig& config() const { return config_; }
    bool ready() const { return error_ == 0; }
    uint32_t error() const { return error_; }
    uint64_t lengthBytes() const { return config_.sectors * config_.sectorSize; }

    // Byte-addressed access; fails with the platform's I/O error on a bad sector.
    uint32_t read(void* buffer, uint64_t offset, uint32_t length, uint32_t& transferred);
    uint32_t write(const void* buffer, uint64_t offset, uint32_t length, uint32_t& transferred);
    uint32_t verify(uint64_t offset, uint32_t length);

    // Hook for tests: calls to read/write/verify that reached the medium.
    uint64_t accessCount() const { return accesses_; }

private:
    uint32_t Check(uint64_t offset, uint32_t length);  // bad sectors, range, slow sectors
    SimDiskConfig config_;
    uint32_t error_ = 0;
    struct File;
    std::unique_ptr<File> file_;
    uint64_t accesses_ = 0;
};

class SimProvider final : public IDeviceProvider {
public:
    // Throws nothing; error() tells why the file could not be used.
    explicit SimProvider(const std::string& simFile);
    const std::string& error() const { return error_; }
    size_t diskCount() const { return disks_.size(); }

    std::vector<DiskDescriptor> listDisks(const ListOptions& options) override;
    std::unique_ptr<IDevice> open(const std::string& path, const OpenOptions& options) override;

private:
    std::vector<SimDiskConfig> disks_;
    std::string error_;
};

}  // namespace kv::platform::sim
