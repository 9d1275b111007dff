// The SCSI engine's own commands: MODE SENSE, READ DEFECT DATA, LOG SENSE
// through ExecuteCommand, INQUIRY as identity, START STOP UNIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "disk/DiskTypes.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

using test::Journal;
using Bytes = std::vector<uint8_t>;

// Describes a SAS disk with known temperature and defect lists, and a drive that times out on
// everything it is asked. The tests send codes through ExecuteCommand and compare three things:
// the command block in the journal, the returned length and the reply bytes. A code holds the
// operation in its low byte and the page or list format in its high byte. Refused requests are
// checked for what they must leave alone: the buffer, the length and, for short buffers, the
// journal.
const std::string kSet =
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 4096\ncontroller = PCI\\CC_010700\n"
    "temperature = 41\nplist = 100, 200\nglist = 5000-5002\n"
    "[late]\npath = sim:late\nbus = SCS\nkind = timeout\n";

class ScsiEngine : public ::testing::Test {
protected:
    ScsiEngine() : set_(kSet) {}
    // Returns the latest record, so it must be called right after the command under test and needs
    // a journal that is not empty.
    Bytes LastCdb(const char* path) { return Journal(path).back().bytes; }
    test::SimDiskSet set_;
};

TEST_F(ScsiEngine, SasDiskGetsNoAtaCommand) {
    ASSERT_EQ(set_.Disk("sim:sas")->DiskType(), dt::TrueScsi);
    // 0xA1 is the SAT command that would wrap an ATA one. Checking for it catches a probe that was
    // sent and rejected, which would be recorded as plain SCSI.
    for (const auto& r : Journal("sim:sas")) {
        EXPECT_EQ(r.carrier, "scsi");
        EXPECT_NE(r.bytes[0], 0xA1);
    }
    EXPECT_EQ(test::ScsiOpcodes("sim:sas"), Bytes({0x12, 0x25}));  // INQUIRY, READ CAPACITY
}

