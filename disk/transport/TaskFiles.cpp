// The ATA commands the program sends, as task files, and which transport
// each DiskType code uses.
#include "disk/DiskTypes.h"
#include "disk/transport/AtaTransport.h"
#include "platform/MiniportCodes.h"

namespace kv::ata {

namespace {

// SMART feature subcommands.
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint8_t kSmartReadThresholds = 0xD1;
constexpr uint8_t kSmartExecuteOffline = 0xD4;
constexpr uint8_t kSmartEnable = 0xD8;
constexpr uint8_t kSmartDisable = 0xD9;

constexpr uint8_t kCmdSetFeatures = 0xEF;
constexpr uint8_t kCmdIdle = 0xE3;
constexpr uint8_t kCmdStandby = 0xE2;
constexpr uint8_t kCmdRecalibrate = 0x10;

// LBA Mid 0x4F and LBA High 0xC2 are the signature ATA demands of each SMART command; a drive
// aborts one that lacks it. Device keeps its default of 0xA0.
TaskFile Smart(uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    TaskFile tf;
    tf.Features = feature;
    tf.SectorCount = sectorCount;
    tf.LbaLow = lbaLow;
    tf.LbaMid = 0x4F;
    tf.LbaHigh = 0xC2;
    tf.Command = kCmdSmart;
    return tf;
}

TaskFile Plain(uint8_t command) {
    TaskFile tf;
    tf.Command = command;
    return tf;
}

// The vendor bridge protocols want LBA Low 0 in IDENTIFY (as SAT does) and
// 1 in SMART READ THRESHOLDS.
bool IsVendorBridge(Transport t) {
    // Sat12 and Cypress are SCSI-wrapped too but are left out on purpose: their LBA Low values
    // differ from those of this group, so IsScsiWrapped cannot stand in for this test.
    switch (t) {
        case Transport::JMicron:
        case Transport::Sunplus:
        case Transport::Prolific:
        case Transport::BridgeE3:
        case Transport::BridgeE0: return true;
        default: return false;
    }
}

}  // namespace

// Several codes share a transport because the bus a bridge hangs on does not change the command
// format: the SCSI, USB and FireWire SAT codes all give Sat12. Codes not listed, including a
// creation code that identification has not yet replaced, give nullopt, which callers must test
// before sending.
std::optional<Transport> TransportForDiskType(uint32_t diskType) {
    switch (diskType) {
        case dt::IdePassThrough: return Transport::IdePassThrough;
        case dt::SmartDriver: return Transport::SmartDriver;
        case dt::AtaPassThrough: return Transport::AtaPassThrough;
        case dt::Miniport:
        case dt::UsbMiniport:
        case dt::FireWireMiniport: return Transport::Miniport;
        case dt::ScsiSat:
        case dt::UsbSat:
        case dt::FireWireSat: return Transport::Sat12;
        case dt::UsbCypress: return Transport::Cypress;
        case dt::UsbJMicron:
        case dt::FireWireJMicron: return Transport::JMicron;
        case dt::UsbSunplus: return Transport::Sunplus;
        case dt::UsbProlific:
        case dt::FireWireProlific: return Transport::Prolific;
        case dt::UsbE3: return Transport::BridgeE3;
        case dt::UsbE0: return Transport::BridgeE0;
        default: return std::nullopt;
    }
}

TaskFile IdentifyTaskFile(Transport t) {
    TaskFile tf = Plain(kCmdIdentify);
    tf.SectorCount = 1;
    // Sat12 and JMicron get 0 here, while Cypress and the four direct paths get 1.
    tf.LbaLow = (t == Transport::Sat12 || IsVendorBridge(t)) ? 0 : 1;
    return tf;
}

// Cypress is the one transport that gets LBA Low 1 for this read; the vendor bridges get 0 here
// although they need 1 for the thresholds.
TaskFile SmartReadDataTaskFile(Transport t) { return Smart(kSmartReadData, 1, t == Transport::Cypress ? 1 : 0); }

TaskFile SmartReadThresholdsTaskFile(Transport t) { return Smart(kSmartReadThresholds, 1, IsVendorBridge(t) ? 1 : 0); }

TaskFile SmartEnableTaskFile() { return Smart(kSmartEnable, 0, 0); }
TaskFile SmartDisableTaskFile() { return Smart(kSmartDisable, 0, 0); }
// The subcommand travels in LBA Low, where the drive looks for which self-test to start or abort.
TaskFile SmartExecuteOfflineTaskFile(uint8_t subcommand) { return Smart(kSmartExecuteOffline, 0, subcommand); }

// One 16-bit value carries two commands. 0x0580 becomes SET FEATURES with Features 0x05 and Sector
// Count 0x80; 0x0078 has a zero high byte and becomes IDLE with Sector Count 0x78, which that
// command reads as its standby timer.
TaskFile SetFeatureTaskFile(uint16_t param) {
    const uint8_t high = static_cast<uint8_t>(param >> 8);
    const uint8_t low = static_cast<uint8_t>(param & 0xFF);
    TaskFile tf = Plain(high == 0 ? kCmdIdle : kCmdSetFeatures);
    tf.Features = high;
    tf.SectorCount = low;
    return tf;
}

// Sector Count stays 0, which for this command also turns the drive's standby timer off.
TaskFile StandbyTaskFile() { return Plain(kCmdStandby); }
TaskFile RecalibrateTaskFile() { return Plain(kCmdRecalibrate); }
TaskFile VendorPowerTaskFile() { return Plain(kCmdVendorPower); }

// Looks at Command first, because the Features values below have these meanings only within SMART:
// 0xD0 under SET FEATURES must not be taken for a SMART read. Send and SendDirect both treat
// nullopt as NotCarried and make no ata call, so a SMART subcommand added elsewhere reaches the
// miniport only once it has a case here.
std::optional<uint32_t> MiniportControlCode(const TaskFile& tf) {
    if (tf.Command == kCmdIdentify) return platform::kMiniportIdentify;
    if (tf.Command != kCmdSmart) return std::nullopt;
    switch (tf.Features) {
        case kSmartReadData: return platform::kMiniportReadSmartAttribs;
        case kSmartReadThresholds: return platform::kMiniportReadSmartThresholds;
        case kSmartEnable: return platform::kMiniportEnableSmart;
        case kSmartDisable: return platform::kMiniportDisableSmart;
        case kSmartExecuteOffline: return platform::kMiniportExecuteOfflineDiags;
        default: return std::nullopt;
    }
}

}  // namespace kv::ata
