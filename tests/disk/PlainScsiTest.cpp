// Plain SCSI commands: their blocks, the four outcomes and the packed sense result.
#include <gtest/gtest.h>

#include <cstring>

#include "TransportFakeDevice.h"
#include "disk/transport/PlainScsi.h"

namespace kv::scsi {
namespace {

using platform::DataDirection;
using test::TransportFakeDevice;

TEST(PlainScsi, CommandsReachTheDeviceAsSpecifiedBlocks) {
    // Byte 4 of INQUIRY repeats the buffer size: 96 is 0x60 and 38 is 0x26. In START STOP UNIT the
    // 0x01 in byte 1 asks the device to answer before the motor has finished, and bit 0 of byte 4
    // separates start from stop.
    struct Case {
        const char* name;
        std::function<void(platform::IDevice&)> run;
        std::vector<uint8_t> cdb;
        DataDirection direction;
        uint32_t dataLength;
        uint32_t timeout;
    };
    // clang-format off
    const Case cases[] = {
        {"INQUIRY 96", [](auto& d) { uint8_t b[96]; Inquiry(d, b, 96); }, {0x12, 0, 0, 0, 0x60, 0},
         DataDirection::In, 96, 3},
        {"INQUIRY 38", [](auto& d) { uint8_t b[38]; Inquiry(d, b, 38); }, {0x12, 0, 0, 0, 0x26, 0},
         DataDirection::In, 38, 3},
        {"READ CAPACITY (10)", [](auto& d) { uint32_t a, b; ReadCapacity10(d, a, b); },
         {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 8, 3},
        {"START STOP UNIT stop", [](auto& d) { StartStopUnit(d, false); }, {0x1B, 0x01, 0, 0, 0x00, 0},
         DataDirection::None, 0, 10},
        {"START STOP UNIT start", [](auto& d) { StartStopUnit(d, true); }, {0x1B, 0x01, 0, 0, 0x01, 0},
         DataDirection::None, 0, 10},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFakeDevice dev;
        c.run(dev);
        // Exactly one call, so a hidden retry or an extra probing command would fail here.
        ASSERT_EQ(dev.scsiCalls.size(), 1u);
        const auto& call = dev.scsiCalls[0];
        EXPECT_EQ(call.cdb, c.cdb);
        EXPECT_EQ(call.direction, c.direction);
        EXPECT_EQ(call.dataLength, c.dataLength);
        EXPECT_EQ(call.timeoutSeconds, c.timeout);
        EXPECT_EQ(call.senseLength, kPlainSenseLength);
        EXPECT_EQ(kPlainSenseLength, 24);
    }
}

// A reply: platform error, SCSI status and the sense bytes the target returns.
struct OutcomeCase {
    const char* name;
    uint32_t error;
    uint8_t status;
    // Empty means that the fake leaves the caller's sense buffer untouched.
    std::vector<uint8_t> sense;
    Outcome outcome;
    // Key, ASC and ASCQ in one number, as key << 16 | ASC << 8 | ASCQ: 0x02, 0x04, 0x02 become
    // 0x20402. 0 means success, and 0xFFFFFFFF a failure without usable sense.
    uint32_t packed;
};

// Fixed format: the key is in byte 2, ASC and ASCQ in bytes 12 and 13. Byte 7 counts the bytes
// after itself, 10 in a block of 18.
std::vector<uint8_t> Fixed(uint8_t code, uint8_t key, uint8_t asc, uint8_t ascq) {
    std::vector<uint8_t> s(18, 0);
    s[0] = code;
    s[2] = key;
    s[7] = 10;
    s[12] = asc;
    s[13] = ascq;
    return s;
}

// Descriptor format moves the key, ASC and ASCQ up to bytes 1 to 3, so the response code in byte 0
// must be read before the others can be found.
std::vector<uint8_t> Descriptor(uint8_t code, uint8_t key, uint8_t asc, uint8_t ascq) {
    return {code, key, asc, ascq, 0, 0, 0, 0};
}

TEST(PlainScsi, OutcomesAndPackedResults) {
    // The key is the low half of its byte, so 0xE5 counts as 5 and packs to 0x52400. All-zero
    // sense would pack to 0, the value for success, and therefore has to give 0xFFFFFFFF. In the
    // rows without a status, the sense itself has to reveal the check condition.
    const OutcomeCase cases[] = {
        {"good", 0, 0, {}, Outcome::Success, 0},
        {"not ready, becoming ready (fixed)", 0, 2, Fixed(0x70, 0x02, 0x04, 0x02), Outcome::CheckCondition, 0x20402},
        {"fixed with VALID bit", 0, 2, Fixed(0xF0, 0x03, 0x11, 0x00), Outcome::CheckCondition, 0x31100},
        {"deferred fixed", 0, 2, Fixed(0x71, 0x04, 0x44, 0x00), Outcome::CheckCondition, 0x44400},
        {"key flags masked off", 0, 2, Fixed(0x70, 0xE5, 0x24, 0x00), Outcome::CheckCondition, 0x52400},
        {"descriptor format", 0, 2, Descriptor(0x72, 0x02, 0x04, 0x02), Outcome::CheckCondition, 0x20402},
        {"deferred descriptor", 0, 2, Descriptor(0x73, 0x05, 0x20, 0x00), Outcome::CheckCondition, 0x52000},
        // Platforms that give the sense but no status byte.
        {"fixed sense, no status", 0, 0, Fixed(0x70, 0x02, 0x3A, 0x00), Outcome::CheckCondition, 0x23A00},
        {"descriptor sense, no status", 0, 0, Descriptor(0x72, 0x02, 0x04, 0x02), Outcome::CheckCondition, 0x20402},
        {"all-zero fixed sense", 0, 2, Fixed(0x70, 0, 0, 0), Outcome::CheckCondition, 0xFFFFFFFF},
        {"check condition without sense", 0, 2, {}, Outcome::CheckCondition, 0xFFFFFFFF},
        {"busy", 0, 0x08, {}, Outcome::Failed, 0xFFFFFFFF},
        {"time-out", platform::kErrorTimeout, 0, {}, Outcome::TimedOut, 0xFFFFFFFF},
        {"platform failure", platform::kErrorIo, 0, {}, Outcome::Failed, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransportFakeDevice dev;
        dev.onScsi = [&](const platform::ScsiRequest& r) {
            // Copies no more than the caller's buffer holds. Empty sense is skipped, as its data
            // pointer may be null, which memcpy does not allow.
            if (!c.sense.empty()) std::memcpy(r.sense, c.sense.data(), std::min<size_t>(c.sense.size(), r.senseLength));
            platform::ScsiReply reply;
            reply.error = c.error;
            reply.scsiStatus = c.status;
            return reply;
        };
        const CommandResult r = Send(dev, StartStopUnitCdb(false), DataDirection::None, nullptr, 0, 10);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.platformError, c.error);
        EXPECT_EQ(PackResult(r), c.packed) << std::hex << PackResult(r);
        // START STOP UNIT gives the same packed value.
        EXPECT_EQ(StartStopUnit(dev, true), c.packed);
    }
}

TEST(PlainScsi, ReadCapacityAndInquiryOnlyOnSuccess) {
    TransportFakeDevice dev;
    bool fail = false;
    dev.onScsi = [&](const platform::ScsiRequest& r) {
        // SCSI numbers are stored high byte first: the first four bytes are the last block address
        // 0x00010203, and the next four are 0x1000, a block length of 4096.
        const uint8_t capacity[8] = {0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x10, 0x00};
        if (r.data) std::memcpy(r.data, capacity, std::min<uint32_t>(8, r.dataLength));
        // The data above is delivered even when the command fails, so the outputs can keep their
        // old values only if the caller checks the outcome before it decodes.
        if (fail) r.sense[0] = 0x70, r.sense[2] = 0x05, r.sense[12] = 0x24;
        return platform::ScsiReply{0, r.dataLength, uint8_t(fail ? 2 : 0)};
    };
    uint32_t lastLba = 7, blockLength = 7;
    ASSERT_TRUE(ReadCapacity10(dev, lastLba, blockLength));
    EXPECT_EQ(lastLba, 0x00010203u);
    EXPECT_EQ(blockLength, 4096u);
    uint8_t inquiry[96] = {};
    EXPECT_TRUE(Inquiry(dev, inquiry, 96));

    fail = true;
    // Both are set back to 7, a value the reply does not contain, so that a write on failure would
    // show.
    lastLba = blockLength = 7;
    EXPECT_FALSE(ReadCapacity10(dev, lastLba, blockLength));
    EXPECT_EQ(lastLba, 7u);
    EXPECT_EQ(blockLength, 7u);
    EXPECT_FALSE(Inquiry(dev, inquiry, 38));
}

}  // namespace
}  // namespace kv::scsi
