#include "disk/TCommonDisk.h"

#include "disk/CleanText.h"

namespace kv {

TCommonDisk::TCommonDisk(const std::string& dev, const std::string& fname, int32_t param, TControllerType ctType)
    : fModel(fname), fWinModel(fname), fDevID(dev), fSubType(param), contrType(ctType) {
    // A device that cannot be opened still yields a disk object; every later
    // operation then fails with the open error.
    fHandle = platform::ActiveProvider().open(dev, {});
}

void TCommonDisk::CleanDriveStrings() {
    for (std::string* text : {&fModel, &fWinModel, &fSerial, &fFirmware}) *text = CleanText(*text, TextShape::Line);
}

void TCommonDisk::ReadDeviceNumber() {
    int32_t n = -1;
    if (fHandle->deviceNumber(n) == 0) fDevNum = n;
}

bool TCommonDisk::ReadLengthFromPlatform(int64_t divisor) {
    uint64_t bytes = 0;
    // A length of 0 is no length: a removable drive without a medium answers so.
    if (divisor <= 0 || fHandle->lengthBytes(bytes) != 0 || bytes == 0) return false;
    fLBA = static_cast<int64_t>(bytes / static_cast<uint64_t>(divisor));
    return true;
}

void TCommonDisk::ClearSupportFlags() {
    fSMARTSupport = fShortTestSupport = fExtTestSupport = fConvTestSupport = false;
    fAAMSupport = fAPSupport = fPMSupport = false;
    fIDEFeaturesSupport = fSCSIFeaturesSupport = false;
    fSSD = false;
}

uint32_t TCommonDisk::ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) {
    dwReturned = 0;
    return Report(TDiskResult::Platform(fHandle->read(Buff, pos, len, dwReturned)));
}

uint32_t TCommonDisk::VerifyDisk(const TVerifyBlock& vfb) {
    return Report(TDiskResult::Platform(fHandle->verify(vfb.StartingOffset, vfb.Length)));
}

uint32_t TCommonDisk::WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) {
    dwReturned = 0;
    const int64_t wanted = pos;
    const uint32_t rc = fHandle->write(Buff, pos, len, dwReturned);
    // The device writes nothing when its seek did not land on the offset.
    if (pos != wanted || pos < 0) return Report(TDiskResult::Of(TResultKind::NotCarried));
    return Report(TDiskResult::Platform(rc));
}

}  // namespace kv
