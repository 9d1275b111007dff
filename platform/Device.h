// The one contract between the operating system and everything above it:
// listing disks, opening them, sector I/O at byte offsets, and carrying ATA
// task files and SCSI command blocks to a drive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::platform {

// What enumeration needs to know about one disk device.
struct DiskDescriptor {
    std::string path;                      // openable device path (Linux: /dev/sda)
    std::string displayName;               // friendly name; empty when the platform has none
    std::string busCode;                   // three letters: "SCS", "USB", "SBP", "IDE", or another code
    std::vector<std::string> hardwareIds;  // carries "DiskATA" for ATA disks behind SCSI layers
    // Compatible identifiers of up to three ancestors, nearest first. An ancestor
    // whose identifiers cannot be read is std::nullopt; a missing ancestor ends the list.
    std::vector<std::optional<std::vector<std::string>>> ancestorCompatibleIds;
};

enum class DataDirection : uint8_t { None, In, Out };

// A SCSI command block with its data phase and sense area.
struct ScsiRequest {
    const uint8_t* cdb = nullptr;
    uint8_t cdbLength = 0;
    DataDirection direction = DataDirection::None;
    uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    uint8_t* sense = nullptr;  // zeroed by the caller; filled when the target returns sense
    uint8_t senseLength = 0;
    uint32_t timeoutSeconds = 10;
};

struct ScsiReply {
    uint32_t error = 0;  // platform error of the pass-through call itself; 0 when it went through
    uint32_t dataTransferred = 0;
    uint8_t scsiStatus = 0;  // 0 GOOD, 2 CHECK CONDITION ...
};

// The ways an ATA task file reaches a drive without SCSI wrapping.
enum class AtaPath : uint8_t {
    AtaPassThrough,  // Windows IOCTL_ATA_PASS_THROUGH; Linux: SAT through SG_IO
    IdePassThrough,  // Windows only
    SmartDriver,     // Windows only
    Miniport,        // Windows only (SCSI-miniport SMART)
};

// Eight task-file bytes: Features, Sector Count, LBA Low, LBA Mid, LBA High,
// Device, Command, reserved.
struct AtaRequest {
    uint8_t registers[8] = {};
    bool dataIn = false;
    uint8_t* data = nullptr;  // receives dataLength bytes when dataIn
    uint32_t dataLength = 0;
    uint32_t miniportControlCode = 0;  // only for AtaPath::Miniport
};

struct AtaReply {
    uint32_t error = 0;  // platform error of the call itself
    uint32_t dataTransferred = 0;
    uint8_t registers[8] = {};  // task file returned by the drive (status in the command byte)
    bool registersValid = false;
    uint32_t miniportReturnCode = 0;
};

// An NVMe admin command: the submission fields a drive tool sends. Data goes
// from the drive to the host only (identify, log pages) or not at all.
// Admin opcodes a drive tool sends.
inline constexpr uint8_t kNvmeGetLogPage = 0x02;
inline constexpr uint8_t kNvmeIdentify = 0x06;
inline constexpr uint8_t kNvmeDeviceSelfTest = 0x14;

struct NvmeAdminRequest {
    uint8_t opcode = 0;
    uint32_t nsid = 0;
    uint32_t cdw10 = 0;
    uint32_t cdw11 = 0;
    uint32_t cdw12 = 0;
    uint32_t cdw13 = 0;
    uint32_t cdw14 = 0;
    uint32_t cdw15 = 0;
    uint8_t* data = nullptr;  // receives dataLength bytes
    uint32_t dataLength = 0;
    uint32_t timeoutSeconds = 10;
};

struct NvmeAdminReply {
    uint32_t error = 0;   // platform error of the call itself; 0 when the command reached the drive
    uint16_t status = 0;  // completion status: bits 0-7 status code, 8-10 status code type, 14 do not retry
    uint32_t result = 0;  // completion dword 0
};

// An open disk device. Every call is safe on a device that failed to open:
// it returns the open error.
class IDevice {
public:
    virtual ~IDevice() = default;

    virtual bool isOpen() const = 0;
    virtual uint32_t openError() const = 0;

    // Partition length in bytes (whole device).
    virtual uint32_t lengthBytes(uint64_t& bytes) = 0;
    virtual uint32_t deviceNumber(int32_t& number) = 0;

    // Sector I/O at byte offsets. pos is in/out: the position after the seek;
    // when the seek fails it is -1 and a write is not attempted.
    virtual uint32_t read(void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) = 0;
    virtual uint32_t write(const void* buffer, int64_t& pos, uint32_t length, uint32_t& transferred) = 0;
    virtual uint32_t verify(int64_t offset, uint32_t length) = 0;

    virtual ScsiReply scsi(const ScsiRequest& request) = 0;
    virtual AtaReply ata(AtaPath path, AtaRequest& request) = 0;
    // NVMe admin commands; kErrorNotSupported where the device or the platform carries none.
    virtual NvmeAdminReply nvmeAdmin(const NvmeAdminRequest& request) = 0;
    // Whether nvmeAdmin carries Device Self-test, so that a drive's self-test can be offered at all.
    virtual bool nvmeCarriesSelfTest() const { return true; }
    // The namespace this device is (Linux: nvme0n1 is namespace 1); an error where the platform does not say.
    virtual uint32_t nvmeNamespace(uint32_t& nsid) = 0;
    virtual void rescanBus() = 0;
};

struct OpenOptions {
    bool exclusive = false;  // refuse when the device is in use (mounted); for writes that destroy data
};

struct ListOptions {
    bool includeLoop = false;  // loop devices are not physical disks; tests may ask for them
};

// A source of disks: the machine's own, or simulated ones.
class IDeviceProvider {
public:
    virtual ~IDeviceProvider() = default;
    virtual std::vector<DiskDescriptor> listDisks(const ListOptions& options) = 0;
    virtual std::unique_ptr<IDevice> open(const std::string& path, const OpenOptions& options) = 0;
};

// The provider disk objects open their devices through. Defaults to the machine's own.
IDeviceProvider& ActiveProvider();
void SetActiveProvider(std::shared_ptr<IDeviceProvider> provider);
std::shared_ptr<IDeviceProvider> MachineProvider();

// Error codes and texts of this platform.
std::string ErrorText(uint32_t code);
extern const uint32_t kErrorTimeout;       // the platform's time-out error
extern const uint32_t kErrorNotSupported;  // the call cannot be carried on this platform or device
extern const uint32_t kErrorIo;            // a device reported a media or I/O failure
extern const uint32_t kErrorInvalid;       // bad argument (unaligned, out of range)
extern const uint32_t kErrorNotFound;      // no such device
extern const uint32_t kErrorGone;          // the device has left the system (unplugged, deleted)
// Whether an I/O error says the device is no longer there, rather than that a sector failed.
bool IsDeviceGone(uint32_t code);

// TEST UNIT READY: 0 when the command went through, whatever the drive
// answered; otherwise the platform's error (gone, when the bus says no target is there).
uint32_t TestUnitReady(IDevice& device);

// A device that failed to open: every call answers with the open error.
std::unique_ptr<IDevice> MakeUnopenedDevice(uint32_t error);

}  // namespace kv::platform
