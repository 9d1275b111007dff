// Every way an ATA command reaches a drive: four direct platform paths and
// seven SCSI-wrapped forms for drives behind SCSI layers and bridges.
// Transports are stateless functions of (device, command).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "disk/AtaSector.h"
#include "disk/DiskResult.h"
#include "platform/Device.h"

namespace kv::ata {

enum class Transport : uint8_t {
    IdePassThrough,
    SmartDriver,
    AtaPassThrough,
    Miniport,  // SCSI-miniport SMART
    Sat12,     // SAT ATA PASS-THROUGH (12)
    Cypress,   // Cypress-style ATACB
    JMicron,   // JMicron-style, command 0xDF
    Sunplus,   // Sunplus-style, command 0xF8
    Prolific,  // Prolific-style, command 0xD8
    BridgeE3,
    BridgeE0,
};

// Features, Sector Count, LBA Low, LBA Mid, LBA High, Device, Command, reserved.
struct TaskFile {
    uint8_t Features = 0;
    uint8_t SectorCount = 0;
    uint8_t LbaLow = 0;
    uint8_t LbaMid = 0;
    uint8_t LbaHigh = 0;
    uint8_t Device = 0xA0;
    uint8_t Command = 0;
    uint8_t Reserved = 0;
};

// Command bytes the transports look at: IDENTIFY gets the identity sentinel
// (and the bus rescans), the vendor command a status check.
inline constexpr uint8_t kCmdIdentify = 0xEC;
inline constexpr uint8_t kCmdSmart = 0xB0;
inline constexpr uint8_t kCmdVendorPower = 0xFB;
// Written into the reply before IDENTIFY; still there afterwards means the
// drive sent no identity.
inline constexpr uint8_t kIdentitySentinel = 0xCF;
// Where it sits: the first data byte, but on the SCSI-miniport path byte 17,
// past the 16 bytes of its reply area that also carry input parameters.
inline constexpr size_t IdentitySentinelOffset(Transport t) { return t == Transport::Miniport ? 17 : 0; }

// The transport a DiskType code uses; nullopt when the code has none.
std::optional<Transport> TransportForDiskType(uint32_t diskType);

// Task files of the commands the program sends (LBA Low varies by transport
// for IDENTIFY and the SMART reads).
TaskFile IdentifyTaskFile(Transport t);
TaskFile SmartReadDataTaskFile(Transport t);
TaskFile SmartReadThresholdsTaskFile(Transport t);
TaskFile SmartEnableTaskFile();
TaskFile SmartDisableTaskFile();
TaskFile SmartExecuteOfflineTaskFile(uint8_t subcommand);
TaskFile SetFeatureTaskFile(uint16_t param);  // high byte 0: IDLE; else SET FEATURES
TaskFile StandbyTaskFile();
TaskFile RecalibrateTaskFile();
TaskFile VendorPowerTaskFile();  // 0xFB

// Command block of a SCSI-wrapped transport (pure; for tests byte for byte).
struct WrappedCommand {
    std::vector<uint8_t> cdb;
    uint8_t senseLength = 0;
    uint32_t timeoutSeconds = 0;
};
WrappedCommand BuildWrappedCommand(Transport t, const TaskFile& tf, bool dataIn, uint32_t dataLength);
bool IsScsiWrapped(Transport t);

// Miniport control code of a command (0x1B0501..0x1B0509); nullopt for the
// commands the miniport interface cannot carry (SET FEATURES, IDLE, ...).
std::optional<uint32_t> MiniportControlCode(const TaskFile& tf);

// Sends one command; data receives 512 bytes when dataIn. Returns the typed
// result (as a code: 0 success, the platform's code when the call failed, 1
// when the reply shows the command failed or the transport cannot carry the
// command, in which case no platform call is made). Data is copied to the caller only on success.
// tf receives the returned registers where the transport gives them.
// An IDENTIFY (command 0xEC) gets the identity sentinel; the bus is rescanned
// before IDENTIFY on the SMART-driver and SCSI-wrapped transports and before
// every miniport command but the two SMART reads.
TDiskResult Send(platform::IDevice& dev, Transport t, TaskFile& tf, bool dataIn, uint8_t* data);

// Per-command functions (buffers of 512 bytes, written only on success).
TDiskResult Identify(platform::IDevice& dev, Transport t, uint8_t* buffer512);
TDiskResult SmartReadData(platform::IDevice& dev, Transport t, uint8_t* buffer512);
TDiskResult SmartReadThresholds(platform::IDevice& dev, Transport t, uint8_t* buffer512);
TDiskResult SmartEnable(platform::IDevice& dev, Transport t);
TDiskResult SmartDisable(platform::IDevice& dev, Transport t);

}  // namespace kv::ata
