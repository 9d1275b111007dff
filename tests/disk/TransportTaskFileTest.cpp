// The ATA commands as task files, the transport of each DiskType code and the
// miniport control codes.
#include <gtest/gtest.h>

#include <array>

#include "disk/DiskTypes.h"
#include "disk/transport/AtaTransport.h"

namespace kv::ata {
namespace {

using Bytes = std::array<uint8_t, 8>;

// Flattens the eight registers in the order that the expected rows are written in, so one
// comparison checks a whole command. Changing the order here means reordering each expected row as
// well.
Bytes Of(const TaskFile& tf) {
    return {tf.Features, tf.SectorCount, tf.LbaLow, tf.LbaMid, tf.LbaHigh, tf.Device, tf.Command, tf.Reserved};
}

struct FixedCommand {
    const char* name;
    TaskFile tf;
    Bytes expected;  // Features, Count, LBA Low/Mid/High, Device, Command, reserved
};

TEST(TransportTaskFile, CommandsWithoutTransportVariants) {
    // SetFeatureTaskFile splits its 16-bit argument: the high byte goes to Features and the low
    // byte to Sector Count, so 0x4280 gives 0x42 and 0x80 under command 0xEF. A zero high byte
    // selects command 0xE3 instead, as 0x00F0 shows with count 0xF0. The self-test number passes
    // unchanged into LBA Low.
    const FixedCommand cases[] = {
        {"SMART ENABLE", SmartEnableTaskFile(), {0xD8, 0, 0, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"SMART DISABLE", SmartDisableTaskFile(), {0xD9, 0, 0, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"short self-test", SmartExecuteOfflineTaskFile(1), {0xD4, 0, 1, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"extended self-test", SmartExecuteOfflineTaskFile(2), {0xD4, 0, 2, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"conveyance self-test", SmartExecuteOfflineTaskFile(3), {0xD4, 0, 3, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"abort self-test", SmartExecuteOfflineTaskFile(0x7F), {0xD4, 0, 0x7F, 0x4F, 0xC2, 0xA0, 0xB0, 0}},
        {"AAM on 0x80", SetFeatureTaskFile(0x4280), {0x42, 0x80, 0, 0, 0, 0xA0, 0xEF, 0}},
        {"AAM off", SetFeatureTaskFile(0xC200), {0xC2, 0x00, 0, 0, 0, 0xA0, 0xEF, 0}},
        {"APM on 0xFE", SetFeatureTaskFile(0x05FE), {0x05, 0xFE, 0, 0, 0, 0xA0, 0xEF, 0}},
        {"APM off", SetFeatureTaskFile(0x8500), {0x85, 0x00, 0, 0, 0, 0xA0, 0xEF, 0}},
        {"IDLE timer 0xF0", SetFeatureTaskFile(0x00F0), {0, 0xF0, 0, 0, 0, 0xA0, 0xE3, 0}},
        {"IDLE timer off", SetFeatureTaskFile(0x0000), {0, 0, 0, 0, 0, 0xA0, 0xE3, 0}},
        {"STANDBY", StandbyTaskFile(), {0, 0, 0, 0, 0, 0xA0, 0xE2, 0}},
        {"RECALIBRATE", RecalibrateTaskFile(), {0, 0, 0, 0, 0, 0xA0, 0x10, 0}},
        {"vendor power", VendorPowerTaskFile(), {0, 0, 0, 0, 0, 0xA0, 0xFB, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Of(c.tf), c.expected) << c.name;
}

// Holds the one register that differs between transports, for each of the three read commands. The
// other registers are fixed in the loop below.
struct LbaLowCase {
    Transport t;
    uint8_t identify, readData, readThresholds;
};

TEST(TransportTaskFile, IdentifyAndSmartReadsVaryLbaLowByTransport) {
    const LbaLowCase cases[] = {
        {Transport::IdePassThrough, 1, 0, 0}, {Transport::SmartDriver, 1, 0, 0}, {Transport::AtaPassThrough, 1, 0, 0},
        {Transport::Miniport, 1, 0, 0},       {Transport::Sat12, 0, 0, 0},       {Transport::Cypress, 1, 1, 0},
        {Transport::JMicron, 0, 0, 1},        {Transport::Sunplus, 0, 0, 1},     {Transport::Prolific, 0, 0, 1},
        {Transport::BridgeE3, 0, 0, 1},       {Transport::BridgeE0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.t));
        // The parentheses around Bytes{...} are required: the macro would otherwise take the
        // commas inside the braces as argument separators. A Sector Count of 1 asks for one
        // sector.
        EXPECT_EQ(Of(IdentifyTaskFile(c.t)), (Bytes{0, 1, c.identify, 0, 0, 0xA0, 0xEC, 0}));
        EXPECT_EQ(Of(SmartReadDataTaskFile(c.t)), (Bytes{0xD0, 1, c.readData, 0x4F, 0xC2, 0xA0, 0xB0, 0}));
        EXPECT_EQ(Of(SmartReadThresholdsTaskFile(c.t)), (Bytes{0xD1, 1, c.readThresholds, 0x4F, 0xC2, 0xA0, 0xB0, 0}));
    }
}

// The low byte of a code does not decide the transport by itself: 0x106 and 0x208 both go to
// Miniport, while 0x206 goes to Sunplus. The whole code has to be matched.
TEST(TransportTaskFile, TransportOfEachDiskType) {
    const std::pair<uint32_t, Transport> carried[] = {
        {0x101, Transport::IdePassThrough}, {0x102, Transport::SmartDriver}, {0x103, Transport::AtaPassThrough},
        {0x106, Transport::Miniport},       {0x208, Transport::Miniport},    {0x305, Transport::Miniport},
        {0x105, Transport::Sat12},          {0x203, Transport::Sat12},       {0x302, Transport::Sat12},
        {0x202, Transport::Cypress},        {0x204, Transport::JMicron},     {0x303, Transport::JMicron},
        {0x206, Transport::Sunplus},        {0x207, Transport::Prolific},    {0x304, Transport::Prolific},
        {0x209, Transport::BridgeE3},       {0x20A, Transport::BridgeE0},
    };
    for (const auto& [code, t] : carried) {
        const auto got = TransportForDiskType(code);
        // Stops the test before the next line dereferences an empty optional, which would be
        // undefined behaviour.
        ASSERT_TRUE(got.has_value()) << std::hex << code;
        EXPECT_EQ(*got, t) << std::hex << code;
    }
    // Codes without a transport must give an empty result, not a default one. 0x205 lies between
    // two codes that are carried, so a plain range check would wrongly accept it.
    for (uint32_t code : {0x104u, 0x108u, 0x201u, 0x205u, 0x301u, 0x401u, 0xF01u, 0u})
        EXPECT_FALSE(TransportForDiskType(code).has_value()) << std::hex << code;
}

TEST(TransportTaskFile, MiniportControlCodes) {
    // Five of these six commands share command byte 0xB0, so the control code has to depend on
    // Features too: 0xD8 gives 0x1B0504 and 0xD9 gives 0x1B0505.
    const std::pair<TaskFile, uint32_t> carried[] = {
        {IdentifyTaskFile(Transport::Miniport), 0x1B0501},
        {SmartReadDataTaskFile(Transport::Miniport), 0x1B0502},
        {SmartReadThresholdsTaskFile(Transport::Miniport), 0x1B0503},
        {SmartEnableTaskFile(), 0x1B0504},
        {SmartDisableTaskFile(), 0x1B0505},
        {SmartExecuteOfflineTaskFile(2), 0x1B0509},
    };
    for (const auto& [tf, code] : carried) {
        const auto got = MiniportControlCode(tf);
        ASSERT_TRUE(got.has_value()) << std::hex << code;
        EXPECT_EQ(*got, code);
    }
    // Commands that the miniport path has no code for must be refused, not sent under a wrong
    // code. The cast to int makes the command byte print as a number, not as a character.
    for (const TaskFile& tf : {SetFeatureTaskFile(0x4280), SetFeatureTaskFile(0x00F0), StandbyTaskFile(),
                               RecalibrateTaskFile(), VendorPowerTaskFile()})
        EXPECT_FALSE(MiniportControlCode(tf).has_value()) << std::hex << int(tf.Command);
}

}  // namespace
}  // namespace kv::ata
