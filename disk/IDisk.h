// The interface every disk object implements. The rest of the program sees a
// disk only through it, its DiskType code and its support flags.
// No operation throws: every failure is a result code (see DiskTypes.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "disk/DiskResult.h"
#include "disk/DiskTypes.h"
#include "platform/Device.h"

namespace kv {

using DeviceHandle = std::shared_ptr<platform::IDevice>;
using WindowRef = void*;  // the report window open for a disk; owned by the GUI

class IDisk {
public:
    virtual ~IDisk() = default;

    virtual DeviceHandle DevHandle() const = 0;
    virtual void SetDevHandle(DeviceHandle handle) = 0;
    virtual int64_t BlockSize() const = 0;
    virtual void SetBlockSize(int64_t v) = 0;
    virtual int64_t DataStartLBA() const = 0;
    virtual void SetDataStartLBA(int64_t v) = 0;
    virtual int64_t DataEndLBA() const = 0;
    virtual void SetDataEndLBA(int64_t v) = 0;
    virtual uint32_t DiskType() const = 0;
    virtual void SetDiskType(uint32_t v) = 0;
    virtual int64_t LBA() const = 0;
    virtual void SetLBA(int64_t v) = 0;
    virtual int64_t SectorSize() const = 0;
    virtual void SetSectorSize(int64_t v) = 0;
    virtual std::string Model() const = 0;
    virtual void SetModel(const std::string& v) = 0;
    virtual std::string Firmware() const = 0;
    virtual void SetFirmware(const std::string& v) = 0;
    virtual std::string Serial() const = 0;
    virtual void SetSerial(const std::string& v) = 0;
    virtual std::string DevID() const = 0;
    virtual std::string WinModel() const = 0;
    virtual int32_t DevNum() const = 0;
    virtual bool SMARTSupport() const = 0;
    virtual bool ShortTestSupport() const = 0;
    virtual bool ExtTestSupport() const = 0;
    virtual bool ConvTestSupport() const = 0;
    virtual bool AAMSupport() const = 0;
    virtual bool APSupport() const = 0;
    virtual bool PMSupport() const = 0;
    virtual bool IDEFeaturesSupport() const = 0;
    virtual bool SCSIFeaturesSupport() const = 0;
    virtual bool isSSD() const = 0;
    virtual std::string ControllerType() const = 0;

    // Sector access at byte offsets. pos is in/out: the device position after the seek.
    virtual uint32_t ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) = 0;
    virtual uint32_t VerifyDisk(const TVerifyBlock& vfb) = 0;
    virtual uint32_t WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) = 0;

    virtual uint32_t SetAAM(uint8_t Value) = 0;
    virtual uint32_t SetAPM(uint8_t Value) = 0;
    virtual uint32_t SetPM(uint8_t Value) = 0;
    virtual uint32_t EnableSMART() = 0;
    virtual uint32_t DisableSMART() = 0;
    // Buff must hold 512 bytes.
    virtual uint32_t GetSMARTAtt(uint8_t* Buff) = 0;
    virtual uint32_t GetSMARTTresh(uint8_t* Buff) = 0;
    virtual uint32_t GetID(uint8_t* Buff) = 0;
    // High byte 0: IDLE with the standby timer in the low byte; otherwise
    // SET FEATURES with the high byte as subcommand and the low byte as value.
    virtual uint32_t SetFeature(uint16_t Param) = 0;
    virtual uint32_t SpinDown() = 0;
    virtual uint32_t SpinUp() = 0;
    // 1 short, 2 extended, 3 conveyance, 127 abort.
    virtual uint32_t SMARTTest(uint8_t param) = 0;
    // Low byte the command, high byte its parameter; Len is the buffer length, in and out.
    virtual uint32_t ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) = 0;

    virtual WindowRef SMARTfm() const = 0;
    virtual void SetSMARTfm(WindowRef v) = 0;

    // The result of the last operation with its kind: a result code alone does
    // not tell "cannot be carried" from a system error or a drive's refusal.
    virtual TDiskResult LastResult() const = 0;
};

using DiskRef = std::shared_ptr<IDisk>;

}  // namespace kv
