// ATA commands wrapped in SCSI command blocks: the blocks byte for byte, what
// reaches the device, and when a reply counts as success.
#include <gtest/gtest.h>

#include "disk/transport/AtaTransport.h"
#include "platform/Device.h"
#include "TransportFakeDevice.h"

namespace kv::ata {
namespace {

using platform::DataDirection;
using test::TransportFakeDevice;

// Every register different, so a misplaced byte shows.
TaskFile Distinct() {
    TaskFile tf;
    tf.Features = 0x11;
    tf.SectorCount = 0x22;
    tf.LbaLow = 0x33;
    tf.LbaMid = 0x44;
    tf.LbaHigh = 0x55;
    tf.Device = 0xA0;
    tf.Command = 0x77;
    return tf;
}

// One expected SCSI request. The table has two rows for each wrapped transport, one with data and
// one without, because several blocks encode the direction or the length.
struct CdbCase {
    Transport t;
    bool dataIn;
    std::vector<uint8_t> cdb;
    uint8_t senseLength;
    uint32_t timeout;
};

// The registers come from Distinct(), so 0x11 to 0x77 can be followed through each block. For
// Sat12, byte 1 holds the protocol shifted left by one: 4 (PIO data-in) gives 0x08 and 3 (no data)
// gives 0x06. JMicron puts the transfer length high byte first in bytes 3 and 4, Prolific in bytes
// 8 and 9, so 512 appears as 0x02, 0x00. The two E-bridges use the same block in both directions.
const CdbCase kCdbCases[] = {
    {Transport::Sat12, true, {0xA1, 0x08, 0x0B, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0}, 32, 10},
    {Transport::Sat12, false, {0xA1, 0x06, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0}, 32, 10},
    {Transport::JMicron, true, {0xDF, 0x10, 0, 0x02, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77}, 24, 3},
    {Transport::JMicron, false, {0xDF, 0x00, 0, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77}, 24, 3},
    {Transport::Cypress,
     true,
     {0x24, 0x24, 0x00, 0xBE, 0x01, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0, 0},
     24,
     3},
    {Transport::Cypress,
     false,
     {0x24, 0x24, 0x00, 0xBE, 0x00, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0, 0},
     24,
     3},
    {Transport::Sunplus, true, {0xF8, 0, 0x22, 0x10, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77}, 24, 3},
    {Transport::Sunplus, false, {0xF8, 0, 0x22, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77}, 24, 3},
    {Transport::Prolific,
     true,
     {0xD8, 0x15, 0, 0x11, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77},
     24,
     3},
    {Transport::Prolific,
     false,
     {0xD8, 0x05, 0, 0x11, 0x06, 0x7B, 0x00, 0x00, 0x00, 0x00, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77},
     24,
     3},
    {Transport::BridgeE3, true, {0xE3, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0, 0}, 24, 3},
    {Transport::BridgeE3, false, {0xE3, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0, 0, 0}, 24, 3},
    {Transport::BridgeE0, true, {0xE0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0x4C}, 24, 3},
    {Transport::BridgeE0, false, {0xE0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0xA0, 0x77, 0x4C}, 24, 3},
};

TEST(TransportWrapped, CommandBlocksByteForByte) {
    for (const auto& c : kCdbCases) {
        SCOPED_TRACE(testing::Message() << "transport " << int(c.t) << (c.dataIn ? " data-in" : " no data"));
        const WrappedCommand w = BuildWrappedCommand(c.t, Distinct(), c.dataIn, c.dataIn ? 512 : 0);
        // Comparing vectors also checks the block length, which varies from 10 bytes for BridgeE0
        // to 16 for Cypress and Prolific.
        EXPECT_EQ(w.cdb, c.cdb);
        EXPECT_EQ(w.senseLength, c.senseLength);
        EXPECT_EQ(w.timeoutSeconds, c.timeout);
    }
}

// Uses the same table as the builder test, but looks at what arrives at the device, so a block
// that is built correctly and then altered or sent with the wrong direction still fails.
TEST(TransportWrapped, SendCarriesTheBlockThroughScsi) {
    for (const auto& c : kCdbCases) {
        SCOPED_TRACE(testing::Message() << "transport " << int(c.t) << (c.dataIn ? " data-in" : " no data"));
        TransportFakeDevice dev;
        TaskFile tf = Distinct();
        uint8_t buffer[512] = {};
        Send(dev, c.t, tf, c.dataIn, c.dataIn ? buffer : nullptr);
        // Exactly one SCSI request and no ATA request may be made. The assertion also guards the
        // access to the first element below.
        ASSERT_EQ(dev.scsiCalls.size(), 1u);
        ASSERT_TRUE(dev.ataCalls.empty());
        const auto& call = dev.scsiCalls[0];
        EXPECT_EQ(call.cdb, c.cdb);
        EXPECT_EQ(call.senseLength, c.senseLength);
        EXPECT_EQ(call.timeoutSeconds, c.timeout);
        EXPECT_EQ(call.direction, c.dataIn ? DataDirection::In : DataDirection::None);
        // Send receives no length argument, so the 512 bytes of a data-in command are its own
        // choice. Without data the length must be 0 and no buffer may be attached.
        EXPECT_EQ(call.dataLength, c.dataIn ? 512u : 0u);
        EXPECT_EQ(call.hasData, c.dataIn);
    }
}

// An empty command block is how the builder says that a transport is not wrapped, and it must
// agree with IsScsiWrapped. Data-in and a length are passed to show that they do not change this.
TEST(TransportWrapped, DirectTransportsHaveNoCommandBlock) {
    for (Transport t :
         {Transport::IdePassThrough, Transport::SmartDriver, Transport::AtaPassThrough, Transport::Miniport}) {
        EXPECT_FALSE(IsScsiWrapped(t));
        EXPECT_TRUE(BuildWrappedCommand(t, Distinct(), true, 512).cdb.empty());
    }
}

// One scripted reply of the device.
struct Reply {
    uint32_t error = 0;
    uint32_t transferred = 0;
    uint8_t status = 0;
    // First byte of the sense buffer. Zero stands for no sense; the failing rows use 0x70 and
    // 0x72, the fixed and descriptor formats.
    uint8_t sense0 = 0;
    // Stays true in the short-transfer rows, so the fake fills the whole request buffer even when
    // it reports only 511 bytes. That makes an unwanted copy to the caller visible.
    bool writesData = true;
};

struct SuccessCase {
    const char* name;
    Transport t;
    bool dataIn;  // SMART READ DATA, else SMART ENABLE
    Reply reply;
    // 0 is success and 1 is a command that reached the device but failed its success test. Other
    // values are platform errors, which must come back unchanged, such as 22.
    uint32_t expected;
};

// Sat12 judges by sense: a full 512 bytes with sense 0x70 still gives 1. JMicron data reads judge
// by the byte count instead, so 512 bytes with the same sense give 0 and 511 bytes give 1. Without
// data there is no count to check, and sense decides for JMicron and Sunplus too. A SCSI status of
// 2 fails both Sat12 and JMicron reads even when all bytes arrived.
const SuccessCase kSuccessCases[] = {
    {"SAT clean reply", Transport::Sat12, true, {0, 512, 0, 0}, 0},
    {"SAT reply with descriptor sense", Transport::Sat12, true, {0, 512, 0, 0x72}, 1},
    {"SAT reply with fixed sense", Transport::Sat12, true, {0, 512, 0, 0x70}, 1},
    {"SAT no data, clean", Transport::Sat12, false, {0, 0, 0, 0}, 0},
    {"SAT no data, sense", Transport::Sat12, false, {0, 0, 0, 0x72}, 1},
    {"SAT platform failure", Transport::Sat12, true, {22, 0, 0, 0, false}, 22},
    {"SAT check condition without sense", Transport::Sat12, true, {0, 512, 2, 0}, 1},
    {"JMicron full sector", Transport::JMicron, true, {0, 512, 0, 0}, 0},
    {"JMicron 511 bytes", Transport::JMicron, true, {0, 511, 0, 0}, 1},
    {"JMicron nothing returned", Transport::JMicron, true, {0, 0, 0, 0, false}, 1},
    {"JMicron full sector, sense ignored", Transport::JMicron, true, {0, 512, 0, 0x70}, 0},
    {"JMicron check condition status", Transport::JMicron, true, {0, 512, 2, 0}, 1},
    {"JMicron no data, clean", Transport::JMicron, false, {0, 0, 0, 0}, 0},
    {"JMicron no data, sense", Transport::JMicron, false, {0, 0, 0, 0x70}, 1},
    {"Cypress time-out", Transport::Cypress, true, {platform::kErrorTimeout, 0, 0, 0, false}, platform::kErrorTimeout},
    {"Cypress full sector", Transport::Cypress, true, {0, 512, 0, 0}, 0},
    {"Cypress short", Transport::Cypress, true, {0, 500, 0, 0}, 1},
    {"Sunplus full sector", Transport::Sunplus, true, {0, 512, 0, 0}, 0},
    {"Sunplus short", Transport::Sunplus, true, {0, 256, 0, 0}, 1},
    {"Sunplus no data, sense", Transport::Sunplus, false, {0, 0, 0, 0x70}, 1},
    {"Prolific full sector", Transport::Prolific, true, {0, 512, 0, 0}, 0},
    {"Prolific short", Transport::Prolific, true, {0, 1, 0, 0}, 1},
    {"E3 full sector", Transport::BridgeE3, true, {0, 512, 0, 0}, 0},
    {"E3 short", Transport::BridgeE3, true, {0, 511, 0, 0}, 1},
    {"E0 full sector", Transport::BridgeE0, true, {0, 512, 0, 0}, 0},
    {"E0 no data, clean", Transport::BridgeE0, false, {0, 0, 0, 0}, 0},
    {"E0 platform failure", Transport::BridgeE0, false, {5, 0, 0, 0, false}, 5},
};

TEST(TransportWrapped, SuccessTestsAndCopyOnlyOnSuccess) {
    for (const auto& c : kSuccessCases) {
        SCOPED_TRACE(c.name);
        TransportFakeDevice dev;
        dev.onScsi = [&](const platform::ScsiRequest& r) {
            // SMART ENABLE carries no data, so the pointer has to be checked before filling. The
            // amount written follows the request, not the transferred count that is reported.
            if (c.reply.writesData && r.data) test::FillSector(r.data, r.dataLength);
            if (r.sense && r.senseLength) r.sense[0] = c.reply.sense0;
            platform::ScsiReply reply;
            reply.error = c.reply.error;
            reply.dataTransferred = c.reply.transferred;
            reply.scsiStatus = c.reply.status;
            return reply;
        };
        // The 0x5A fill marks the caller's buffer, so a failed read that writes into it can be
        // detected.
        std::vector<uint8_t> caller(512, 0x5A);
        const uint32_t rc = c.dataIn ? SmartReadData(dev, c.t, caller.data()) : SmartEnable(dev, c.t);
        EXPECT_EQ(rc, c.expected);
        // Holds for the failing rows as well: a failed command is not repeated.
        ASSERT_EQ(dev.scsiCalls.size(), 1u);
        if (c.dataIn) {
            if (c.expected == 0)
                EXPECT_EQ(caller, test::FilledSector());
            else
                EXPECT_EQ(caller, std::vector<uint8_t>(512, 0x5A)) << "failed read must leave the buffer alone";
        }
    }
}

}  // namespace
}  // namespace kv::ata
