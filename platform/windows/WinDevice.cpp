/*
 * Opens a Windows disk and carries sector I/O, size queries and SCSI, ATA and NVMe commands to it.
 * Compile-time checks first tie the offsets used by the portable layouts to the SDK structures, so
 * a mismatch stops the build. OpenWindowsDevice gives a valid handle to a WinDevice, which owns it
 * until destruction, or returns an unopened device made from the error code. Reads and writes seek
 * first, so they share the handle's one file position. Drive commands build a Request, pass its
 * single buffer through Send and Control to DeviceIoControl, then take status and data out of that
 * same buffer.
 */
#include "platform/windows/WinDevice.h"

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/windows/WinText.h"
#include "platform/windows/layout/NvmeQueryLayout.h"
#include "platform/windows/layout/PassThroughLayout.h"

namespace kv::platform {

namespace wl = winlayout;

// The portable request layouts must match the SDK's own structures.
static_assert(wl::kIoctlAtaPassThrough == IOCTL_ATA_PASS_THROUGH);
static_assert(wl::kIoctlIdePassThrough == IOCTL_IDE_PASS_THROUGH);
static_assert(wl::kIoctlScsiMiniport == IOCTL_SCSI_MINIPORT);
static_assert(wl::kIoctlScsiPassThrough == IOCTL_SCSI_PASS_THROUGH);
static_assert(wl::kIoctlScsiRescanBus == IOCTL_SCSI_RESCAN_BUS);
static_assert(wl::kSmartRcvDriveData == SMART_RCV_DRIVE_DATA);
static_assert(wl::kSmartSendDriveCommand == SMART_SEND_DRIVE_COMMAND);
static_assert(wl::kIoctlDiskVerify == IOCTL_DISK_VERIFY);
static_assert(wl::kIoctlDiskGetPartitionInfo == IOCTL_DISK_GET_PARTITION_INFO);
static_assert(wl::kIoctlStorageGetDeviceNumber == IOCTL_STORAGE_GET_DEVICE_NUMBER);

// Compares the SDK structure's field offsets with the portable table for one ABI. The total size
// is compared as well, because padding at the end of a structure shows in no field offset.
template <typename Ata>
constexpr bool AtaMatches(wl::Abi abi) {
    constexpr auto f = wl::AtaPassThroughLayout;
    return offsetof(Ata, Length) == f(abi).length && offsetof(Ata, AtaFlags) == f(abi).ataFlags &&
           offsetof(Ata, PathId) == f(abi).pathId && offsetof(Ata, DataTransferLength) == f(abi).dataTransferLength &&
           offsetof(Ata, TimeOutValue) == f(abi).timeOutValue &&
           offsetof(Ata, DataBufferOffset) == f(abi).dataBufferOffset &&
           offsetof(Ata, PreviousTaskFile) == f(abi).previousTaskFile &&
           offsetof(Ata, CurrentTaskFile) == f(abi).currentTaskFile && sizeof(Ata) == f(abi).size;
}

template <typename Spt>
constexpr bool ScsiMatches(wl::Abi abi) {
    constexpr auto f = wl::ScsiPassThroughLayout;
    return offsetof(Spt, Length) == f(abi).length && offsetof(Spt, ScsiStatus) == f(abi).scsiStatus &&
           offsetof(Spt, PathId) == f(abi).pathId && offsetof(Spt, CdbLength) == f(abi).cdbLength &&
           offsetof(Spt, SenseInfoLength) == f(abi).senseInfoLength && offsetof(Spt, DataIn) == f(abi).dataIn &&
           offsetof(Spt, DataTransferLength) == f(abi).dataTransferLength &&
           offsetof(Spt, TimeOutValue) == f(abi).timeOutValue &&
           offsetof(Spt, DataBufferOffset) == f(abi).dataBufferOffset &&
           offsetof(Spt, SenseInfoOffset) == f(abi).senseInfoOffset && offsetof(Spt, Cdb) == f(abi).cdb &&
           sizeof(Spt) == f(abi).size;
}

// The native check covers whichever structure size this build's pointers give; the offset fields
// of both structures are pointer-sized.
static_assert(AtaMatches<ATA_PASS_THROUGH_EX>(wl::kNativeAbi));
static_assert(ScsiMatches<SCSI_PASS_THROUGH>(wl::kNativeAbi));
#if defined(_WIN64)
// The SDK's 32-bit variants are for 64-bit programs, so the Win32 table can be checked against
// them only in a 64-bit build.
static_assert(AtaMatches<ATA_PASS_THROUGH_EX32>(wl::Abi::Win32));
static_assert(ScsiMatches<SCSI_PASS_THROUGH32>(wl::Abi::Win32));
#endif

static_assert(offsetof(SENDCMDINPARAMS, cBufferSize) == wl::kSendCmdInBufferSize);
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) == wl::kSendCmdInDriveRegs);
static_assert(offsetof(SENDCMDINPARAMS, bDriveNumber) == wl::kSendCmdInDriveNumber);
// The header size is taken as the offset of bBuffer, not sizeof, because the structure ends in a
// one-byte placeholder array that sizeof would count.
static_assert(offsetof(SENDCMDINPARAMS, bBuffer) == wl::kSendCmdInSize);
static_assert(offsetof(SENDCMDOUTPARAMS, cBufferSize) == wl::kSendCmdOutBufferSize);
// DRIVERSTATUS is nested in the reply, so the two offsets are added: it starts at byte 4, which
// puts bDriverError at 4 and bIDEError at 5.
static_assert(offsetof(SENDCMDOUTPARAMS, DriverStatus) + offsetof(DRIVERSTATUS, bDriverError) ==
              wl::kSendCmdOutDriverError);
