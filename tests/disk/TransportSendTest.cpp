// What every transport does around the request: the identity sentinel and the
// bus rescans.
#include <gtest/gtest.h>

#include "TransportFakeDevice.h"
#include "disk/transport/AtaTransport.h"

namespace kv::ata {
namespace {

using test::TransportFakeDevice;

// The loops below cover only what is listed here, so a new transport has to be added by hand. Four
// of these go through the device's ata call, the other seven are wrapped in SCSI commands.
const Transport kAll[] = {Transport::IdePassThrough, Transport::SmartDriver, Transport::AtaPassThrough,
                          Transport::Miniport,       Transport::Sat12,       Transport::Cypress,
                          Transport::JMicron,        Transport::Sunplus,     Transport::Prolific,
                          Transport::BridgeE3,       Transport::BridgeE0};

// A device whose calls all go through cleanly; answersData says whether it
// writes anything into the data phase.
void AnswerCleanly(TransportFakeDevice& dev, bool answersData) {
    // The flag is captured by value, because the handler runs after this function has returned.
    dev.onScsi = [answersData](const platform::ScsiRequest& r) {
        if (answersData && r.data) test::FillSector(r.data, r.dataLength);
        platform::ScsiReply reply;
        // The full length is reported even when nothing was written. The transfer count therefore
        // looks right in both cases, and only the sentinel can tell that the drive sent no
        // identity.
        reply.dataTransferred = r.dataLength;
        return reply;
    };
    dev.onAta = [answersData](platform::AtaRequest& r) {
        if (answersData && r.data) test::FillSector(r.data, r.dataLength);
        platform::AtaReply reply;
        reply.dataTransferred = r.dataLength;
        return reply;
    };
}

// Gives the buffer as it was before the fake answered, taken from the first call of whichever kind
// arrived. With no call at all, at(0) throws and the test fails.
const std::vector<uint8_t>& DataSeenByDevice(const TransportFakeDevice& dev) {
    return dev.scsiCalls.empty() ? dev.ataCalls.at(0).dataAsFound : dev.scsiCalls.at(0).dataAsFound;
}

TEST(TransportSend, IdentitySentinelOnEveryTransport) {
    for (Transport t : kAll) {
        SCOPED_TRACE(int(t));
        {
            // The drive sends nothing: the call went through, but IDENTIFY failed.
            TransportFakeDevice dev;
            AnswerCleanly(dev, false);
            std::vector<uint8_t> caller(512, 0x5A);
            EXPECT_EQ(Identify(dev, t, caller.data()), 1u);
            std::vector<uint8_t> seeded(512, 0);
            // The place of the sentinel depends on the transport; all other bytes must be zero
            // when the device gets the buffer.
            seeded[IdentitySentinelOffset(t)] = kIdentitySentinel;
            EXPECT_EQ(DataSeenByDevice(dev), seeded);
            // The sentinel is still in place after the call, so Identify reports 1 and must leave
            // the caller's buffer as it was.
            EXPECT_EQ(caller, std::vector<uint8_t>(512, 0x5A));
        }
        {
            TransportFakeDevice dev;
            AnswerCleanly(dev, true);
            std::vector<uint8_t> caller(512, 0x5A);
            EXPECT_EQ(Identify(dev, t, caller.data()), 0u);
            // Fill bytes run from 0x20 to 0x7E and overwrite the sentinel, so the sector is
            // accepted and copied whole.
            EXPECT_EQ(caller, test::FilledSector());
        }
    }
}

TEST(TransportSend, SentinelOnlyForIdentify) {
    // A SMART sector whose first byte is 0xCF is a valid sector, and the
    // buffer handed to the device starts zeroed.
    for (Transport t : kAll) {
        SCOPED_TRACE(int(t));
        TransportFakeDevice dev;
        dev.onScsi = [](const platform::ScsiRequest& r) {
            r.data[0] = 0xCF;
            return platform::ScsiReply{0, r.dataLength, 0};
        };
        dev.onAta = [](platform::AtaRequest& r) {
            r.data[0] = 0xCF;
            platform::AtaReply reply;
            reply.dataTransferred = r.dataLength;
            return reply;
        };
        uint8_t caller[512] = {};
        EXPECT_EQ(SmartReadData(dev, t, caller), 0u);
        // The caller's buffer is zeroed too, but what counts is the area the device saw: it must
        // hold no sentinel for a SMART read.
        EXPECT_EQ(DataSeenByDevice(dev), std::vector<uint8_t>(512, 0));
        EXPECT_EQ(caller[0], 0xCF);
    }
}

enum class Cmd { Identify, ReadData, ReadThresholds, Enable, Disable, SelfTest };

uint32_t RunCommand(platform::IDevice& dev, Transport t, Cmd c) {
    uint8_t buffer[512];
    switch (c) {
        case Cmd::Identify: return Identify(dev, t, buffer);
        case Cmd::ReadData: return SmartReadData(dev, t, buffer);
        case Cmd::ReadThresholds: return SmartReadThresholds(dev, t, buffer);
        case Cmd::Enable: return SmartEnable(dev, t);
        case Cmd::Disable: return SmartDisable(dev, t);
        case Cmd::SelfTest: {
            TaskFile tf = SmartExecuteOfflineTaskFile(1);
            return Send(dev, t, tf, false, nullptr);
        }
    }
    // Every enumerator returns above; this only gives the function a value after the switch.
    return 0;
}

// The expected rule, written out apart from the code under test. SMART enable, for example,
// rescans on Miniport but not on Sat12, while IDENTIFY rescans on both.
bool Rescans(Transport t, Cmd c) {
    switch (t) {
        case Transport::AtaPassThrough:
        case Transport::IdePassThrough: return false;
        case Transport::Miniport: return c != Cmd::ReadData && c != Cmd::ReadThresholds;
        default: return c == Cmd::Identify;  // SMART driver and every SCSI-wrapped transport
    }
}

TEST(TransportSend, BusRescanBeforeTheRightCommands) {
    for (Transport t : kAll) {
        for (Cmd c : {Cmd::Identify, Cmd::ReadData, Cmd::ReadThresholds, Cmd::Enable, Cmd::Disable, Cmd::SelfTest}) {
            SCOPED_TRACE(testing::Message() << "transport " << int(t) << " command " << int(c));
            TransportFakeDevice dev;
            AnswerCleanly(dev, true);
            RunCommand(dev, t, c);
            const std::string call = IsScsiWrapped(t) ? "scsi" : "ata";
            const std::vector<std::string> expected =
                Rescans(t, c) ? std::vector<std::string>{"rescan", call} : std::vector<std::string>{call};
            // Comparing the whole list checks the order as well as the count: a rescan after the
            // request, or a second request, fails too.
            EXPECT_EQ(dev.events, expected);
        }
    }
}

// The task file itself is a valid SMART read, so the refusal comes from the missing buffer alone.
// It must come before any rescan or request, which the empty event list shows.
TEST(TransportSend, ReadWithoutBufferIsRefused) {
    TransportFakeDevice dev;
    TaskFile tf = SmartReadDataTaskFile(Transport::Sat12);
    EXPECT_EQ(Send(dev, Transport::Sat12, tf, true, nullptr), 1u);
    EXPECT_TRUE(dev.events.empty());
}

}  // namespace
}  // namespace kv::ata
