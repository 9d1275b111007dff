/*
 * Builds the byte buffers for Windows disk pass-through requests and picks the results out of them
 * afterwards. Each builder zero-fills its buffer, writes header fields at the layout's offsets,
 * and records where data starts and how many bytes go in and come back. Before the call
 * SeedReplyArea lays the caller's bytes into the data area; after it CopyBackReply takes the
 * returned data out, both going by the recorded dataOffset. Where a reader takes an Abi, it must
 * be the one the buffer was built with.
 */
#include "platform/windows/layout/PassThroughLayout.h"

#include <algorithm>
#include <cstring>

namespace kv::platform::winlayout {

namespace {

constexpr uint16_t kAtaFlagsDrdyRequired = 0x01;
constexpr uint16_t kAtaFlagsDataIn = 0x02;
constexpr uint16_t kAtaFlagsNoMultiple = 0x20;
constexpr uint32_t kAtaTimeoutSeconds = 5;
constexpr uint32_t kMiniportTimeoutSeconds = 5;
constexpr char kMiniportSignature[8] = {'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K'};

// Low byte first, so 48 is stored as 0x30, 0x00. The buffer must already reach past the field: the
// Put helpers do not check it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ULONG_PTR fields: four bytes on 32-bit Windows, eight on 64-bit (the high half stays 0).
void PutPointerSized(std::vector<uint8_t>& b, size_t at, uint32_t v) { Put32(b, at, v); }

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    if (b.size() < at + 4) return 0;
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// SENDCMDINPARAMS at `at`: buffer size, the task file, drive 0.
void PutSendCmdIn(std::vector<uint8_t>& b, size_t at, const uint8_t registers[8], uint32_t dataLength) {
    Put32(b, at + kSendCmdInBufferSize, dataLength);
    std::memcpy(b.data() + at + kSendCmdInDriveRegs, registers, 8);
    b[at + kSendCmdInDriveNumber] = 0;
}

}  // namespace

// Only the header goes in; data can only come back, so dataIn false drops the length to 0. With
// Win64 and 512 bytes, input is 48 and output 48 + 512 = 560.
Request BuildAtaPassThrough(Abi abi, const uint8_t registers[8], bool dataIn, uint32_t dataLength) {
    const AtaPassThroughFields f = AtaPassThroughLayout(abi);
    if (!dataIn) dataLength = 0;
    Request r;
    r.dataOffset = static_cast<uint32_t>(f.size);
    r.inputSize = static_cast<uint32_t>(f.size);
    r.outputSize = r.dataOffset + dataLength;
    r.buffer.assign(r.outputSize, 0);
    Put16(r.buffer, f.length, static_cast<uint16_t>(f.size));
    Put16(r.buffer, f.ataFlags,
          dataIn ? kAtaFlagsDrdyRequired | kAtaFlagsDataIn | kAtaFlagsNoMultiple : kAtaFlagsDrdyRequired);
    Put32(r.buffer, f.dataTransferLength, dataLength);
    Put32(r.buffer, f.timeOutValue, kAtaTimeoutSeconds);
    PutPointerSized(r.buffer, f.dataBufferOffset, r.dataOffset);
    // Seven registers; the eighth byte of the current task file stays reserved.
    std::memcpy(r.buffer.data() + f.currentTaskFile, registers, 7);
    return r;
}

// Input and output both run to the end of the data, 12 + 512 = 524 bytes for 512 bytes of data.
// SeedReplyArea depends on this to recognise the data as input.
Request BuildIdePassThrough(const uint8_t registers[8], uint32_t dataLength) {
    Request r;
    r.dataOffset = static_cast<uint32_t>(kIdeData);
    r.inputSize = r.outputSize = r.dataOffset + dataLength;
    r.buffer.assign(r.outputSize, 0);
    std::memcpy(r.buffer.data() + kIdeRegisters, registers, 8);
    Put32(r.buffer, kIdeDataLength, dataLength);
    return r;
}

Request BuildSmartDriver(const uint8_t registers[8], uint32_t dataLength) {
    Request r;
    r.dataOffset = static_cast<uint32_t>(kSendCmdOutData);
    r.inputSize = static_cast<uint32_t>(kSendCmdInSize);
    // The buffer has this fixed size whatever dataLength is; dataLength only goes into the size
    // field. Reply data starts at 16 while input ends at 32, so the two overlap by 16 bytes.
    r.outputSize = kSmartReplyArea;
    r.buffer.assign(kSmartReplyArea, 0);
    PutSendCmdIn(r.buffer, 0, registers, dataLength);
    return r;
}

Request BuildMiniport(uint32_t controlCode, const uint8_t registers[8], uint32_t dataLength) {
    Request r;
    r.dataOffset = static_cast<uint32_t>(kSrbSize + kSendCmdOutData);
    r.inputSize = static_cast<uint32_t>(kSrbSize + kSendCmdInSize);
    r.outputSize = r.dataOffset + dataLength;
    // With no data the output is 28 + 16 = 44 bytes, less than the 60 input bytes, so the larger
    // of the two sizes the buffer.
    r.buffer.assign(std::max(r.inputSize, r.outputSize), 0);
    Put32(r.buffer, kSrbHeaderLength, static_cast<uint32_t>(kSrbSize));
    std::memcpy(r.buffer.data() + kSrbSignature, kMiniportSignature, sizeof kMiniportSignature);
    Put32(r.buffer, kSrbTimeout, kMiniportTimeoutSeconds);
    Put32(r.buffer, kSrbControlCode, controlCode);
    Put32(r.buffer, kSrbLength, dataLength + static_cast<uint32_t>(kSendCmdOutData));
    PutSendCmdIn(r.buffer, kSrbSize, registers, dataLength);
    return r;
}

void SeedReplyArea(Request& r, const uint8_t* data, uint32_t dataLength) {
    // Input that runs to the end of the data area carries the data itself (IDE
    // pass-through); input that ends inside it carries parameters there.
    const bool dataIsInput = r.inputSize >= r.dataOffset + dataLength;
    // For a 512-byte miniport request data starts at 44 and input ends at 60, so the copy starts
    // at 60 with the caller's byte 16 and leaves the parameters intact.
    const uint32_t from = dataIsInput ? r.dataOffset : std::max(r.dataOffset, r.inputSize);
    const uint32_t end = std::min<uint32_t>(r.dataOffset + dataLength, static_cast<uint32_t>(r.buffer.size()));
    if (data && end > from) std::memcpy(r.buffer.data() + from, data + (from - r.dataOffset), end - from);
}

uint32_t CopyBackReply(const Request& r, uint32_t returned, uint8_t* data, uint32_t dataLength) {
    const uint32_t available = std::min<uint32_t>(returned, static_cast<uint32_t>(r.buffer.size()));
    // The comparison comes before the subtraction because the values are unsigned and would wrap.
    // With 300 bytes returned and data at 44, 256 bytes are copied if the caller has room.
    const uint32_t n = available > r.dataOffset ? std::min<uint32_t>(available - r.dataOffset, dataLength) : 0;
    if (n && data) std::memcpy(data, r.buffer.data() + r.dataOffset, n);
    return n;
}

uint32_t ScsiSenseOffset(Abi abi) { return static_cast<uint32_t>(ScsiPassThroughLayout(abi).size); }

// Lays out header, sense area, then data. The data area is left zero, so for Out the payload has
// to be put in afterwards, as SeedReplyArea does.
Request BuildScsiPassThrough(Abi abi, const uint8_t* cdb, uint8_t cdbLength, ScsiDataIn dataIn, uint32_t dataLength,
                             uint8_t senseLength, uint32_t timeoutSeconds) {
    const ScsiPassThroughFields f = ScsiPassThroughLayout(abi);
    if (dataIn == ScsiDataIn::Unspecified) dataLength = 0;
    cdbLength = std::min<uint8_t>(cdbLength, 16);
    // Longer sense requests widen the area; it stays a multiple of four bytes.
    const size_t senseArea = std::max(kScsiSenseArea, (static_cast<size_t>(senseLength) + 3) / 4 * 4);
    Request r;
    const uint32_t senseOffset = static_cast<uint32_t>(f.size);
    r.dataOffset = static_cast<uint32_t>(f.size + senseArea);
    r.inputSize = dataIn == ScsiDataIn::Out ? r.dataOffset + dataLength : static_cast<uint32_t>(f.size);
    // Win64 with 18 sense bytes puts data at 56 + 32 = 88. Reading 512 bytes gives input 56 and
    // output 600; writing them gives input 600 and output 88, which still covers the sense area.
    r.outputSize = r.dataOffset + (dataIn == ScsiDataIn::In ? dataLength : 0);
    r.buffer.assign(r.dataOffset + dataLength, 0);
    Put16(r.buffer, f.length, static_cast<uint16_t>(f.size));
    r.buffer[f.cdbLength] = cdbLength;
    r.buffer[f.senseInfoLength] = senseLength;
    r.buffer[f.dataIn] = static_cast<uint8_t>(dataIn);
    Put32(r.buffer, f.dataTransferLength, dataLength);
    Put32(r.buffer, f.timeOutValue, timeoutSeconds);
    PutPointerSized(r.buffer, f.dataBufferOffset, r.dataOffset);
    Put32(r.buffer, f.senseInfoOffset, senseOffset);
    if (cdb) std::memcpy(r.buffer.data() + f.cdb, cdb, cdbLength);
    return r;
}

void ReturnedAtaPassThroughRegisters(Abi abi, const std::vector<uint8_t>& buffer, uint8_t registers[8]) {
    const size_t at = AtaPassThroughLayout(abi).currentTaskFile;
    std::memset(registers, 0, 8);
    // All eight bytes or none: a short buffer leaves the registers zero.
    if (buffer.size() >= at + 8) std::memcpy(registers, buffer.data() + at, 8);
}

void ReturnedIdeRegisters(const std::vector<uint8_t>& buffer, uint8_t registers[8]) {
    std::memset(registers, 0, 8);
    if (buffer.size() >= kIdeRegisters + 8) std::memcpy(registers, buffer.data() + kIdeRegisters, 8);
}

uint32_t MiniportReturnCode(const std::vector<uint8_t>& buffer) { return Get32(buffer, kSrbReturnCode); }

uint8_t ScsiStatus(const std::vector<uint8_t>& buffer) {
    const size_t at = ScsiPassThroughLayout(Abi::Win32).scsiStatus;  // the same in both forms
    return buffer.size() > at ? buffer[at] : 0;
}

uint32_t ScsiDataTransferLength(Abi abi, const std::vector<uint8_t>& buffer) {
    return Get32(buffer, ScsiPassThroughLayout(abi).dataTransferLength);
}

}  // namespace kv::platform::winlayout