static_assert(offsetof(SENDCMDOUTPARAMS, DriverStatus) + offsetof(DRIVERSTATUS, bIDEError) == wl::kSendCmdOutIdeError);
static_assert(offsetof(SENDCMDOUTPARAMS, bBuffer) == wl::kSendCmdOutData);
static_assert(sizeof(IDEREGS) == 8);

static_assert(offsetof(SRB_IO_CONTROL, HeaderLength) == wl::kSrbHeaderLength);
static_assert(offsetof(SRB_IO_CONTROL, Signature) == wl::kSrbSignature);
static_assert(offsetof(SRB_IO_CONTROL, Timeout) == wl::kSrbTimeout);
static_assert(offsetof(SRB_IO_CONTROL, ControlCode) == wl::kSrbControlCode);
static_assert(offsetof(SRB_IO_CONTROL, ReturnCode) == wl::kSrbReturnCode);
static_assert(offsetof(SRB_IO_CONTROL, Length) == wl::kSrbLength);
static_assert(sizeof(SRB_IO_CONTROL) == wl::kSrbSize);

static_assert(wl::kIoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
static_assert(wl::kStorageDeviceProtocolSpecificProperty == StorageDeviceProtocolSpecificProperty);
static_assert(wl::kProtocolTypeNvme == ProtocolTypeNvme);
static_assert(wl::kNvmeDataTypeIdentify == NVMeDataTypeIdentify);
static_assert(wl::kNvmeDataTypeLogPage == NVMeDataTypeLogPage);
// The protocol data begins where the query's two 4-byte fields end, at byte 8.
static_assert(offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters) == wl::kProtocolData);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, DataType) == wl::kProtocolDataType);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestValue) == wl::kProtocolRequestValue);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue) == wl::kProtocolRequestSubValue);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataOffset) == wl::kProtocolDataOffset);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataLength) == wl::kProtocolDataLength);
static_assert(offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue2) == wl::kProtocolRequestSubValue2);
static_assert(sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA) == wl::kProtocolSpecificDataSize);
// The descriptor is two 4-byte fields plus the 40-byte protocol data, 48 bytes, and the data area
// is placed right behind it.
static_assert(sizeof(STORAGE_PROTOCOL_DATA_DESCRIPTOR) == wl::kDescriptorSize);

// These three structures are passed to DeviceIoControl as they are, so their padded sizes matter:
// VERIFY_INFORMATION holds 8 + 4 bytes and is padded to 16.
static_assert(sizeof(VERIFY_INFORMATION) == 16);
static_assert(sizeof(PARTITION_INFORMATION) == 32);
static_assert(sizeof(STORAGE_DEVICE_NUMBER) == 12);