TEST_F(ScsiEngine, CommandBlocksAndLengths) {
    struct Case {
        const char* what;
        uint16_t cmd;
        uint32_t lenIn;
        Bytes cdb;
        uint32_t lenOut;
        uint8_t firstByte;  // of the reply: the page code, or the mode data length
    };
    // For 0x0D4D the page 0x0D is joined with 0x40, the bit for current values, giving 0x4D in
    // byte 2, and the length 512 goes into bytes 7 and 8 as 02 00. LOG SENSE uses the caller's
    // length, so 300 becomes 01 2C. MODE SENSE asks for 255 bytes and reports 512 whatever was
    // passed in, as the row with 600 shows.
    const Case cases[] = {
        {"LOG SENSE temperature page", 0x0D4D, 512, {0x4D, 0, 0x4D, 0, 0, 0, 0, 0x02, 0x00, 0}, 512, 0x0D},
        {"LOG SENSE supported pages", 0x004D, 64, {0x4D, 0, 0x40, 0, 0, 0, 0, 0x00, 0x40, 0}, 64, 0x00},
        {"LOG SENSE informational exceptions", 0x2F4D, 300, {0x4D, 0, 0x6F, 0, 0, 0, 0, 0x01, 0x2C, 0}, 300, 0x2F},
        {"MODE SENSE all pages", 0x3F15, 600, {0x1A, 0, 0x3F, 0, 0xFF, 0}, 512, 115},
        {"MODE SENSE caching page", 0x0815, 512, {0x1A, 0, 0x08, 0, 0xFF, 0}, 512, 31},
        {"READ DEFECT DATA grown list, block format",
         0x0837,
         65535,
         {0x37, 0, 0x08, 0, 0, 0, 0, 0xFF, 0xFF, 0},
         65535,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DiskRef d = set_.Disk("sim:sas");
        // With the 0xEE fill, an expected first byte of 0 proves that the reply was written and
        // not that the buffer was empty from the start.
        std::vector<uint8_t> buf(65535, 0xEE);
        uint32_t len = c.lenIn;
        EXPECT_EQ(d->ExecuteCommand(c.cmd, buf.data(), len), 0u);
        EXPECT_EQ(LastCdb("sim:sas"), c.cdb);
        EXPECT_EQ(len, c.lenOut);
        EXPECT_EQ(buf[0], c.firstByte);
    }
}

TEST_F(ScsiEngine, ReplyContents) {
    const DiskRef d = set_.Disk("sim:sas");
    std::vector<uint8_t> buf(65535);
    uint32_t len = 512;
    ASSERT_EQ(d->ExecuteCommand(0x0D4D, buf.data(), len), 0u);
    // Four bytes of page header and four of parameter header come first, then a reserved byte,
    // which puts the temperature at offset 9.
    EXPECT_EQ(buf[9], 41);  // first parameter: current temperature
    len = 65535;
    ASSERT_EQ(d->ExecuteCommand(0x1837, buf.data(), len), 0u);  // both lists, short block format
    // Two primary defects (100 and 200) and three grown ones (5000 to 5002) make five addresses of
    // four bytes, so the length is 20.
    EXPECT_EQ(buf[3], 5 * 4);                                   // list length: five LBAs
    EXPECT_EQ(Bytes(buf.begin() + 4, buf.begin() + 8), Bytes({0, 0, 0, 100}));
    // len is still 65535 from the defect list, which is more than the 512 bytes that MODE SENSE
    // needs.
    ASSERT_EQ(d->ExecuteCommand(0x0815, buf.data(), len), 0u);
    EXPECT_EQ(buf[3], 8);  // block descriptor length
    // The page follows the 4-byte header and the 8-byte block descriptor, so it starts at offset
    // 12. The mask removes the two top bits, which are not part of the page code.
    EXPECT_EQ(buf[12] & 0x3F, 0x08);
}

TEST_F(ScsiEngine, FailuresCarryPackedSenseAndLeaveBufferAndLength) {
    struct Case {
        const char* path;
        uint16_t cmd;
        // Sense data is packed as key, code and qualifier, one byte each: 05, 24 and 00 make
        // 0x052400. A drive that never answers has no sense data and gives 0xFFFFFFFF.
        uint32_t result;
    };
    const Case cases[] = {
        {"sim:sas", 0x0B4D, 0x052400},  // unsupported log page: ILLEGAL REQUEST, invalid field in CDB
        {"sim:sas", 0x2215, 0x052400},  // unsupported mode page
        {"sim:sas", 0x0737, 0x052400},  // unsupported defect format
        {"sim:late", 0x0D4D, 0xFFFFFFFF}, {"sim:late", 0x0037, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        std::vector<uint8_t> buf(65535, 0xEE);
        uint32_t len = 65535;
        EXPECT_EQ(set_.Disk(c.path)->ExecuteCommand(c.cmd, buf.data(), len), c.result);
        // The length keeps the caller's value on failure, so it must not be taken as a count of
        // bytes received.
        EXPECT_EQ(len, 65535u);
        EXPECT_EQ(buf[0], 0xEE);
    }
}

// A buffer shorter than the command's fixed reply is refused before anything is
// sent; bytes past its end stay as they were.
TEST_F(ScsiEngine, ShortBufferIsRefusedAndNeverOverrun) {
    struct Case {
        const char* what;
        uint16_t cmd;
        uint32_t len;
    };
    // MODE SENSE needs 512 bytes and READ DEFECT DATA 65535, so 511 and 65534 are each one byte
    // short of the limit.
    const Case cases[] = {
        {"MODE SENSE into 511 bytes", 0x3F15, 511},
        {"MODE SENSE into 0 bytes", 0x0815, 0},
        {"READ DEFECT DATA into 65534 bytes", 0x0837, 65534},
        {"READ DEFECT DATA into 512 bytes", 0x1837, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Journal("sim:sas").size();
        // The real buffer is 4096 bytes longer than the length passed in, so a write past the
        // stated end lands in memory the test can inspect.
        std::vector<uint8_t> buf(c.len + 4096, 0xEE);
        uint32_t len = c.len;
        EXPECT_EQ(set_.Disk("sim:sas")->ExecuteCommand(c.cmd, buf.data(), len), platform::kErrorInvalid);
        EXPECT_EQ(len, c.len);
        // An unchanged journal shows that the size is checked before the command is sent.
        EXPECT_EQ(Journal("sim:sas").size(), before);
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xEE; }));
    }
}

