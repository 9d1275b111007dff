// Codes shared by every disk engine: DiskType values, controller kinds,
// engine codes and the verify block.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// DiskType: second byte the path family (1 ATA, 2 USB, 3 FireWire, 4 SCSI,
// 5 NVMe, 0xF none), low byte the transport within it.
namespace dt {
inline constexpr uint32_t IdePassThrough = 0x101;  // also every engine's value at creation
inline constexpr uint32_t SmartDriver = 0x102;
inline constexpr uint32_t AtaPassThrough = 0x103;
inline constexpr uint32_t ScsiInquiryOnly = 0x104;
inline constexpr uint32_t ScsiSat = 0x105;
inline constexpr uint32_t Miniport = 0x106;
inline constexpr uint32_t OwnPicture = 0x108;
inline constexpr uint32_t UsbInquiryOnly = 0x201;
inline constexpr uint32_t UsbCypress = 0x202;
inline constexpr uint32_t UsbSat = 0x203;
inline constexpr uint32_t UsbJMicron = 0x204;
inline constexpr uint32_t UsbRemovable = 0x205;
inline constexpr uint32_t UsbSunplus = 0x206;
inline constexpr uint32_t UsbProlific = 0x207;
inline constexpr uint32_t UsbMiniport = 0x208;
inline constexpr uint32_t UsbE3 = 0x209;
inline constexpr uint32_t UsbE0 = 0x20A;
inline constexpr uint32_t FireWireInquiryOnly = 0x301;
inline constexpr uint32_t FireWireSat = 0x302;
inline constexpr uint32_t FireWireJMicron = 0x303;
inline constexpr uint32_t FireWireProlific = 0x304;
inline constexpr uint32_t FireWireMiniport = 0x305;
inline constexpr uint32_t TrueScsi = 0x401;
inline constexpr uint32_t NvmeAdmin = 0x501;  // NVMe drive reached with NVMe admin commands
inline constexpr uint32_t NotIdentified = 0xF01;
}  // namespace dt

// Engine codes of the registry.
namespace engine {
inline constexpr uint32_t Ata = 1;
inline constexpr uint32_t Usb = 2;
inline constexpr uint32_t FireWire = 3;
inline constexpr uint32_t Scsi = 4;
inline constexpr uint32_t Nvme = 5;
inline constexpr uint32_t Generic = 15;
}  // namespace engine

enum TControllerType : uint8_t {
    ctUnknown,
    ctUSB,
    ctFireWire,
    ctThunderBolt,
    ctSCSI,
    ctSAS,
    ctFiber,
    ctRAID,
    ctSATA,
    ctPATA,
    ctNVMe,
};

// Display text of a controller kind; any value outside the list is "Unknown Controller".
std::string ControllerTypeText(TControllerType type);

// One verify command: byte offset and byte count.
struct TVerifyBlock {
    int64_t StartingOffset = 0;
    uint32_t Length = 0;
};

// Results of disk operations: 0 success, a platform error code, 1 when the
// operation cannot be carried to this disk, or a packed SCSI sense value.
inline constexpr uint32_t kResultOk = 0;
inline constexpr uint32_t kResultNotCarried = 1;
inline constexpr uint32_t kResultScsiTimeout = 0xFFFFFFFF;

}  // namespace kv
