// ATA task files through the platform's own ATA interfaces: what reaches the
// platform, and each interface's own success test.
#include <gtest/gtest.h>

#include <functional>

#include "TransportFakeDevice.h"
#include "disk/transport/AtaTransport.h"

namespace kv::ata {
namespace {

using platform::AtaPath;
using test::TransportFakeDevice;

using Registers = std::array<uint8_t, 8>;

// Lays a task file out in the order of the device's register array, so one comparison covers all
// eight fields. Command has index 6, the place where a reply carries the status.
Registers Of(const TaskFile& tf) {
    return {tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, tf.Reserved};
}

struct RequestCase {
    Transport t;
    AtaPath path;
};

const RequestCase kDirect[] = {
    {Transport::AtaPassThrough, AtaPath::AtaPassThrough},
    {Transport::IdePassThrough, AtaPath::IdePassThrough},
    {Transport::SmartDriver, AtaPath::SmartDriver},
    {Transport::Miniport, AtaPath::Miniport},
};

// Runs six commands on each of the four direct transports, each time on a new fake, and compares
// the recorded request with the expected one. The return codes are not looked at: the fake's
// default answer serves only to let the call end.
TEST(TransportDirect, RequestsReachTheirPlatformPath) {
    struct Command {
        const char* name;
        std::function<uint32_t(platform::IDevice&, Transport, uint8_t*)> run;
        // Takes the transport because the IDENTIFY and SMART read task files are built for a given
        // one. The commands whose registers do not depend on it ignore the argument.
        std::function<TaskFile(Transport)> taskFile;
        bool dataIn;
        // Expected on the miniport path only; on the other three paths the control code must stay
        // 0.
        uint32_t miniportCode;
    };
    const Command commands[] = {
        {"IDENTIFY", [](auto& d, Transport t, uint8_t* b) { return Identify(d, t, b); }, IdentifyTaskFile, true,
         0x1B0501},
        {"SMART READ DATA", [](auto& d, Transport t, uint8_t* b) { return SmartReadData(d, t, b); },
         SmartReadDataTaskFile, true, 0x1B0502},
        {"SMART READ THRESHOLDS", [](auto& d, Transport t, uint8_t* b) { return SmartReadThresholds(d, t, b); },
         SmartReadThresholdsTaskFile, true, 0x1B0503},
        {"SMART ENABLE", [](auto& d, Transport t, uint8_t*) { return SmartEnable(d, t); },
         [](Transport) { return SmartEnableTaskFile(); }, false, 0x1B0504},
        {"SMART DISABLE", [](auto& d, Transport t, uint8_t*) { return SmartDisable(d, t); },
         [](Transport) { return SmartDisableTaskFile(); }, false, 0x1B0505},
        {"self-test",
         [](auto& d, Transport t, uint8_t*) {
             // Send takes the task file by reference and may write returned registers into it, so
             // it needs a local variable and not a temporary.
             TaskFile tf = SmartExecuteOfflineTaskFile(2);
             return Send(d, t, tf, false, nullptr);
         },
         [](Transport) { return SmartExecuteOfflineTaskFile(2); }, false, 0x1B0509},
    };
    for (const auto& [t, path] : kDirect) {
        for (const auto& c : commands) {
            SCOPED_TRACE(testing::Message() << c.name << " on transport " << int(t));
            TransportFakeDevice dev;
            uint8_t buffer[512];
            c.run(dev, t, buffer);
            // Stops the test here if no request or more than one was made, since the checks below
            // index the first call.
            ASSERT_EQ(dev.ataCalls.size(), 1u);
            EXPECT_TRUE(dev.scsiCalls.empty());
            const auto& call = dev.ataCalls[0];
            EXPECT_EQ(call.path, path);
            EXPECT_EQ(call.registers, Of(c.taskFile(t)));
            EXPECT_EQ(call.dataIn, c.dataIn);
            // Commands without a data phase must reach the platform with no buffer at all and a
            // length of 0.
            EXPECT_EQ(call.hasData, c.dataIn);
            EXPECT_EQ(call.dataLength, c.dataIn ? 512u : 0u);
            EXPECT_EQ(call.miniportControlCode, t == Transport::Miniport ? c.miniportCode : 0u);
        }
    }
}

// One scripted platform answer.
struct Answer {
    uint32_t error = 0;
    // Used only for requests that read data; the scripted reply reports 0 bytes for the others.
    uint32_t transferred = 512;
    // While this is false the status below is still put in the reply, but it is not to be taken as
    // returned by the drive.
    bool registersValid = false;
    // 0x50 has the error bit (bit 0) clear, while 0x51 and 0x41 in the table have it set.
    uint8_t status = 0x50;
    uint32_t miniportReturnCode = 0;
    // -1 leaves the sector as filled. The byte counts only for the SMART driver's identity: at 54
    // and 74 it makes IDENTIFY fail, at 75 it does not.
    int controlByteAt = -1;  // identity byte set to 0x1F (a control character)
};

struct SuccessCase {
    const char* name;
    Transport t;
    enum Kind { ReadData, IdentifyCmd, Vendor } kind;
    Answer answer;
    uint32_t expected;
};

// clang-format off
const SuccessCase kSuccessCases[] = {
    {"ATA pass-through full sector", Transport::AtaPassThrough, SuccessCase::ReadData, {}, 0},
    {"ATA pass-through 511 bytes", Transport::AtaPassThrough, SuccessCase::ReadData, {.transferred = 511}, 1},
    {"ATA pass-through not on this platform", Transport::AtaPassThrough, SuccessCase::ReadData,
     {.error = platform::kErrorNotSupported, .transferred = 0}, platform::kErrorNotSupported},
    {"ATA pass-through vendor, status error", Transport::AtaPassThrough, SuccessCase::Vendor,
     {.transferred = 0, .registersValid = true, .status = 0x51}, 1},
    {"ATA pass-through vendor, status clean", Transport::AtaPassThrough, SuccessCase::Vendor,
     {.transferred = 0, .registersValid = true, .status = 0x50}, 0},
    {"IDE pass-through vendor, status error", Transport::IdePassThrough, SuccessCase::Vendor,
     {.transferred = 0, .registersValid = true, .status = 0x41}, 1},
    {"IDE pass-through vendor, status clean", Transport::IdePassThrough, SuccessCase::Vendor,
     {.transferred = 0, .registersValid = true, .status = 0x40}, 0},
    {"IDE pass-through call failure", Transport::IdePassThrough, SuccessCase::ReadData, {.error = 31}, 31},
    {"SMART driver identity fine", Transport::SmartDriver, SuccessCase::IdentifyCmd, {}, 0},
    {"SMART driver identity, control byte at 54", Transport::SmartDriver, SuccessCase::IdentifyCmd,
     {.controlByteAt = 54}, 1},
    {"SMART driver identity, control byte at 74", Transport::SmartDriver, SuccessCase::IdentifyCmd,
     {.controlByteAt = 74}, 1},
    {"SMART driver identity, control byte at 75", Transport::SmartDriver, SuccessCase::IdentifyCmd,
     {.controlByteAt = 75}, 0},
    {"SMART driver SMART data, control byte at 54", Transport::SmartDriver, SuccessCase::ReadData,
     {.controlByteAt = 54}, 0},
    {"SMART driver ignores the returned status", Transport::SmartDriver, SuccessCase::ReadData,
     {.registersValid = true, .status = 0x51}, 0},
    {"miniport clean", Transport::Miniport, SuccessCase::ReadData, {}, 0},
    {"miniport return code", Transport::Miniport, SuccessCase::ReadData, {.miniportReturnCode = 1}, 1},
    {"miniport identity, return code", Transport::Miniport, SuccessCase::IdentifyCmd, {.miniportReturnCode = 3}, 1},
};
// clang-format on

TEST(TransportDirect, SuccessTestsAndCopyOnlyOnSuccess) {
    for (const auto& c : kSuccessCases) {
        SCOPED_TRACE(c.name);
        TransportFakeDevice dev;
        dev.onAta = [&](platform::AtaRequest& r) {
            // Data is written only when the scripted call succeeds, and only if the request has a
            // buffer, which the vendor command lacks.
            if (c.answer.error == 0 && r.data) {
                test::FillSector(r.data, r.dataLength);
                if (c.answer.controlByteAt >= 0) r.data[c.answer.controlByteAt] = 0x1F;
            }
            platform::AtaReply reply;
            reply.error = c.answer.error;
            reply.dataTransferred = r.dataIn ? c.answer.transferred : 0;
            reply.registersValid = c.answer.registersValid;
            reply.registers[6] = c.answer.status;
            reply.miniportReturnCode = c.answer.miniportReturnCode;
            return reply;
        };
        // A pattern that differs from the filled sector, so a failed command that still copied
        // data to the caller would show.
        std::vector<uint8_t> caller(512, 0x5A);
        uint32_t rc = 0;
        if (c.kind == SuccessCase::ReadData) {
            rc = SmartReadData(dev, c.t, caller.data());
        } else if (c.kind == SuccessCase::IdentifyCmd) {
            rc = Identify(dev, c.t, caller.data());
        } else {
            // No data phase here, so the result rests on the call's error and the returned status:
            // with valid registers 0x51 gives 1 and 0x50 gives 0.
            TaskFile tf = VendorPowerTaskFile();
            rc = Send(dev, c.t, tf, false, nullptr);
        }
        EXPECT_EQ(rc, c.expected);
        ASSERT_EQ(dev.ataCalls.size(), 1u);
        // The vendor command was given no caller buffer, so there is nothing to compare.
        if (c.kind == SuccessCase::Vendor) continue;
        std::vector<uint8_t> expected = c.expected == 0 ? test::FilledSector() : std::vector<uint8_t>(512, 0x5A);
        // A control byte outside the checked range is copied like any other. For the row with
        // offset 75 the caller must find 0x1F there and the fill pattern elsewhere.
        if (c.expected == 0 && c.answer.controlByteAt >= 0) expected[c.answer.controlByteAt] = 0x1F;
        EXPECT_EQ(caller, expected);
    }
}

TEST(TransportDirect, ReturnedRegistersReachTheCallersTaskFile) {
    TransportFakeDevice dev;
    dev.onAta = [](platform::AtaRequest&) {
        platform::AtaReply reply;
        // The values differ from one another, so a register copied to the wrong field is noticed.
        // The status 0x50 has no error bit, which lets Send return 0.
        const uint8_t regs[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xE0, 0x50, 0};
        std::memcpy(reply.registers, regs, 8);
        reply.registersValid = true;
        return reply;
    };
    for (Transport t : {Transport::IdePassThrough, Transport::AtaPassThrough}) {
        // Built anew for each transport, because Send overwrites it with the returned registers. A
        // reused one would already hold the expected values on the second pass.
        TaskFile tf = VendorPowerTaskFile();
        EXPECT_EQ(Send(dev, t, tf, false, nullptr), 0u);
        EXPECT_EQ(Of(tf), (Registers{0x01, 0x02, 0x03, 0x04, 0x05, 0xE0, 0x50, 0}));
    }
    // Without returned registers the caller's task file stays as sent.
    dev.onAta = [](platform::AtaRequest&) { return platform::AtaReply{}; };
    TaskFile tf = VendorPowerTaskFile();
    EXPECT_EQ(Send(dev, Transport::IdePassThrough, tf, false, nullptr), 0u);
    EXPECT_EQ(Of(tf), Of(VendorPowerTaskFile()));
}

// None of these five commands can be sent through the miniport. Send must return 1 before it
// touches the device, so even the bus rescan that precedes other miniport commands must not
// happen.
TEST(TransportDirect, MiniportRefusesFeatureCommandsWithoutCallingThePlatform) {
    for (const TaskFile& command : {SetFeatureTaskFile(0x4280), SetFeatureTaskFile(0x00F0), StandbyTaskFile(),
                                    RecalibrateTaskFile(), VendorPowerTaskFile()}) {
        TransportFakeDevice dev;
        // The loop variable is const, and Send needs a task file it can modify.
        TaskFile tf = command;
        EXPECT_EQ(Send(dev, Transport::Miniport, tf, false, nullptr), 1u) << std::hex << int(command.Command);
        EXPECT_TRUE(dev.events.empty()) << "no rescan, no request";
    }
}

}  // namespace
}  // namespace kv::ata
