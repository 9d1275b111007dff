#include "platform/linux/LinuxDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AlignedBuffer.h"
#include "platform/SatCommand.h"
#include "platform/ScsiSense.h"

namespace kv::platform {

namespace {

constexpr unsigned kHostNoConnect = 0x01;  // DID_NO_CONNECT
constexpr unsigned kHostTimeout = 0x03;    // DID_TIME_OUT
constexpr unsigned kHostBadTarget = 0x04;  // DID_BAD_TARGET
constexpr unsigned kDriverTimeout = 0x06;  // DRIVER_TIMEOUT

class LinuxDevice final : public IDevice {
public:
    LinuxDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
        int lbs = 0;
        if (ioctl(fd_, BLKSSZGET, &lbs) == 0 && lbs > 0) logicalBlock_ = static_cast<uint32_t>(lbs);
    }
    ~LinuxDevice() override { ::close(fd_); }

    bool isOpen() const override { return true; }
    uint32_t openError() const override { return 0; }

    uint32_t lengthBytes(uint64_t& bytes) override {
        return ioctl(fd_, BLKGETSIZE64, &bytes) == 0 ? 0 : static_cast<uint32_t>(errno);
    }

    // sda -> 0, sdb -> 1, sdaa -> 26: the N that Windows would give.
    uint32_t deviceNumber(int32_t& number) override {
        const auto slash = path_.rfind('/');
        const std::string name = path_.substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.size() < 3 || name.rfind("sd", 0) != 0) return kErrorNotSupported;
        int32_t n = 0;
        for (size_t i = 2; i < name.size(); ++i) {
            if (name[i] < 'a' || name[i] > 'z') return kErrorNotSupported;
            n = n * 26 + (name[i] - 'a' + 1);
        }
        number = n - 1;
        return 0;
    }

