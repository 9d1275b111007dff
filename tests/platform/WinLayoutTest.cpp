// Byte layouts of the Windows pass-through requests, checked on every platform.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "disk/transport/AtaTransport.h"
#include "platform/windows/layout/PassThroughLayout.h"

namespace wl = kv::platform::winlayout;

namespace {

// Registers in the order features, count, LBA low, mid and high, device, command, reserved. The
// last byte is set because the formats differ: ATA pass-through must leave it 0, while the IDE,
// SMART driver and miniport requests carry it along.
const uint8_t kIdentify[8] = {0x00, 0x01, 0x01, 0x00, 0x00, 0xA0, 0xEC, 0x5A};  // reserved byte set on purpose
// SMART ENABLE OPERATIONS: subcommand 0xD8 in features, the signature 0x4F 0xC2 in LBA mid and
// high, command 0xB0. It moves no data, so it serves the requests without a data area.
const uint8_t kSmartEnable[8] = {0xD8, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0, 0x00};
// ATA PASS-THROUGH (12) with IDENTIFY DEVICE, 0xEC, at byte 9.
const uint8_t kSatCdb[12] = {0xA1, 0x08, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xEC, 0x00, 0x00};

// Puts the bytes together with the lowest first, whatever the byte order of the machine running
// the test: 0x00 0x02 0x00 0x00 reads as 512. A field that runs past the buffer throws through
// at(). Width may be at most 8.
uint64_t Read(const std::vector<uint8_t>& b, size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(b.at(at + i)) << (8 * i);
    return v;
}

// A little-endian number of width bytes at offset; the task file and CDB bytes are written as
// fields of width 1.
struct Field {
    size_t offset;
    size_t width;
    uint64_t value;
};

struct LayoutCase {
    std::string name;
    // A function and not a finished request, so the builder runs inside the test and a failure
    // there belongs to the named case.
    std::function<wl::Request()> build;
    size_t bufferSize;
    // How many bytes go to the driver and how many may come back. They differ by direction: data
    // read in is not part of the input, and data written out is not part of the output.
    uint32_t inputSize;
    uint32_t outputSize;
    uint32_t dataOffset;
    std::vector<Field> fields;  // every other byte of the buffer is 0
};

// Makes one field per register. A count of 7 leaves the eighth byte unnamed, and the test then
// demands that it is 0, which is how the reserved byte of kIdentify is proved not to be copied.
std::vector<Field> TaskFile(size_t at, const uint8_t* regs, int count) {
    std::vector<Field> f;
    for (int i = 0; i < count; ++i) f.push_back({at + i, 1, regs[i]});
    return f;
}

std::vector<Field> Join(std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected numbers are written out and not taken from the layout constants, so a changed
// constant cannot alter both sides at once. A 32-bit ATA request has a 40-byte header with data
// right behind it, 552 bytes for one sector. In the 64-bit form the data offset is 8 bytes wide at
// 24, which moves the task file from 32 to 40 and the header's end to 48. Where a request moves no
// data, the 512 passed to the builder must be ignored: the transfer length stays 0 and no data
// area is added.
std::vector<LayoutCase> Cases() {
    // In SCSI requests the sense area lies between header and data. It takes 32 bytes even for a
    // sense length of 24, so the data starts at 44 + 32 = 76, and a sense length of 62 takes 64,
    // giving 108. The SMART driver's reply data starts at 16, inside its 32 input bytes. A
    // miniport request puts a 28-byte header first: input is 28 + 32 = 60, reply data starts at 28
    // + 16 = 44, and without data the buffer is still 60 to hold the input.
    return {
        {"AtaPassThrough32DataIn", [] { return wl::BuildAtaPassThrough(wl::Abi::Win32, kIdentify, true, 512); },
         40 + 512, 40, 40 + 512, 40,
         // Length, AtaFlags (DRDY | DATA_IN | NO_MULTIPLE), transfer length, time-out, data offset, current task file
         Join({{0, 2, 40}, {2, 2, 0x23}, {8, 4, 512}, {12, 4, 5}, {20, 4, 40}}, TaskFile(32, kIdentify, 7))},
        {"AtaPassThrough32NoData", [] { return wl::BuildAtaPassThrough(wl::Abi::Win32, kSmartEnable, false, 512); }, 40,
         40, 40, 40, Join({{0, 2, 40}, {2, 2, 0x01}, {12, 4, 5}, {20, 4, 40}}, TaskFile(32, kSmartEnable, 7))},
        {"AtaPassThrough64DataIn", [] { return wl::BuildAtaPassThrough(wl::Abi::Win64, kIdentify, true, 512); },
         48 + 512, 48, 48 + 512, 48,
         Join({{0, 2, 48}, {2, 2, 0x23}, {8, 4, 512}, {12, 4, 5}, {24, 8, 48}}, TaskFile(40, kIdentify, 7))},
        {"AtaPassThrough64NoData", [] { return wl::BuildAtaPassThrough(wl::Abi::Win64, kSmartEnable, false, 0); }, 48,
         48, 48, 48, Join({{0, 2, 48}, {2, 2, 0x01}, {12, 4, 5}, {24, 8, 48}}, TaskFile(40, kSmartEnable, 7))},
        {"IdePassThroughDataIn", [] { return wl::BuildIdePassThrough(kIdentify, 512); }, 12 + 512, 12 + 512, 12 + 512,
         12, Join(TaskFile(0, kIdentify, 8), {{8, 4, 512}})},
        {"IdePassThroughNoData", [] { return wl::BuildIdePassThrough(kSmartEnable, 0); }, 12, 12, 12, 12,
         Join(TaskFile(0, kSmartEnable, 8), {{8, 4, 0}})},
        {"SmartDriverDataIn", [] { return wl::BuildSmartDriver(kIdentify, 512); }, 16384, 32, 16384, 16,
         Join({{0, 4, 512}, {12, 1, 0}}, TaskFile(4, kIdentify, 8))},
        {"SmartDriverNoData", [] { return wl::BuildSmartDriver(kSmartEnable, 0); }, 16384, 32, 16384, 16,
         Join({{0, 4, 0}}, TaskFile(4, kSmartEnable, 8))},
        {"MiniportDataIn", [] { return wl::BuildMiniport(kv::platform::kMiniportIdentify, kIdentify, 512); }, 44 + 512,
         60, 44 + 512, 44,
         // HeaderLength, "SCSIDISK", Timeout, ControlCode, ReturnCode 0, Length, then SENDCMDINPARAMS at 28
         Join({{0, 4, 28},
               {4, 8, 0x4B53494449534353ull},
               {12, 4, 5},
               {16, 4, 0x1B0501},
               {20, 4, 0},
               {24, 4, 512 + 16},
               {28, 4, 512}},
              TaskFile(32, kIdentify, 8))},
        {"MiniportNoData", [] { return wl::BuildMiniport(kv::platform::kMiniportEnableSmart, kSmartEnable, 0); }, 60,
         60, 44, 44,
         Join({{0, 4, 28}, {4, 8, 0x4B53494449534353ull}, {12, 4, 5}, {16, 4, 0x1B0504}, {24, 4, 16}, {28, 4, 0}},
              TaskFile(32, kSmartEnable, 8))},
        {"ScsiPassThrough32DataIn",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win32, kSatCdb, 12, wl::ScsiDataIn::In, 512, 32, 10); },
         76 + 512, 44, 76 + 512, 76,
         // Length, CdbLength, SenseInfoLength, DataIn, transfer length, time-out, data offset, sense offset, CDB
         Join({{0, 2, 44}, {6, 1, 12}, {7, 1, 32}, {8, 1, 1}, {12, 4, 512}, {16, 4, 10}, {20, 4, 76}, {24, 4, 44}},
              TaskFile(28, kSatCdb, 12))},
        {"ScsiPassThrough32NoData",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win32, kSatCdb, 12, wl::ScsiDataIn::Unspecified, 512, 24, 3); },
         76, 44, 76, 76,
         Join({{0, 2, 44}, {6, 1, 12}, {7, 1, 24}, {8, 1, 2}, {12, 4, 0}, {16, 4, 3}, {20, 4, 76}, {24, 4, 44}},
              TaskFile(28, kSatCdb, 12))},
        {"ScsiPassThrough64DataIn",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win64, kSatCdb, 12, wl::ScsiDataIn::In, 512, 32, 10); },
         88 + 512, 56, 88 + 512, 88,
         Join({{0, 2, 56}, {6, 1, 12}, {7, 1, 32}, {8, 1, 1}, {12, 4, 512}, {16, 4, 10}, {24, 8, 88}, {32, 4, 56}},
              TaskFile(36, kSatCdb, 12))},
        {"ScsiPassThrough64DataOut",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win64, kSatCdb, 12, wl::ScsiDataIn::Out, 512, 24, 3); },
         88 + 512, 88 + 512, 88, 88,
         Join({{0, 2, 56}, {6, 1, 12}, {7, 1, 24}, {8, 1, 0}, {12, 4, 512}, {16, 4, 3}, {24, 8, 88}, {32, 4, 56}},
              TaskFile(36, kSatCdb, 12))},
        {"ScsiPassThroughLongSense",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win32, kSatCdb, 12, wl::ScsiDataIn::In, 8, 62, 3); },
         44 + 64 + 8, 44, 44 + 64 + 8, 44 + 64,
         Join({{0, 2, 44}, {6, 1, 12}, {7, 1, 62}, {8, 1, 1}, {12, 4, 8}, {16, 4, 3}, {20, 4, 108}, {24, 4, 44}},
              TaskFile(28, kSatCdb, 12))},
    };
}