TEST_F(ScsiEngine, UnknownCodeSendsNothing) {
    const size_t before = Journal("sim:sas").size();
    uint8_t buf[16] = {};
    uint32_t len = sizeof buf;
    // An unknown code counts as success with nothing done, while the known code 0x00FB below gives
    // 1 because this disk has no transport for it.
    EXPECT_EQ(set_.Disk("sim:sas")->ExecuteCommand(0x1234, buf, len), 0u);
    EXPECT_EQ(Journal("sim:sas").size(), before);
    // The vendor power command needs an ATA transport.
    EXPECT_EQ(set_.Disk("sim:sas")->ExecuteCommand(0x00FB, buf, len), 1u);
    EXPECT_EQ(Journal("sim:sas").size(), before);
}

TEST_F(ScsiEngine, IdentityIsTheInquiryReply) {
    std::array<uint8_t, 512> id;
    id.fill(0xEE);
    EXPECT_EQ(set_.Disk("sim:sas")->GetID(id.data()), 0u);
    EXPECT_EQ(id[2], 6);  // version
    // The vendor field runs from byte 8 to byte 15; the comparison takes the seven letters.
    EXPECT_EQ(std::string(id.begin() + 8, id.begin() + 15), "SEAGULL");
    // The array was filled with 0xEE, so a zero here shows that GetID clears what the INQUIRY
    // reply does not cover.
    EXPECT_EQ(id[96], 0);  // zeroed past the reply
    // GetID passes on the platform's timeout code, whereas SpinDown on the same drive gives
    // 0xFFFFFFFF, so the two results cannot be tested in the same way.
    EXPECT_EQ(set_.Disk("sim:late")->GetID(id.data()), platform::kErrorTimeout);
}

TEST_F(ScsiEngine, SpindleThroughStartStopUnit) {
    EXPECT_EQ(set_.Disk("sim:sas")->SpinDown(), 0u);
    EXPECT_EQ(LastCdb("sim:sas"), Bytes({0x1B, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(set_.Disk("sim:sas")->SpinUp(), 0u);
    EXPECT_EQ(LastCdb("sim:sas"), Bytes({0x1B, 0x01, 0, 0, 1, 0}));
    EXPECT_EQ(set_.Disk("sim:late")->SpinDown(), 0xFFFFFFFFu);
}

TEST(ScsiEngineSat, SpindleAndFeaturesOfAnAtaDriveBehindSat) {
    test::SimDiskSet set("[s]\npath = sim:s\nbus = SCS\nkind = sat\nata_data = " + test::Blob("ST320410A--3.39") +
                         "\n");
    const DiskRef d = set.Disk("sim:s");
    ASSERT_EQ(d->DiskType(), dt::ScsiSat);
    // START STOP UNIT even though ATA commands reach the drive.
    EXPECT_EQ(d->SpinDown(), 0u);
    EXPECT_EQ(Journal("sim:s").back().bytes, Bytes({0x1B, 0x01, 0, 0, 0, 0}));
    // Feature 0x05 switches power management on and 0x80 is its level. It travels through SAT,
    // unlike the spindle command just before it.
    EXPECT_EQ(d->SetFeature(0x0580), 0u);
    EXPECT_EQ(Journal("sim:s").back().carrier, "sat12");
    std::array<uint8_t, 512> id{};
    EXPECT_EQ(d->GetID(id.data()), 0u);
    // The low byte of identify word 91, at offset 182, holds the level now in force.
    EXPECT_EQ(id[2 * 91], 0x80);  // APM level now set
}

}  // namespace
}  // namespace kv
