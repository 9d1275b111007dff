/*
 * Turns the disk sections of a simulation file into devices that can be listed and opened. The
 * provider loads and checks the sections once; opening a path then joins a fresh medium and a
 * fresh responder in one device. Sector accesses pass the device's pull check, then the medium's
 * range, slow-sector and bad-sector checks, before a read or write reaches the image. SCSI, ATA
 * and NVMe admin commands go to the responder, which is handed the medium, until a sector access
 * has pulled the disk.
 */
#include "platform/sim/SimProvider.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace kv::platform::sim {

namespace fs = std::filesystem;

struct SimMedia::File {
    // Guards the stream's position: a seek and the transfer after it must run as one step, or
    // another thread's seek could land between them.
    std::mutex mutex;
    std::fstream stream;
};

SimMedia::SimMedia(const SimDiskConfig& config) : config_(config) {
    // Without an image the medium is still ready: reads give zeros, writes are dropped but report
    // their full length, and the range, slow and bad sector checks still apply.
    if (config_.image.empty()) return;  // null drive
    std::error_code ec;
    if (!fs::exists(config_.image, ec)) {
        if (config_.sectors == 0) {
            error_ = kErrorNotFound;
            return;
        }
        // A missing image with a known size is created sparse.
        // The last byte sets the length (std::filesystem::resize_file stops at 2 GiB with mingw-w64).
        std::ofstream create(config_.image, std::ios::binary);
        // Seeking to the last byte and writing one zero gives the full length: 1000 sectors of 512
        // bytes put it at offset 511999, for a file of 512000 bytes.
        create.seekp(static_cast<std::streamoff>(config_.sectors * config_.sectorSize - 1));
        create.put('\0');
        create.close();
        if (!create) {
            error_ = kErrorIo;
            return;
        }
    }
    const uint64_t size = fs::file_size(config_.image, ec);
    if (ec) {
        error_ = kErrorNotFound;
        return;
    }
    // The division drops a trailing partial sector. The derived count lives only in this medium's
    // copy of the configuration, so answers that depend on capacity must take it from config()
    // here, not from the provider's entry.
    if (config_.sectors == 0) config_.sectors = size / config_.sectorSize;
    file_ = std::make_unique<File>();
    // Opening for both input and output keeps the existing contents and does not create a file,
    // which is why a missing image has to be made above.
    file_->stream.open(config_.image, std::ios::in | std::ios::out | std::ios::binary);
    if (!file_->stream) error_ = kErrorIo;
}

// Defined here because File is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
SimMedia::~SimMedia() = default;

uint32_t SimMedia::Check(uint64_t offset, uint32_t length) {
    ++accesses_;
    if (!ready()) return error_;
    // Must come before the arithmetic below, where offset 0 with length 0 would wrap around to a
    // huge last sector.
    if (length == 0) return 0;
    // Any byte range is taken, as the kernel's block layer takes it: the
    // sectors that hold the range are the ones touched.
    const uint64_t first = offset / config_.sectorSize;
    // The last sector is inclusive: offset 1000 with length 100 and 512-byte sectors covers bytes
    // 1000 to 1099, so sectors 1 and 2.
    const uint64_t last = (offset + length - 1) / config_.sectorSize;
    if (last >= config_.sectors) return kErrorIo;  // past the end, as a drive answers
    uint32_t micros = 0;
    // Overlapping slow ranges give the longest single delay, not the sum. The wait comes before
    // the bad-sector test, so a sector that is both slow and bad fails only after its delay.
    for (const auto& r : config_.slow)
        if (r.first <= last && r.last >= first) micros = std::max(micros, r.micros);
    if (micros) std::this_thread::sleep_for(std::chrono::microseconds(micros));
    for (const auto& r : config_.bad)
        if (r.first <= last && r.last >= first) return kErrorIo;
    return 0;
}

uint32_t SimMedia::read(void* buffer, uint64_t offset, uint32_t length, uint32_t& transferred) {
    transferred = 0;
    if (const uint32_t rc = Check(offset, length)) return rc;
    if (!file_) {
        std::memset(buffer, 0, length);
    } else {
        std::lock_guard lock(file_->mutex);
        // An earlier short read leaves the fail bit set, and with it the seek and read below would
        // do nothing.
        file_->stream.clear();
        file_->stream.seekg(static_cast<std::streamoff>(offset));
        file_->stream.read(static_cast<char*>(buffer), length);
        // An image shorter than the configured sector count ends up here: the buffer may be partly
        // filled, yet transferred stays 0.
        if (static_cast<uint32_t>(file_->stream.gcount()) != length) return kErrorIo;
    }
    transferred = length;
    return 0;
}

uint32_t SimMedia::write(const void* buffer, uint64_t offset, uint32_t length, uint32_t& transferred) {
    transferred = 0;
    if (const uint32_t rc = Check(offset, length)) return rc;
    if (file_) {
        std::lock_guard lock(file_->mutex);
        file_->stream.clear();
        file_->stream.seekp(static_cast<std::streamoff>(offset));
        file_->stream.write(static_cast<const char*>(buffer), length);
        // Flushing pushes buffered bytes out now, so that a failed write shows in the stream state
        // tested next and not in some later call.
        file_->stream.flush();
        if (!file_->stream) return kErrorIo;
    }
    transferred = length;
    return 0;
}