namespace {

// What the seek of a read or write reports when it failed.
constexpr int64_t kNoPosition = -1;
// A write whose seek did not land where asked.
constexpr uint32_t kWriteNotAttempted = 1;

// Methods that return uint32_t give 0 for success and otherwise a Windows error code, except that
// a write whose seek missed gives kWriteNotAttempted. The command methods put the error in their
// reply instead.
class WinDevice final : public IDevice {
public:
    // Takes ownership of the handle, which must be valid: the destructor closes it without a test.
    explicit WinDevice(HANDLE handle) : handle_(handle) {}
    ~WinDevice() override { CloseHandle(handle_); }

    // Always true, because a failed open never reaches this class; OpenWindowsDevice returns a
    // different device for it.
    bool isOpen() const override { return true; }
    uint32_t openError() const override { return 0; }

    uint32_t lengthBytes(uint64_t& bytes) override {
        PARTITION_INFORMATION info{};
        DWORD returned = 0;
        // The output argument is written only on success, so a caller's value survives a failure.
        // GetLastError must directly follow the call, before another Windows call can replace the
        // code.
        if (!Control(wl::kIoctlDiskGetPartitionInfo, nullptr, 0, &info, sizeof info, returned)) return GetLastError();
        bytes = static_cast<uint64_t>(info.PartitionLength.QuadPart);
        return 0;
    }

    uint32_t deviceNumber(int32_t& number) override {
        STORAGE_DEVICE_NUMBER info{};
        DWORD returned = 0;
        if (!Control(wl::kIoctlStorageGetDeviceNumber, nullptr, 0, &info, sizeof info, returned)) return GetLastError();
        // For a physical disk this is the N of \\.\PhysicalDriveN.
        number = static_cast<int32_t>(info.DeviceNumber);
        return 0;
    }

    // The read goes ahead even when the seek failed; a failed seek still fails the call.
    uint32_t read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        int64_t landed = kNoPosition;
        const uint32_t seekError = Seek(pos, landed);
        DWORD got = 0;
        const BOOL ok = ReadFile(handle_, buffer, length, &got, nullptr);
        // The code is fetched at once, and a read error takes precedence over a seek error in the
        // result.
        const uint32_t readError = ok ? 0 : GetLastError();
        transferred = got;
        // The caller gets back where the seek landed, not the end of the data: reading 512 bytes
        // at 1024 leaves pos at 1024, and a failed seek leaves it at -1.
        pos = landed;
        return readError ? readError : seekError;
    }

    uint32_t write(const void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) override {
        transferred = 0;
        int64_t landed = kNoPosition;
        const uint32_t seekError = Seek(pos, landed);
        // Unlike a read, a write stops here, since writing at an unintended position would destroy
        // other data. The caller sees the real position in pos, or -1 if the seek itself failed,
        // and transferred stays 0.
        if (seekError || landed != pos) {
            pos = landed;
            return kWriteNotAttempted;
        }
        DWORD put = 0;
        const BOOL ok = WriteFile(handle_, buffer, length, &put, nullptr);
        transferred = put;
        return ok ? 0 : GetLastError();
    }

    uint32_t verify(int64_t offset, uint32_t length) override {
        VERIFY_INFORMATION block{};
        block.StartingOffset.QuadPart = offset;
        block.Length = length;
        DWORD returned = 0;
        // The drive checks the range itself and no sector data comes back, hence the empty output
        // buffer.
        return Control(wl::kIoctlDiskVerify, &block, sizeof block, nullptr, 0, returned) ? 0 : GetLastError();
    }

