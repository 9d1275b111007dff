// Request buffers of the Windows pass-through control codes, built as plain
// bytes so every platform can check them. The structures whose size depends on
// the pointer width (ATA_PASS_THROUGH_EX, SCSI_PASS_THROUGH) come in both forms:
// the 32-bit one (40 and 44 bytes) and the 64-bit one (48 and 56 bytes) that a
// 64-bit program must send, since the driver checks Length against its own
// structure size. Multi-byte fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MiniportCodes.h"

namespace kv::platform::winlayout {

enum class Abi : uint8_t { Win32, Win64 };
inline constexpr Abi kNativeAbi = sizeof(void*) == 8 ? Abi::Win64 : Abi::Win32;

// Control codes.
inline constexpr uint32_t kIoctlScsiPassThrough = 0x4D004;
inline constexpr uint32_t kIoctlScsiMiniport = 0x4D008;
inline constexpr uint32_t kIoctlIdePassThrough = 0x4D028;
inline constexpr uint32_t kIoctlAtaPassThrough = 0x4D02C;
inline constexpr uint32_t kIoctlScsiRescanBus = 0x4101C;
inline constexpr uint32_t kSmartSendDriveCommand = 0x7C084;
inline constexpr uint32_t kSmartRcvDriveData = 0x7C088;
inline constexpr uint32_t kIoctlDiskVerify = 0x70014;
inline constexpr uint32_t kIoctlDiskGetPartitionInfo = 0x74004;
inline constexpr uint32_t kIoctlStorageGetDeviceNumber = 0x2D1080;

// Field offsets of ATA_PASS_THROUGH_EX.
struct AtaPassThroughFields {
    size_t length, ataFlags, pathId, dataTransferLength, timeOutValue, dataBufferOffset, previousTaskFile,
        currentTaskFile, size;
};
constexpr AtaPassThroughFields AtaPassThroughLayout(Abi abi) {
    return abi == Abi::Win32 ? AtaPassThroughFields{0, 2, 4, 8, 12, 20, 24, 32, 40}
                             : AtaPassThroughFields{0, 2, 4, 8, 12, 24, 32, 40, 48};
}

// Field offsets of SCSI_PASS_THROUGH.
struct ScsiPassThroughFields {
    size_t length, scsiStatus, pathId, cdbLength, senseInfoLength, dataIn, dataTransferLength, timeOutValue,
        dataBufferOffset, senseInfoOffset, cdb, size;
};
constexpr ScsiPassThroughFields ScsiPassThroughLayout(Abi abi) {
    return abi == Abi::Win32 ? ScsiPassThroughFields{0, 2, 3, 6, 7, 8, 12, 16, 20, 24, 28, 44}
                             : ScsiPassThroughFields{0, 2, 3, 6, 7, 8, 12, 16, 24, 32, 36, 56};
}

// SENDCMDINPARAMS (packed): cBufferSize, IDEREGS, bDriveNumber, reserved; 32 bytes
// without its one-byte data tail. SENDCMDOUTPARAMS: cBufferSize, DRIVERSTATUS, data at 16.
inline constexpr size_t kSendCmdInBufferSize = 0;
inline constexpr size_t kSendCmdInDriveRegs = 4;
inline constexpr size_t kSendCmdInDriveNumber = 12;
inline constexpr size_t kSendCmdInSize = 32;
inline constexpr size_t kSendCmdOutBufferSize = 0;
inline constexpr size_t kSendCmdOutDriverError = 4;
inline constexpr size_t kSendCmdOutIdeError = 5;
inline constexpr size_t kSendCmdOutData = 16;

// SRB_IO_CONTROL: HeaderLength, Signature[8], Timeout, ControlCode, ReturnCode, Length.
inline constexpr size_t kSrbHeaderLength = 0;
inline constexpr size_t kSrbSignature = 4;
inline constexpr size_t kSrbTimeout = 12;
inline constexpr size_t kSrbControlCode = 16;
inline constexpr size_t kSrbReturnCode = 20;
inline constexpr size_t kSrbLength = 24;
inline constexpr size_t kSrbSize = 28;

// The old IDE pass-through: eight task-file bytes, a 32-bit data length, the data.
inline constexpr size_t kIdeRegisters = 0;
inline constexpr size_t kIdeDataLength = 8;
inline constexpr size_t kIdeData = 12;

// Largest data areas the request buffers hold.
inline constexpr uint32_t kAtaPassThroughMaxData = 32768;
inline constexpr uint32_t kSmartReplyArea = 16384;
inline constexpr size_t kScsiSenseArea = 32;  // sense area between the SCSI header and the data

// One request: the buffer handed to DeviceIoControl as both input and output
// (METHOD_BUFFERED), how many bytes go in and come back, and where data starts.
struct Request {
    std::vector<uint8_t> buffer;
    uint32_t inputSize = 0;
    uint32_t outputSize = 0;
    uint32_t dataOffset = 0;
};

// registers: Features, Sector Count, LBA Low, LBA Mid, LBA High, Device, Command, reserved.
Request BuildAtaPassThrough(Abi abi, const uint8_t registers[8], bool dataIn, uint32_t dataLength);
Request BuildIdePassThrough(const uint8_t registers[8], uint32_t dataLength);
Request BuildSmartDriver(const uint8_t registers[8], uint32_t dataLength);
Request BuildMiniport(uint32_t controlCode, const uint8_t registers[8], uint32_t dataLength);

// DataIn: 0 data to the device, 1 from the device, 2 no data.
enum class ScsiDataIn : uint8_t { Out = 0, In = 1, Unspecified = 2 };
Request BuildScsiPassThrough(Abi abi, const uint8_t* cdb, uint8_t cdbLength, ScsiDataIn dataIn, uint32_t dataLength,
                             uint8_t senseLength, uint32_t timeoutSeconds);

// The caller's data buffer laid into the reply area before the call, so a byte
// the driver does not write (the identity sentinel) reads back as the caller
// left it. Bytes of the reply area that are also input parameters (the first
// 16 of the miniport's and of the SMART driver's) are not touched.
void SeedReplyArea(Request& r, const uint8_t* data, uint32_t dataLength);
// Copies the data bytes the driver returned (`returned` counts from the buffer's
// start) to the caller; the rest of the caller's buffer stays. Bytes copied.
uint32_t CopyBackReply(const Request& r, uint32_t returned, uint8_t* data, uint32_t dataLength);

// What came back.
void ReturnedAtaPassThroughRegisters(Abi abi, const std::vector<uint8_t>& buffer, uint8_t registers[8]);
void ReturnedIdeRegisters(const std::vector<uint8_t>& buffer, uint8_t registers[8]);
uint32_t MiniportReturnCode(const std::vector<uint8_t>& buffer);
uint8_t ScsiStatus(const std::vector<uint8_t>& buffer);
uint32_t ScsiDataTransferLength(Abi abi, const std::vector<uint8_t>& buffer);
uint32_t ScsiSenseOffset(Abi abi);

}  // namespace kv::platform::winlayout
