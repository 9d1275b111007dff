// Sense data as targets send it, and as short or inconsistent as they may send it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "platform/SatCommand.h"
#include "platform/ScsiSense.h"

namespace kv::platform {
namespace {

using Bytes = std::vector<uint8_t>;
using Registers = std::array<uint8_t, 8>;

// Descriptor-format sense with its additional length counted from the descriptors.
Bytes Descriptors(uint8_t key, uint8_t asc, uint8_t ascq, const Bytes& descriptors) {
    // Byte 7 counts what follows the 8-byte header, so the 14 bytes of kAtaReturn put 14 there and
    // make a buffer of 22. The count is one byte wide: a list longer than 255 bytes would wrap.
    Bytes s{0x72, key, asc, ascq, 0, 0, 0, static_cast<uint8_t>(descriptors.size())};
    s.insert(s.end(), descriptors.begin(), descriptors.end());
    return s;
}

// ATA status return: error 0x04, count 0x01, LBA 0x10 0x20 0x30, device 0x40, status 0x51.
const Bytes kAtaReturn{0x09, 0x0C, 0x00, 0x04, 0, 0x01, 0, 0x10, 0, 0x20, 0, 0x30, 0x40, 0x51};
// Error, count, three LBA bytes, device and status stand side by side here, while kAtaReturn
// spreads them over bytes 3, 5, 7, 9, 11, 12 and 13. The eighth entry has no source byte and is 0.
const Registers kAtaRegisters{0x04, 0x01, 0x10, 0x20, 0x30, 0x40, 0x51, 0};
// Information descriptor, VALID, 0x0102030405060708.
const Bytes kInformation{0x00, 0x0A, 0x80, 0, 1, 2, 3, 4, 5, 6, 7, 8};

Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Changes the length the sense claims and leaves the buffer alone, so the two can disagree. Byte 7
// holds that count in both formats; s must have at least 8 bytes.
Bytes WithLength(Bytes s, uint8_t additional) {
    s[7] = additional;
    return s;
}

// The counterpart of WithLength: the buffer shrinks while the claimed length stays. A length above
// the current size would pad with zeros instead of cutting.
Bytes Cut(Bytes s, size_t length) {
    s.resize(length);
    return s;
}

// Fixed format as libata sends the registers of an ATA PASS-THROUGH: error,
// status, device, count in the information field, LBA in the command-specific one.
const Bytes kFixedAta{0xF0, 0, 0x0B, 0x04, 0x51, 0x40, 0x01, 10, 0x00, 0x10, 0x20, 0x30, 0x00, 0x00, 0, 0, 0, 0};

struct Case {
    const char* name;
    Bytes sense;
    // The command the sense followed. It decides how fixed format is read: kFixedAta yields
    // registers after AtaPassThrough and none after Command.
    SenseOf of;
    SenseFormat format;
    bool deferred;
    // Key, ASC and ASCQ in one number with the key highest, so 3, 0x11 and 0x04 make 0x31104. A
    // code outside the bounds counts as 0.
    uint32_t packed;
    std::optional<uint64_t> information;
    std::optional<Registers> registers;
};

// The readable part ends at the buffer's end or at 8 plus byte 7, whichever comes first. An ATA
// return descriptor fills bytes 8 to 21, so an additional length of 13 or a buffer of 21 bytes
// hides it whole, while a claimed 0xF4 over all 22 bytes does not. Registers come back complete or
// not at all.
TEST(ScsiSense, DecodesEveryFormatWithinItsBounds) {
    // The information sits in bytes 3 to 6, ASC at 12 and ASCQ at 13. With additional length 4 the
    // data ends after byte 11, which keeps the information and drops both codes (0x30000); cut to
    // 13 bytes it keeps ASC and loses ASCQ (0x31100).
    const Bytes fixed{0xF0, 0, 0x03, 0x00, 0x01, 0x23, 0x45, 10, 0, 0, 0, 0, 0x11, 0x04, 0, 0, 0, 0};
    // clang-format off
    const Case cases[] = {
        {"empty", {}, SenseOf::Command, SenseFormat::None, false, 0, {}, {}},
        {"zeroed buffer", Bytes(32, 0), SenseOf::Command, SenseFormat::None, false, 0, {}, {}},
        {"fixed, information valid", fixed, SenseOf::Command, SenseFormat::Fixed, false, 0x31104, 0x12345, {}},
        {"fixed deferred, information not valid", {0x71, 0, 0x04, 9, 9, 9, 9, 10, 0, 0, 0, 0, 0x44, 0x00},
         SenseOf::Command, SenseFormat::Fixed, true, 0x44400, {}, {}},
        {"fixed, key flags masked off", {0x70, 0, 0xE5, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00}, SenseOf::Command,
         SenseFormat::Fixed, false, 0x52400, {}, {}},
        {"fixed, additional length short of the codes", WithLength(fixed, 4), SenseOf::Command, SenseFormat::Fixed,
         false, 0x30000, 0x12345, {}},
        {"fixed, cut inside the codes", Cut(fixed, 13), SenseOf::Command, SenseFormat::Fixed, false, 0x31100, 0x12345,
         {}},
        {"fixed, cut before the key", {0x70, 0}, SenseOf::Command, SenseFormat::Fixed, false, 0, {}, {}},
        {"fixed, ATA pass-through registers", kFixedAta, SenseOf::AtaPassThrough, SenseFormat::Fixed, false, 0xB0000,
         0x04514001, kAtaRegisters},
        {"fixed, the same bytes after another command", kFixedAta, SenseOf::Command, SenseFormat::Fixed, false,
         0xB0000, 0x04514001, {}},
        {"fixed ATA, cut before the LBA", Cut(kFixedAta, 11), SenseOf::AtaPassThrough, SenseFormat::Fixed, false,
         0xB0000, 0x04514001, {}},
        {"descriptor, no descriptors", Descriptors(0x02, 0x04, 0x02, {}), SenseOf::Command, SenseFormat::Descriptor,
         false, 0x20402, {}, {}},
        {"descriptor deferred", {0x73, 0x05, 0x20, 0x00, 0, 0, 0, 0}, SenseOf::Command, SenseFormat::Descriptor,
         true, 0x52000, {}, {}},
        {"descriptor, cut inside the header", {0x72, 0x05}, SenseOf::Command, SenseFormat::Descriptor, false,
         0x50000, {}, {}},
        {"ATA status return first", Descriptors(0x01, 0x00, 0x1D, kAtaReturn), SenseOf::AtaPassThrough,
         SenseFormat::Descriptor, false, 0x1001D, {}, kAtaRegisters},
        {"ATA status return after the information", Descriptors(0x01, 0x00, 0x1D, Joined(kInformation, kAtaReturn)),
         SenseOf::AtaPassThrough, SenseFormat::Descriptor, false, 0x1001D, 0x0102030405060708, kAtaRegisters},
        {"ATA status return after an empty vendor descriptor",
         Descriptors(0x0B, 0x00, 0x00, Joined({0x80, 0x00}, kAtaReturn)), SenseOf::Command, SenseFormat::Descriptor,
         false, 0xB0000, {}, kAtaRegisters},
        {"ATA status return past the additional length", WithLength(Descriptors(1, 0, 0x1D, kAtaReturn), 13),
         SenseOf::AtaPassThrough, SenseFormat::Descriptor, false, 0x1001D, {}, {}},
        {"additional length past the buffer, descriptor whole", WithLength(Descriptors(1, 0, 0x1D, kAtaReturn), 0xF4),
         SenseOf::AtaPassThrough, SenseFormat::Descriptor, false, 0x1001D, {}, kAtaRegisters},
        {"additional length past the buffer, descriptor cut", Cut(WithLength(Descriptors(1, 0, 0x1D, kAtaReturn), 0xF4), 21),
         SenseOf::AtaPassThrough, SenseFormat::Descriptor, false, 0x1001D, {}, {}},
        {"descriptor length past the end hides what follows",
         Descriptors(1, 0, 0x1D, Joined({0x80, 0xFF}, kAtaReturn)), SenseOf::AtaPassThrough, SenseFormat::Descriptor,
         false, 0x1001D, {}, {}},
        {"unknown response code", {0x7F, 0x05, 0x24, 0x00, 0, 0, 0, 0}, SenseOf::Command, SenseFormat::Unknown, false,
         0, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedSense d = DecodeSense(c.sense, c.of);
        EXPECT_EQ(d.format, c.format);
        // An unknown response code still counts as returned sense, although nothing in it is
        // decoded.
        EXPECT_EQ(d.Returned(), c.format != SenseFormat::None);
        EXPECT_EQ(d.deferred, c.deferred);
        EXPECT_EQ(d.Packed(), c.packed) << std::hex << d.Packed();
        // An empty optional equals another empty one and no value, so a decoded 0 would fail where
        // no information is expected.
        EXPECT_EQ(d.information, c.information);
        EXPECT_EQ(d.ataRegisters, c.registers);
    }
}

// Status 0x02 is enough without any sense. With good status the sense itself must be in fixed or
// descriptor format, so 0x7F does not count.
TEST(ScsiSense, CheckConditionIsTheStatusOrSenseInAKnownFormat) {
    const struct {
        uint8_t status;
        Bytes sense;
        bool check;
    } cases[] = {
        {kCheckCondition, {}, true},
        {kStatusGood, {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0}, true},
        {kStatusGood, {0x72, 0x02, 0x04, 0x02, 0, 0, 0, 0}, true},
        {kStatusGood, {0x7F, 0x02}, false},
        {kStatusGood, {}, false},
        {0x08, {}, false},  // busy
    };
    for (const auto& c : cases) EXPECT_EQ(IsCheckCondition(c.status, DecodeSense(c.sense)), c.check);
}

TEST(SatCommand, RegistersStandWhereEachBlockCarriesThem) {
    // Seven registers go into the command block. The eighth byte is 0x99 so that it would show up
    // if a builder copied it, since no expected block contains it.
    const uint8_t tf[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0x99};
    // The 12-byte block packs the registers into bytes 3 to 9. Byte 1 is the protocol shifted left
    // by one, so PIO data-in, 4, becomes 0x08.
    EXPECT_EQ(sat::Cdb12(tf, sat::Protocol::PioDataIn, sat::kFromDevice | sat::kLengthInTransport),
              (Bytes{0xA1, 0x08, 0x0B, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0}));
    // The 16-byte block has room for 48-bit commands: the low halves stand at even bytes 4 to 12
    // and the high halves before them stay 0. Device and command follow at 13 and 14.
    EXPECT_EQ(sat::Cdb16(tf, sat::Protocol::PioDataIn, sat::kFromDevice | sat::kLengthInBlocks | sat::kLengthInCount),
              (Bytes{0x85, 0x08, 0x0E, 0, 0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0, 0x55, 0xA0, 0x77, 0}));
    EXPECT_EQ(sat::Cdb16(tf, sat::Protocol::NonData, sat::kCkCond),
              (Bytes{0x85, 0x06, 0x20, 0, 0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0, 0x55, 0xA0, 0x77, 0}));
}

}  // namespace
}  // namespace kv::platform