    uint32_t read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        if (pos < 0) {
            pos = -1;
            return kErrorInvalid;
        }
        if (Direct(buffer, pos, length)) {
            const uint32_t rc = PreadAll(buffer, pos, length, transferred);
            // Fewer bytes than asked: the end of the device, which is no good block.
            return rc == 0 && transferred < length ? static_cast<uint32_t>(EIO) : rc;
        }
        // Cover the request with whole logical blocks in an aligned bounce buffer.
        const Span span = Covering(pos, length);
        if (!span.fits()) return kErrorInvalid;
        AlignedBuffer bounce(span.length);
        uint32_t got = 0;
        const uint32_t rc =
            PreadAll(bounce.data(), static_cast<int64_t>(span.start), static_cast<uint32_t>(span.length), got);
        const uint64_t skip = static_cast<uint64_t>(pos) - span.start;
        const uint64_t usable = got > skip ? std::min<uint64_t>(got - skip, length) : 0;
        std::memcpy(buffer, bounce.data() + skip, usable);
        transferred = static_cast<uint32_t>(usable);
        return rc == 0 && transferred < length ? static_cast<uint32_t>(EIO) : rc;
    }

    uint32_t write(const void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        if (pos < 0) {  // the seek fails: report a position that differs and write nothing
            pos = -1;
            return kErrorInvalid;
        }
        if (length == 0) return 0;
        const Span span = Covering(pos, length);
        if (!span.fits()) return kErrorInvalid;
        const void* src = buffer;
        AlignedBuffer bounce;
        if (span.start != static_cast<uint64_t>(pos) || span.length != length) {
            // Part of a logical block: the device takes only whole ones, so the
            // bytes around the range are read first and written back unchanged.
            bounce = AlignedBuffer(span.length);
            const uint64_t tail = span.start + span.length - logicalBlock_;
            const bool partialHead = span.start != static_cast<uint64_t>(pos);
            const bool partialTail = tail + logicalBlock_ != static_cast<uint64_t>(pos) + length;
            if (partialHead)
                if (const uint32_t rc = ReadExactly(bounce.data(), span.start, logicalBlock_)) return rc;
            if (partialTail && !(partialHead && tail == span.start))
                if (const uint32_t rc = ReadExactly(bounce.data() + (tail - span.start), tail, logicalBlock_))
                    return rc;
            std::memcpy(bounce.data() + (static_cast<uint64_t>(pos) - span.start), buffer, length);
            src = bounce.data();
        } else if (!IsAligned(buffer)) {
            bounce = AlignedBuffer(length);
            std::memcpy(bounce.data(), buffer, length);
            src = bounce.data();
        }
        uint64_t written = 0;
        while (written < span.length) {
            const ssize_t n = ::pwrite(fd_, static_cast<const uint8_t*>(src) + written, span.length - written,
                                       static_cast<off_t>(span.start + written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return static_cast<uint32_t>(errno);
            }
            if (n == 0) return static_cast<uint32_t>(ENOSPC);
            written += static_cast<uint64_t>(n);
        }
        transferred = length;
        return 0;
    }

    // The drive checks whole logical blocks: those that hold the range.
    uint32_t verify(int64_t offset, uint32_t length) override {
        if (offset < 0) return kErrorInvalid;
        if (length == 0) return 0;
        const Span span = Covering(offset, length);
        if (!span.fits()) return kErrorInvalid;
        if (useScsiVerify_) {
            const uint64_t lba = span.start / logicalBlock_;
            const uint64_t count = span.length / logicalBlock_;
            uint8_t cdb[16] = {0x8F};  // VERIFY (16), BYTCHK 0: the drive checks its media, no transfer
            for (int i = 0; i < 8; ++i) cdb[2 + i] = static_cast<uint8_t>(lba >> (56 - 8 * i));
            for (int i = 0; i < 4; ++i) cdb[10 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
            for (int attempt = 0; attempt < 2; ++attempt) {
                uint8_t sense[32] = {};
                ScsiRequest req{cdb, 16, DataDirection::None, nullptr, 0, sense, sizeof sense, 60};
                const ScsiReply r = scsi(req);
                if (r.error == ENOTTY || r.error == EINVAL || r.error == ENOSYS || r.error == EOPNOTSUPP) break;
                if (r.error != 0) return r.error;
                const DecodedSense d = DecodeSense(sense);
                if (!IsCheckCondition(r.scsiStatus, d))
                    return r.scsiStatus == kStatusGood ? 0 : static_cast<uint32_t>(EIO);
                if (d.key == kSenseRecoveredError) return 0;  // recovered by the drive: the block is readable
                // Unit attention: the command did not run, once more.
                if (d.key == kSenseUnitAttention && attempt == 0) continue;
                if (d.key == kSenseIllegalRequest && (d.asc == 0x20 || d.asc == 0x24)) break;  // no VERIFY (16) here
                return static_cast<uint32_t>(EIO);
            }
            useScsiVerify_ = false;  // no SG_IO or no VERIFY: read instead, from now on
        }
        if (scratch_.size() < span.length) scratch_ = AlignedBuffer(span.length);
        return ReadExactly(scratch_.data(), span.start, span.length);
    }

    ScsiReply scsi(const ScsiRequest& request) override {
        ScsiReply reply;
        sg_io_hdr_t hdr{};
        hdr.interface_id = 'S';
        hdr.dxfer_direction = request.direction == DataDirection::In    ? SG_DXFER_FROM_DEV
                              : request.direction == DataDirection::Out ? SG_DXFER_TO_DEV
                                                                        : SG_DXFER_NONE;
        hdr.cmd_len = request.cdbLength;
        hdr.cmdp = const_cast<uint8_t*>(request.cdb);
        hdr.dxfer_len = request.direction == DataDirection::None ? 0 : request.dataLength;
        hdr.dxferp = request.direction == DataDirection::None ? nullptr : request.data;
        uint8_t localSense[64] = {};
        hdr.sbp = request.sense ? request.sense : localSense;
        hdr.mx_sb_len = request.sense ? request.senseLength : sizeof localSense;
        hdr.timeout = request.timeoutSeconds * 1000;
        if (ioctl(fd_, SG_IO, &hdr) < 0) {
            reply.error = static_cast<uint32_t>(errno);
            return reply;
        }
        if (hdr.host_status == kHostTimeout || (hdr.driver_status & 0x0F) == kDriverTimeout) {
            reply.error = kErrorTimeout;
            return reply;
        }
        // The host has no such target any more: the disk was pulled, and the
        // kernel has not yet taken its device away.
        if (hdr.host_status == kHostNoConnect || hdr.host_status == kHostBadTarget) {
            reply.error = static_cast<uint32_t>(ENODEV);
            return reply;
        }
        // A transport failure without sense data: the command never reached the target.
        if (hdr.host_status != 0 && hdr.sb_len_wr == 0) {
            reply.error = static_cast<uint32_t>(EIO);
            return reply;
        }
        reply.scsiStatus = hdr.status;
        reply.dataTransferred = hdr.dxfer_len > static_cast<unsigned>(hdr.resid) ? hdr.dxfer_len - hdr.resid : 0;
        return reply;
    }

    AtaReply ata(AtaPath path, AtaRequest& request) override {
        AtaReply reply;
        if (path != AtaPath::AtaPassThrough) {
            reply.error = kErrorNotSupported;
            return reply;
        }
        const bool withData = request.dataIn && request.dataLength > 0;
        // PIO data-in of whole sectors, or non-data with CK_COND: the drive's
        // registers come back as sense, and its status byte tells failure.
        const std::vector<uint8_t> cdb = withData
                                             ? sat::Cdb16(request.registers, sat::Protocol::PioDataIn,
                                                          sat::kFromDevice | sat::kLengthInBlocks | sat::kLengthInCount)
                                             : sat::Cdb16(request.registers, sat::Protocol::NonData, sat::kCkCond);
        uint8_t sense[32] = {};
        ScsiRequest req{cdb.data(),
                        static_cast<uint8_t>(cdb.size()),
                        withData ? DataDirection::In : DataDirection::None,
                        request.data,
                        withData ? request.dataLength : 0,
                        sense,
                        sizeof sense,
                        5};
        const ScsiReply s = scsi(req);
        reply.error = s.error;
        reply.dataTransferred = s.dataTransferred;
        if (s.error != 0) return reply;
        const DecodedSense d = DecodeSense(sense, SenseOf::AtaPassThrough);
        if (d.ataRegisters) {
            std::memcpy(reply.registers, d.ataRegisters->data(), sizeof reply.registers);
            reply.registersValid = true;
        }
        const bool statusError = reply.registersValid && (reply.registers[6] & 0x01);
        // Recovered error with ATA information is the CK_COND answer, not a failure.
        const bool refused =
            IsCheckCondition(s.scsiStatus, d) && d.key != kSenseRecoveredError && d.key != kSenseNoSense;
        if (statusError || refused) reply.error = EIO;
        return reply;
    }

    // The kernel takes admin commands on the controller and on each namespace's
    // block device; a positive answer is the drive's completion status.
    NvmeAdminReply nvmeAdmin(const NvmeAdminRequest& request) override {
        NvmeAdminReply reply;
        nvme_admin_cmd cmd{};
        cmd.opcode = request.opcode;
        cmd.nsid = request.nsid;
        cmd.cdw10 = request.cdw10;
        cmd.cdw11 = request.cdw11;
        cmd.cdw12 = request.cdw12;
        cmd.cdw13 = request.cdw13;
        cmd.cdw14 = request.cdw14;
        cmd.cdw15 = request.cdw15;
        cmd.addr = reinterpret_cast<uintptr_t>(request.data);
        cmd.data_len = request.data ? request.dataLength : 0;
        cmd.timeout_ms = request.timeoutSeconds * 1000;
        const int rc = ioctl(fd_, NVME_IOCTL_ADMIN_CMD, &cmd);
        if (rc < 0) {
            reply.error = static_cast<uint32_t>(errno);
            return reply;
        }
        reply.status = static_cast<uint16_t>(rc);
        reply.result = cmd.result;
        return reply;
    }

    uint32_t nvmeNamespace(uint32_t& nsid) override {
        const int rc = ioctl(fd_, NVME_IOCTL_ID);
        if (rc < 0) return static_cast<uint32_t>(errno);
        nsid = static_cast<uint32_t>(rc);
        return 0;
    }

    void rescanBus() override {}

private:
    // The whole logical blocks that hold length bytes from pos.
    struct Span {
        uint64_t start = 0;
        uint64_t length = 0;
        bool fits() const { return length <= UINT32_MAX; }  // one call carries at most 4 GiB
    };
    Span Covering(int64_t pos, uint32_t length) const {
        const uint64_t first = static_cast<uint64_t>(pos) / logicalBlock_ * logicalBlock_;
        const uint64_t end = (static_cast<uint64_t>(pos) + length + logicalBlock_ - 1) / logicalBlock_ * logicalBlock_;
        return {first, end - first};
    }

    // Reads all of length bytes; the end of the device before that is a failure.
    uint32_t ReadExactly(void* buffer, uint64_t pos, uint64_t length) {
        uint32_t got = 0;
        const uint32_t rc = PreadAll(buffer, static_cast<int64_t>(pos), static_cast<uint32_t>(length), got);
        return rc == 0 && got < length ? static_cast<uint32_t>(EIO) : rc;
    }

    static bool IsAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % AlignedBuffer::kAlignment == 0; }

    bool Direct(const void* buffer, int64_t pos, uint32_t length) const {
        return IsAligned(buffer) && pos % logicalBlock_ == 0 && length % logicalBlock_ == 0;
    }

    uint32_t PreadAll(void* buffer, int64_t pos, uint32_t length, uint32_t& transferred) {
        transferred = 0;
        while (transferred < length) {
            const ssize_t n =
                ::pread(fd_, static_cast<uint8_t*>(buffer) + transferred, length - transferred, pos + transferred);
            if (n < 0) {
                if (errno == EINTR) continue;
                return static_cast<uint32_t>(errno);
            }
            if (n == 0) break;  // end of the device
            transferred += static_cast<uint32_t>(n);
        }
        return 0;
    }

    int fd_;
    std::string path_;
    uint32_t logicalBlock_ = 512;
    bool useScsiVerify_ = true;
    AlignedBuffer scratch_;
};

}  // namespace

std::unique_ptr<IDevice> OpenLinuxDevice(const std::string& path, const OpenOptions& options) {
    // O_NONBLOCK: a removable drive without a medium (an empty card reader)
    // opens, answers its commands and reports a length of 0; without it the
    // open itself fails. It is cleared right after, so I/O waits as usual.
    const int flags = O_DIRECT | O_CLOEXEC | O_NONBLOCK | (options.exclusive ? O_EXCL : 0);
    int fd = ::open(path.c_str(), O_RDWR | flags);
    // A write-protected medium can still be read and verified.
    if (fd < 0 && errno == EROFS && !options.exclusive) fd = ::open(path.c_str(), O_RDONLY | (flags & ~O_EXCL));
    // Files (images, fixtures) may live on a file system without O_DIRECT.
    if (fd < 0 && errno == EINVAL) fd = ::open(path.c_str(), O_RDWR | (flags & ~O_DIRECT));
    if (fd < 0) return MakeUnopenedDevice(static_cast<uint32_t>(errno));
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return std::make_unique<LinuxDevice>(fd, path);
}

}  // namespace kv::platform