// Reads nothing from the image; the result comes from the configured range, delays and bad sectors
// alone.
uint32_t SimMedia::verify(uint64_t offset, uint32_t length) { return Check(offset, length); }

namespace {

// Lets sector accesses and commands share one pulled state. That state belongs to this handle, so
// opening the path again starts with the disk present.
class SimDevice final : public IDevice {
public:
    SimDevice(std::shared_ptr<SimMedia> media, std::unique_ptr<IResponder> responder)
        : media_(std::move(media)), responder_(std::move(responder)) {}

    bool isOpen() const override { return true; }
    uint32_t openError() const override { return 0; }
    uint32_t lengthBytes(uint64_t& bytes) override {
        // No medium: the kernel answers a length of 0.
        bytes = media_->config().noLength ? 0 : media_->lengthBytes();
        return 0;
    }
    uint32_t deviceNumber(int32_t&) override { return kErrorNotSupported; }
    uint32_t read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        // The position is set to -1 on this failure and is otherwise left alone; a successful
        // transfer does not advance it.
        if (pos < 0) {
            pos = -1;
            return kErrorInvalid;
        }
        if (Pulls(pos, length)) return kErrorIo;
        return media_->read(buffer, static_cast<uint64_t>(pos), length, transferred);
    }
    uint32_t write(const void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        if (pos < 0) {
            pos = -1;
            return kErrorInvalid;
        }
        if (Pulls(pos, length)) return kErrorIo;
        return media_->write(buffer, static_cast<uint64_t>(pos), length, transferred);
    }
    uint32_t verify(int64_t offset, uint32_t length) override {
        if (offset < 0) return kErrorInvalid;
        if (Pulls(offset, length)) return kErrorIo;
        return media_->verify(static_cast<uint64_t>(offset), length);
    }
    ScsiReply scsi(const ScsiRequest& request) override {
        // Commands never trip the pull themselves; they only see what an earlier read, write or
        // verify has set.
        if (pulled_) return Gone<ScsiReply>();
        return responder_->scsi(*media_, request);
    }
    AtaReply ata(AtaPath path, AtaRequest& request) override {
        if (pulled_) return Gone<AtaReply>();
        return responder_->ata(*media_, path, request);
    }
    NvmeAdminReply nvmeAdmin(const NvmeAdminRequest& request) override {
        if (pulled_) return Gone<NvmeAdminReply>();
        return responder_->nvmeAdmin(*media_, request);
    }
    uint32_t nvmeNamespace(uint32_t& nsid) override { return responder_->nvmeNamespace(nsid); }
    bool nvmeCarriesSelfTest() const override { return responder_->nvmeCarriesSelfTest(); }
    void rescanBus() override {}

private:
    // A pulled disk as Linux sees it before it has noticed: sector access fails
    // with a plain I/O error, while the bus answers any command block that no
    // target is there.
    bool Pulls(int64_t offset, uint32_t length) {
        const auto& at = media_->config().pulledAt;
        // Trips when the end of the access lies beyond the limit. With pulledAt 100 and 512-byte
        // sectors the limit is byte 51200: 512 bytes at 50688 still succeed, 513 do not. Once set,
        // the flag stays, so lower offsets fail as well.
        if (at && static_cast<uint64_t>(offset) + length > *at * media_->config().sectorSize) pulled_ = true;
        return pulled_;
    }
    template <typename Reply>
    static Reply Gone() {
        Reply reply;
        reply.error = kErrorGone;
        return reply;
    }

    std::shared_ptr<SimMedia> media_;
    std::unique_ptr<IResponder> responder_;
    bool pulled_ = false;
};

}  // namespace

SimProvider::SimProvider(const std::string& simFile) {
    SimFile f = LoadSimFile(simFile);
    error_ = f.error;
    disks_ = std::move(f.disks);
    for (const auto& d : disks_) {
        std::string why;
        // The responder is built only to test the description and is dropped at once; open()
        // builds its own. The first failure is the one kept, and a load error takes precedence.
        if (!MakeResponder(d, why) && error_.empty()) error_ = "[" + d.section + "]: " + why;
    }
    // One unusable section empties the whole list, so a provider with an error offers no disks at
    // all.
    if (!error_.empty()) disks_.clear();
}

std::vector<DiskDescriptor> SimProvider::listDisks(const ListOptions&) {
    std::vector<DiskDescriptor> out;
    for (const auto& d : disks_) out.push_back(d.descriptor);
    return out;
}

std::unique_ptr<IDevice> SimProvider::open(const std::string& path, const OpenOptions&) {
    for (const auto& d : disks_) {
        if (d.descriptor.path != path) continue;
        // Such a disk still appears in listDisks(); only opening it fails.
        if (d.unopenable) return MakeUnopenedDevice(kErrorNotFound);
        // Each open gets its own stream, lock and access count. Two handles on one path share data
        // only through the image file.
        auto media = std::make_shared<SimMedia>(d);
        if (!media->ready()) return MakeUnopenedDevice(media->error());
        std::string why;
        auto responder = MakeResponder(d, why);
        if (!responder) return MakeUnopenedDevice(kErrorNotSupported);
        return std::make_unique<SimDevice>(std::move(media), std::move(responder));
    }
    return MakeUnopenedDevice(kErrorNotFound);
}

}  // namespace kv::platform::sim
