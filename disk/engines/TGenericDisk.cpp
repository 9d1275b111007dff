#include "disk/engines/TGenericDisk.h"

#include "disk/transport/PlainScsi.h"
#include "platform/Process.h"

namespace kv {

namespace {
// Holds the process at raised priority for one sector operation. The class set
// afterwards is always normal, whatever was in force before.
struct RaisedPriority {
    RaisedPriority() { platform::SetProcessPriority(platform::PriorityLevel::Realtime); }
    ~RaisedPriority() { platform::SetProcessPriority(platform::PriorityLevel::Normal); }
};
}  // namespace

void TGenericDisk::Identify() {
    fSectorSize = 512;
    fDiskType = dt::NotIdentified;
    SetControllerText();
    fSMARTSupport = fShortTestSupport = fExtTestSupport = fConvTestSupport = false;
    fAAMSupport = fAPSupport = fPMSupport = false;
    ReadLengthFromPlatform(512);
    ReadDeviceNumber();
}

uint32_t TGenericDisk::ReadDisk(void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) {
    RaisedPriority raised;
    return TCommonDisk::ReadDisk(Buff, pos, len, dwReturned);
}

uint32_t TGenericDisk::VerifyDisk(const TVerifyBlock& vfb) {
    RaisedPriority raised;
    return TCommonDisk::VerifyDisk(vfb);
}

uint32_t TGenericDisk::WriteDisk(const void* Buff, int64_t& pos, uint32_t len, uint32_t& dwReturned) {
    RaisedPriority raised;
    return TCommonDisk::WriteDisk(Buff, pos, len, dwReturned);
}

uint32_t TGenericDisk::SpinDown() { return Report(scsi::StartStopUnit(*fHandle, false)); }
uint32_t TGenericDisk::SpinUp() { return Report(scsi::StartStopUnit(*fHandle, true)); }

uint32_t TGenericDisk::ExecuteCommand(uint16_t cmd, uint8_t*, uint32_t&) {
    // This engine has no vendor power-management command.
    return (cmd & 0xFF) == 0xFB ? Refused() : Report({});
}

}  // namespace kv
