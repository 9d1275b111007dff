// The state every disk engine shares, its accessors, creation and the common
// sector reads, writes and verifies. Engines derive from it and add their
// identification and their command operations.
#pragma once

#include <memory>

#include "disk/IDisk.h"

namespace kv {

class TCommonDisk : public IDisk {
public:
    TCommonDisk(const std::string& dev, const std::string& fname, int32_t param, TControllerType ctType);

    // Each engine's own identification; run once, right after construction.
    virtual void Identify() = 0;
    // Model, serial, firmware and the platform's name made valid UTF-8 without
    // control characters: drives and bridges put any bytes there. Run once,
    // after identification, so every front end gets clean text.
    void CleanDriveStrings();

    DeviceHandle DevHandle() const override { return fHandle; }
    void SetDevHandle(DeviceHandle handle) override { fHandle = std::move(handle); }
    int64_t BlockSize() const override { return fBlockSize; }
    void SetBlockSize(int64_t v) override { fBlockSize = v; }
    int64_t DataStartLBA() const override { return fStartLBA; }
    void SetDataStartLBA(int64_t v) override { fStartLBA = v; }
    int64_t DataEndLBA() const override { return fEndLBA; }
    void SetDataEndLBA(int64_t v) override { fEndLBA = v; }
    uint32_t DiskType() const override { return fDiskType; }
    void SetDiskType(uint32_t v) override { fDiskType = v; }
    int64_t LBA() const override { return fLBA; }
    void SetLBA(int64_t v) override { fLBA = v; }
    int64_t SectorSize() const override { return fSectorSize; }
    void SetSectorSize(int64_t v) override { fSectorSize = v; }
    std::string Model() const override { return fModel; }
    void SetModel(const std::string& v) override { fModel = v; }
    std::string Firmware() const override { return fFirmware; }
    void SetFirmware(const std::string& v) override { fFirmware = v; }
    std::string Serial() const override { return fSerial; }
    void SetSerial(const std::string& v) override { fSerial = v; }
    std::string DevID() const override { return fDevID; }
    std::string WinModel() const override { return fWinModel; }
    int32_t DevNum() const override { return fDevNum; }
    bool SMARTSupport() const override { return fSMARTSupport; }
    bool ShortTestSupport() const override { return fShortTestSupport; }
    bool ExtTestSupport() const override { return fExtTestSupport; }
    bool ConvTestSupport() const override { return fConvTestSupport; }
    bool AAMSupport() const override { return fAAMSupport; }
    bool APSupport() const override { return fAPSupport; }
    bool PMSupport() const override { return fPMSupport; }
    bool IDEFeaturesSupport() const override { return fIDEFeaturesSupport; }
    bool SCSIFeaturesSupport() const override { return fSCSIFeaturesSupport; }
    bool isSSD() const override { return fSSD; }
    std::string ControllerType() const override { return fContrType; }
    WindowRef SMARTfm() const override { return fSmForm; }
    void SetSMARTfm(WindowRef v) override { fSmForm = v; }

    uint32_t ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;
    uint32_t VerifyDisk(const TVerifyBlock& vfb) override;
    uint32_t WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) override;

    // Acoustic level, power level and standby timer go through SetFeature.
    uint32_t SetAAM(uint8_t) override { return kResultOk; }
    uint32_t SetAPM(uint8_t) override { return kResultOk; }
    uint32_t SetPM(uint8_t) override { return kResultOk; }

    TDiskResult LastResult() const override { return fLastResult; }

    int32_t SubType() const { return fSubType; }
    TControllerType ContrKind() const { return contrType; }
    uint32_t LastError() const { return fLastError; }

protected:
    // Keeps the result as the last one and gives its code.
    uint32_t Report(TDiskResult r) {
        fLastResult = r;
        return r.Code();
    }

    // Identification steps shared by the engines.
    void SetControllerText() { fContrType = ControllerTypeText(contrType); }
    void ReadDeviceNumber();
    // Partition length / divisor into fLBA; false (fLBA untouched) when the platform gives none or 0.
    bool ReadLengthFromPlatform(int64_t divisor);
    void ClearSupportFlags();  // the nine support flags and the SSD flag

    DeviceHandle fHandle;
    int64_t fBlockSize = 0;
    int64_t fSectorSize = 0;
    int64_t fStartLBA = 0;
    int64_t fEndLBA = 0;
    int64_t fLBA = 0;
    uint32_t fDiskType = dt::IdePassThrough;
    std::string fModel;
    std::string fFirmware;
    std::string fSerial;
    std::string fWinModel;
    bool fSMARTSupport = false;
    bool fShortTestSupport = false;
    bool fExtTestSupport = false;
    bool fConvTestSupport = false;
    bool fAAMSupport = false;
    bool fAPSupport = false;
    bool fPMSupport = false;
    bool fIDEFeaturesSupport = false;
    bool fSCSIFeaturesSupport = false;
    uint32_t fLastError = 0;
    TDiskResult fLastResult;
    std::string fDevID;
    WindowRef fSmForm = nullptr;
    bool fSSD = false;
    int32_t fSubType = 0;
    TControllerType contrType = ctUnknown;
    std::string fContrType;
    int32_t fDevNum = -1;
};

// Construct an engine object and identify it, as every engine's creator does.
template <class Engine>
std::shared_ptr<Engine> CreateDisk(const std::string& dev, const std::string& fname, int32_t param,
                                   TControllerType ctType) {
    auto disk = std::make_shared<Engine>(dev, fname, param, ctType);
    disk->Identify();
    disk->CleanDriveStrings();
    return disk;
}

}  // namespace kv