    ScsiReply scsi(const ScsiRequest& request) override {
        ScsiReply reply;
        // A transfer needs a direction, a buffer and a length together; if one is missing the
        // command goes out with the data direction unspecified.
        const bool withData = request.direction != DataDirection::None && request.data && request.dataLength;
        const wl::ScsiDataIn dataIn = !withData                                ? wl::ScsiDataIn::Unspecified
                                      : request.direction == DataDirection::In ? wl::ScsiDataIn::In
                                                                               : wl::ScsiDataIn::Out;
        wl::Request r =
            wl::BuildScsiPassThrough(wl::kNativeAbi, request.cdb, request.cdbLength, dataIn, request.dataLength,
                                     request.sense ? request.senseLength : 0, request.timeoutSeconds);
        // Outgoing data must be in the request buffer before Send, since the driver reads it from
        // there at dataOffset and not from the caller's memory.
        if (dataIn == wl::ScsiDataIn::Out)
            std::memcpy(r.buffer.data() + r.dataOffset, request.data, request.dataLength);
        if (dataIn == wl::ScsiDataIn::In) wl::SeedReplyArea(r, request.data, request.dataLength);
        DWORD returned = 0;
        if (!Send(wl::kIoctlScsiPassThrough, r, returned)) {
            reply.error = GetLastError();  // ERROR_SEM_TIMEOUT is kErrorTimeout
            return reply;
        }
        // Success of the call means only that the command was carried. The drive's own verdict is
        // scsiStatus, so a caller must look at both error and scsiStatus.
        reply.scsiStatus = wl::ScsiStatus(r.buffer);
        // Sense bytes are copied whatever the status, so they mean something only when the status
        // says that sense data exists.
        if (request.sense && request.senseLength)
            std::memcpy(request.sense, r.buffer.data() + wl::ScsiSenseOffset(wl::kNativeAbi), request.senseLength);
        if (dataIn == wl::ScsiDataIn::In) {
            reply.dataTransferred = wl::CopyBackReply(r, returned, request.data, request.dataLength);
        } else if (dataIn == wl::ScsiDataIn::Out) {
            // The count comes from the header the driver updated and is capped at what was asked:
            // a field of 600 for a 512-byte request reports 512.
            reply.dataTransferred = std::min(wl::ScsiDataTransferLength(wl::kNativeAbi, r.buffer), request.dataLength);
        }
        return reply;
    }

    AtaReply ata(AtaPath path, AtaRequest& request) override {
        AtaReply reply;
        // Data only travels from the drive here. A request that is not a complete data-in request
        // is sent with a data length of 0.
        const bool dataIn = request.dataIn && request.data && request.dataLength;
        const uint32_t dataLength = dataIn ? request.dataLength : 0;
        wl::Request r;
        uint32_t code = 0;
        switch (path) {
            case AtaPath::AtaPassThrough:
                // Each path checks its length limit before building, so an oversized request fails
                // with kErrorInvalid and nothing is sent.
                if (dataLength > wl::kAtaPassThroughMaxData) return Refused(reply);
                r = wl::BuildAtaPassThrough(wl::kNativeAbi, request.registers, dataIn, dataLength);
                code = wl::kIoctlAtaPassThrough;
                break;
            case AtaPath::IdePassThrough:
                if (dataLength > wl::kAtaPassThroughMaxData) return Refused(reply);
                r = wl::BuildIdePassThrough(request.registers, dataLength);
                code = wl::kIoctlIdePassThrough;
                break;
            case AtaPath::SmartDriver:
                // The reply area also holds the output header, so the room for data is the area
                // less that header.
                if (dataLength > wl::kSmartReplyArea - wl::kSendCmdOutData) return Refused(reply);
                r = wl::BuildSmartDriver(request.registers, dataLength);
                // The SMART driver has separate control codes for commands that return data and
                // for those that only act.
                code = dataIn ? wl::kSmartRcvDriveData : wl::kSmartSendDriveCommand;
                break;
            case AtaPath::Miniport:
                if (dataLength > wl::kAtaPassThroughMaxData) return Refused(reply);
                r = wl::BuildMiniport(request.miniportControlCode, request.registers, dataLength);
                code = wl::kIoctlScsiMiniport;
                break;
        }
        if (dataIn) wl::SeedReplyArea(r, request.data, dataLength);
        DWORD returned = 0;
        if (!Send(code, r, returned)) {
            reply.error = GetLastError();
            return reply;
        }
        // What comes back depends on the path: two of them return the drive's registers, the
        // miniport returns its own code, and the SMART driver path reports neither here.
        if (path == AtaPath::AtaPassThrough) {
            wl::ReturnedAtaPassThroughRegisters(wl::kNativeAbi, r.buffer, reply.registers);
            reply.registersValid = true;
        } else if (path == AtaPath::IdePassThrough) {
            wl::ReturnedIdeRegisters(r.buffer, reply.registers);
            reply.registersValid = true;
        } else if (path == AtaPath::Miniport) {
            reply.miniportReturnCode = wl::MiniportReturnCode(r.buffer);
        }
        // The request's registers are overwritten with the returned ones, so a caller that repeats
        // a command must fill them in again. Without valid registers they keep what was sent.
        if (reply.registersValid) std::memcpy(request.registers, reply.registers, sizeof reply.registers);
        reply.dataTransferred = wl::CopyBackReply(r, returned, request.data, dataLength);
        return reply;
    }