// Runs the test body once for each entry of Cases.
class WinLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WinLayout, EveryByteOfTheRequest) {
    const LayoutCase& c = GetParam();
    const wl::Request r = c.build();
    // Ends the case on a wrong size, because the loops below compare positions that assume the
    // right one.
    ASSERT_EQ(r.buffer.size(), c.bufferSize);
    EXPECT_EQ(r.inputSize, c.inputSize);
    EXPECT_EQ(r.outputSize, c.outputSize);
    EXPECT_EQ(r.dataOffset, c.dataOffset);
    // Marks the bytes some field accounts for; the rest are checked against 0 afterwards.
    std::vector<bool> named(r.buffer.size(), false);
    for (const Field& f : c.fields) {
        // This read comes before the marking on purpose: it throws on a field outside the buffer,
        // while the index into named is not checked.
        EXPECT_EQ(Read(r.buffer, f.offset, f.width), f.value) << "field at offset " << f.offset;
        for (size_t i = 0; i < f.width; ++i) named[f.offset + i] = true;
    }
    for (size_t i = 0; i < r.buffer.size(); ++i)
        if (!named[i]) {
            // Catches values written to the wrong place, and stray data in padding, reserved
            // fields or the data area, which no field describes.
            EXPECT_EQ(r.buffer[i], 0) << "unnamed byte " << i;
        }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, WinLayout, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Pins the sizes the request cases depend on. The 64-bit structures are larger because their
// offset fields are as wide as a pointer and aligned to it; the SMART and miniport structures have
// no such field and one size for both.
TEST(WinLayoutSizes, FixedStructureSizes) {
    EXPECT_EQ(wl::AtaPassThroughLayout(wl::Abi::Win32).size, 40u);
    EXPECT_EQ(wl::AtaPassThroughLayout(wl::Abi::Win64).size, 48u);
    EXPECT_EQ(wl::ScsiPassThroughLayout(wl::Abi::Win32).size, 44u);
    EXPECT_EQ(wl::ScsiPassThroughLayout(wl::Abi::Win64).size, 56u);
    // The miniport header is 28 bytes: with the 32 bytes of input parameters it makes 60, and with
    // the 16 bytes before the reply data it makes 44.
    EXPECT_EQ(wl::kSrbSize + wl::kSendCmdInSize, 60u);
    EXPECT_EQ(wl::kSrbSize + wl::kSendCmdOutData, 44u);
    EXPECT_EQ(wl::kSendCmdInSize, 32u);
    EXPECT_EQ(wl::kSendCmdOutData, 16u);
    // The sense area starts directly behind the structure, so its offset equals the structure's
    // size.
    EXPECT_EQ(wl::ScsiSenseOffset(wl::Abi::Win32), 44u);
    EXPECT_EQ(wl::ScsiSenseOffset(wl::Abi::Win64), 56u);
}

TEST(WinLayoutSizes, MiniportControlCodes) {
    const uint32_t codes[] = {kv::platform::kMiniportIdentify,
                              kv::platform::kMiniportReadSmartAttribs,
                              kv::platform::kMiniportReadSmartThresholds,
                              kv::platform::kMiniportEnableSmart,
                              kv::platform::kMiniportDisableSmart,
                              kv::platform::kMiniportExecuteOfflineDiags};
    // Same order as codes, entry by entry. The values are not consecutive throughout: the last one
    // jumps from 0x1B0505 to 0x1B0509.
    const uint32_t expected[] = {0x1B0501, 0x1B0502, 0x1B0503, 0x1B0504, 0x1B0505, 0x1B0509};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(codes[i], expected[i]);
}

// What the driver wrote back into the buffer.
TEST(WinLayoutReply, ReturnedRegistersAndCodes) {
    // A reply in register order: error 0x04, count, three LBA bytes, device, status 0x51 and a
    // reserved byte. The values are mostly different, so a shifted copy would not match.
    const uint8_t status[8] = {0x04, 0x01, 0x02, 0x03, 0x04, 0xA0, 0x51, 0x00};
    for (const wl::Abi abi : {wl::Abi::Win32, wl::Abi::Win64}) {
        wl::Request ata = wl::BuildAtaPassThrough(abi, kSmartEnable, false, 0);
        std::memcpy(ata.buffer.data() + wl::AtaPassThroughLayout(abi).currentTaskFile, status, 8);
        // Fills the neighbouring task file with another value, so reading the previous registers
        // in place of the current ones would fail.
        std::memset(ata.buffer.data() + wl::AtaPassThroughLayout(abi).previousTaskFile, 0xEE, 8);
        uint8_t regs[8] = {};
        wl::ReturnedAtaPassThroughRegisters(abi, ata.buffer, regs);
        EXPECT_EQ(0, std::memcmp(regs, status, 8)) << "abi " << static_cast<int>(abi);

        wl::Request spt = wl::BuildScsiPassThrough(abi, kSatCdb, 12, wl::ScsiDataIn::In, 512, 32, 10);
        // The status is the byte at offset 2 in both the 32-bit and the 64-bit structure.
        spt.buffer[2] = 0x02;  // CHECK CONDITION
        // The driver reports the transferred count in the field that held the requested one. The
        // request had 512, bytes 0x00 0x02, and setting the second byte to 0x01 turns it into 256;
        // the upper two bytes are 0 already.
        const size_t lengthAt = wl::ScsiPassThroughLayout(abi).dataTransferLength;
        spt.buffer[lengthAt] = 0x00;
        spt.buffer[lengthAt + 1] = 0x01;  // 256 bytes came back
        EXPECT_EQ(wl::ScsiStatus(spt.buffer), 0x02);
        EXPECT_EQ(wl::ScsiDataTransferLength(abi, spt.buffer), 256u);
    }

    wl::Request ide = wl::BuildIdePassThrough(kIdentify, 512);
    // The IDE request begins with its registers, and the reply overwrites them in place, so there
    // is no offset to add.
    std::memcpy(ide.buffer.data(), status, 8);
    uint8_t regs[8] = {};
    wl::ReturnedIdeRegisters(ide.buffer, regs);
    EXPECT_EQ(0, std::memcmp(regs, status, 8));

    wl::Request mini = wl::BuildMiniport(kv::platform::kMiniportIdentify, kIdentify, 512);
    // A freshly built request has return code 0, so a driver that leaves the field alone reads the
    // same as one that writes 0.
    EXPECT_EQ(wl::MiniportReturnCode(mini.buffer), 0u);
    mini.buffer[20] = 0x01;
    // Sets the highest byte of the four at offset 20, to show that the code is read as unsigned
    // and in full: 0x01 and 0x80 at the two ends give 0x80000001.
    mini.buffer[23] = 0x80;
    EXPECT_EQ(wl::MiniportReturnCode(mini.buffer), 0x80000001u);
}

TEST(WinLayoutReply, ShortBuffersReadAsZero) {
    // Starts with ones, so the zeros checked below must have been written by the call and not left
    // over.
    uint8_t regs[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    wl::ReturnedAtaPassThroughRegisters(wl::Abi::Win64, std::vector<uint8_t>(20, 0xFF), regs);
    for (uint8_t r : regs) EXPECT_EQ(r, 0);
    // The code occupies bytes 20 to 23, so 22 bytes hold half of it. The result is 0 and not the
    // 0xFFFF that the present half would give.
    EXPECT_EQ(wl::MiniportReturnCode(std::vector<uint8_t>(22, 0xFF)), 0u);
    EXPECT_EQ(wl::ScsiStatus({}), 0);
}

}  // namespace

namespace {

// The identity sentinel travels through the request buffer: seeded where the
// driver writes its reply, it survives a driver that answers without data and
// gives way to one that sends identity. (The SMART driver's reply area starts
// inside its input parameters; its IDENTIFY is judged by the model text.)
TEST(WinLayoutReply, IdentitySentinelSitsWhereTheDriverWritesItsReply) {
    struct Case {
        const char* name;
        std::function<wl::Request()> build;
        // Must match the request that build makes, since the sentinel's offset is looked up by
        // transport.
        kv::ata::Transport transport;
    };
    const Case cases[] = {
        {"miniport", [] { return wl::BuildMiniport(kv::platform::kMiniportIdentify, kIdentify, 512); },
         kv::ata::Transport::Miniport},
        {"ATA pass-through", [] { return wl::BuildAtaPassThrough(wl::Abi::Win64, kIdentify, true, 512); },
         kv::ata::Transport::AtaPassThrough},
        {"IDE pass-through", [] { return wl::BuildIdePassThrough(kIdentify, 512); },
         kv::ata::Transport::IdePassThrough},
        {"SCSI pass-through (SAT)",
         [] { return wl::BuildScsiPassThrough(wl::Abi::Win64, kSatCdb, 12, wl::ScsiDataIn::In, 512, 32, 10); },
         kv::ata::Transport::Sat12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t at = kv::ata::IdentitySentinelOffset(c.transport);
        std::vector<uint8_t> caller(512, 0);
        // The caller's buffer is 0 except for the sentinel, so one byte tells whether the drive
        // supplied anything.
        caller[at] = kv::ata::kIdentitySentinel;

        // An untouched request from the same builder, kept for comparison with the seeded one.
        const wl::Request plain = c.build();
        wl::Request r = c.build();
        // Copies the caller's buffer into the area where the reply will land. It has to happen
        // after the request is built and before it is sent.
        wl::SeedReplyArea(r, caller.data(), 512);
        EXPECT_EQ(r.buffer[r.dataOffset + at], kv::ata::kIdentitySentinel);
        // Nothing else changed: every parameter the driver reads is as built.
        r.buffer[r.dataOffset + at] = 0;
        // The data area was built as zeros, so clearing the sentinel must bring back the original
        // buffer byte for byte.
        EXPECT_EQ(r.buffer, plain.buffer);
        // Puts the sentinel back, as the next step plays a driver that leaves the seeded area
        // alone.
        r.buffer[r.dataOffset + at] = kv::ata::kIdentitySentinel;

        // A driver that reports the whole reply but writes no data: the sentinel comes back.
        std::vector<uint8_t> silent = caller;
        // The byte count a driver reports includes the header, so outputSize stands for a full
        // reply of 512 data bytes.
        EXPECT_EQ(wl::CopyBackReply(r, r.outputSize, silent.data(), 512), 512u);
        EXPECT_EQ(silent[at], kv::ata::kIdentitySentinel);

        // A driver that writes the identity sector: it arrives whole.
        for (uint32_t k = 0; k < 512; ++k) r.buffer[r.dataOffset + k] = static_cast<uint8_t>(k * 7 + 1);
        std::vector<uint8_t> answered = caller;
        EXPECT_EQ(wl::CopyBackReply(r, r.outputSize, answered.data(), 512), 512u);
        // The pattern k * 7 + 1 differs between neighbouring bytes, so data copied from one place
        // too early or too late is noticed. The assert stops at the first difference instead of
        // reporting hundreds.
        for (uint32_t k = 0; k < 512; ++k) ASSERT_EQ(answered[k], static_cast<uint8_t>(k * 7 + 1)) << k;

        // Fewer bytes returned than the area holds: only those reach the caller.
        std::vector<uint8_t> partial(512, 0x11);
        // Of the reported bytes the first dataOffset are header, which leaves 4 of data. Index 3
        // is the last one copied and holds 3 * 7 + 1 = 22, and index 4 keeps the caller's 0x11.
        EXPECT_EQ(wl::CopyBackReply(r, r.dataOffset + 4, partial.data(), 512), 4u);
        EXPECT_EQ(partial[3], static_cast<uint8_t>(3 * 7 + 1));
        EXPECT_EQ(partial[4], 0x11);
    }
}

}  // namespace
