/*
 * Turns fuzzer input into zero-padded pieces, a file on disk, or the answers of a scripted device.
 * The device's draws share one provider, so an answer depends on what earlier calls consumed, and
 * the order of draws within a method decides which bytes become which field. Once the input runs
 * out, Error() yields 0 and Fill() copies nothing.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kv::fuzz {

std::vector<uint8_t> Piece(const uint8_t* data, size_t size, size_t index, size_t length) {
    std::vector<uint8_t> piece(length);
    const size_t from = index * length;
    // With length 512 and 700 input bytes, piece 1 starts at 512 and gets 188 bytes; the other 324
    // stay zero. Piece 2 would start at 1024, so nothing is copied.
    if (from < size) std::memcpy(piece.data(), data + from, std::min(length, size - from));
    return piece;
}

std::string InputFile(const uint8_t* data, size_t size, const std::string& name) {
    // Created on the first call only; the process id keeps fuzzers running side by side out of
    // each other's files.
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("kelvora-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    const std::string path = (folder / name).string();
    // The stream is a temporary, closed when this statement ends, so the bytes are written out
    // before a reader gets the path. Truncating drops the tail of a longer earlier input.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

uint32_t ScriptedDevice::Error() {
    // Draws 0 to 4 reach the default, so five of the eight values mean success.
    switch (in_.ConsumeIntegralInRange<uint8_t>(0, 7)) {
        case 5: return platform::kErrorIo;
        case 6: return platform::kErrorTimeout;
        case 7: return platform::kErrorNotSupported;
        default: return 0;
    }
}

uint32_t ScriptedDevice::Fill(uint8_t* buffer, uint32_t length) {
    if (!buffer) return 0;
    // The length is drawn before the bytes. A short input gives fewer, and the buffer beyond them
    // keeps its old contents.
    const std::vector<uint8_t> bytes = in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange<uint32_t>(0, length));
    std::copy(bytes.begin(), bytes.end(), buffer);
    return static_cast<uint32_t>(bytes.size());
}

uint32_t ScriptedDevice::lengthBytes(uint64_t& bytes) {
    // Byte offsets are signed 64-bit numbers on every platform.
    bytes = in_.ConsumeIntegralInRange<uint64_t>(0, INT64_MAX);
    return Error();
}

uint32_t ScriptedDevice::deviceNumber(int32_t& number) {
    number = in_.ConsumeIntegral<int32_t>();
    return Error();
}

uint32_t ScriptedDevice::read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) {
    transferred = Fill(static_cast<uint8_t*>(buffer), length);
    // The position advances by the bytes delivered even when the error drawn next reports a
    // failure.
    pos += transferred;
    return Error();
}

uint32_t ScriptedDevice::write(const void*, int64_t&, uint32_t, uint32_t& transferred) {
    transferred = 0;
    return platform::kErrorNotSupported;
}

platform::ScsiReply ScriptedDevice::scsi(const platform::ScsiRequest& request) {
    platform::ScsiReply reply;
    reply.error = Error();
    reply.scsiStatus = in_.ConsumeIntegral<uint8_t>();
    Fill(request.sense, request.senseLength);
    if (request.direction == platform::DataDirection::In)
        reply.dataTransferred = Fill(request.data, request.dataLength);
    return reply;
}

platform::AtaReply ScriptedDevice::ata(platform::AtaPath, platform::AtaRequest& request) {
    platform::AtaReply reply;
    reply.error = Error();
    reply.registersValid = in_.ConsumeBool();
    Fill(reply.registers, sizeof reply.registers);
    reply.miniportReturnCode = in_.ConsumeIntegralInRange<uint32_t>(0, 1);
    if (request.dataIn) reply.dataTransferred = Fill(request.data, request.dataLength);
    return reply;
}

platform::NvmeAdminReply ScriptedDevice::nvmeAdmin(const platform::NvmeAdminRequest& request) {
    platform::NvmeAdminReply reply;
    reply.error = Error();
    reply.status = in_.ConsumeBool() ? 0 : in_.ConsumeIntegral<uint16_t>();
    reply.result = in_.ConsumeIntegral<uint32_t>();
    // The reply has no transfer count, so a caller cannot tell from it how much of the buffer was
    // filled.
    Fill(request.data, request.dataLength);
    return reply;
}

uint32_t ScriptedDevice::nvmeNamespace(uint32_t& nsid) {
    nsid = in_.ConsumeIntegral<uint32_t>();
    return Error();
}

}  // namespace kv::fuzz