    // Windows' NVMe driver reads identify data and log pages for a program;
    // other admin commands (self-tests) it does not carry this way.
    NvmeAdminReply nvmeAdmin(const NvmeAdminRequest& request) override {
        NvmeAdminReply reply;
        wl::NvmeQuery q;
        // A missing buffer counts as length 0, which the range check below turns into
        // kErrorInvalid.
        q.dataLength = request.data ? request.dataLength : 0;
        if (request.opcode == kNvmeIdentify) {
            q.dataType = wl::kNvmeDataTypeIdentify;
            // Only the low byte selects the structure or log. For a log page the upper bits of
            // cdw10 carry a length, which is dropped because the length travels in dataLength:
            // 0x007F0002 becomes log 2.
            q.value = request.cdw10 & 0xFF;
            q.subValue = request.nsid;
        } else if (request.opcode == kNvmeGetLogPage) {
            q.dataType = wl::kNvmeDataTypeLogPage;
            q.value = request.cdw10 & 0xFF;
            // The log offset is split over two dwords, the low half in cdw12 and the high half in
            // cdw13. Identify leaves subValue2 at 0.
            q.subValue = request.cdw12;
            q.subValue2 = request.cdw13;
        } else {
            reply.error = kErrorNotSupported;
            return reply;
        }
        if (q.dataLength == 0 || q.dataLength > wl::kNvmeQueryMaxData) {
            reply.error = kErrorInvalid;
            return reply;
        }
        wl::Request r = wl::BuildNvmeQuery(q);
        DWORD returned = 0;
        if (!Send(wl::kIoctlStorageQueryProperty, r, returned)) {
            reply.error = GetLastError();
            return reply;
        }
        // The call can succeed and still return something other than the expected descriptor; that
        // is reported as an I/O error and the caller's buffer is not touched.
        const auto data = wl::NvmeQueryReply(r, returned);
        if (!data) {
            reply.error = kErrorIo;
            return reply;
        }
        // The copy is bounded by both the bytes returned and the bytes asked for. After a short
        // reply the rest of the caller's buffer keeps its old content.
        std::memcpy(request.data, r.buffer.data() + data->offset, std::min(data->length, q.dataLength));
        return reply;
    }

    bool nvmeCarriesSelfTest() const override { return false; }

    uint32_t nvmeNamespace(uint32_t&) override { return kErrorNotSupported; }

    void rescanBus() override {
        DWORD returned = 0;
        // The result is dropped, so a caller cannot tell whether the rescan was accepted.
        Control(wl::kIoctlScsiRescanBus, nullptr, 0, nullptr, 0, returned);
    }

private:
    // Marks the caller's local reply and hands it back by reference; ata returns by value, so the
    // reply is copied before the local goes away.
    static AtaReply& Refused(AtaReply& reply) {
        reply.error = kErrorInvalid;
        return reply;
    }

    // Moves to an absolute position and writes landed only on success, so the caller's starting
    // value of -1 marks a failure. Seek and transfer are separate calls on one position, so calls
    // on the same device must not overlap.
    uint32_t Seek(int64_t pos, int64_t& landed) {
        LARGE_INTEGER to{};
        LARGE_INTEGER at{};
        to.QuadPart = pos;
        if (!SetFilePointerEx(handle_, to, &at, FILE_BEGIN)) return GetLastError();
        landed = at.QuadPart;
        return 0;
    }

    bool Control(uint32_t code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) {
        // The null OVERLAPPED fits a handle opened without FILE_FLAG_OVERLAPPED: the call blocks
        // until the driver is done, and returned must then be supplied.
        return DeviceIoControl(handle_, code, in, inSize, out, outSize, &returned, nullptr) != FALSE;
    }

    // The one buffer goes in and comes back in place.
    bool Send(uint32_t code, wl::Request& r, DWORD& returned) {
        return Control(code, r.buffer.data(), r.inputSize, r.buffer.data(), r.outputSize, returned);
    }

    HANDLE handle_;
};

}  // namespace

std::unique_ptr<IDevice> OpenWindowsDevice(const std::string& path, const OpenOptions& options) {
    // A share mode of 0 makes the open fail if another handle is in use, and blocks later opens
    // while this one lives.
    const DWORD share = options.exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE handle =
        CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return MakeUnopenedDevice(GetLastError());
    return std::make_unique<WinDevice>(handle);
}

}  // namespace kv::platform
