/*
 * Leaves the disk at dt::NotIdentified with the platform's length in 512-byte sectors, and sends
 * nothing but START STOP UNIT for the spindle.
 */
#include "disk/engines/TGenericDisk.h"

#include "disk/transport/PlainScsi.h"

namespace kv {

void TGenericDisk::Identify() {
    fSectorSize = 512;
    fDiskType = dt::NotIdentified;
    SetControllerText();
    fSMARTSupport = fShortTestSupport = fExtTestSupport = fConvTestSupport = false;
    fAAMSupport = fAPSupport = fPMSupport = false;
    ReadLengthFromPlatform(512);
    ReadDeviceNumber();
}

uint32_t TGenericDisk::SpinDown() { return Report(scsi::StartStopUnit(*fHandle, false)); }
uint32_t TGenericDisk::SpinUp() { return Report(scsi::StartStopUnit(*fHandle, true)); }

// The high byte is ignored; codes other than 0xFB report an empty result, with Buff and Len
// untouched.
uint32_t TGenericDisk::ExecuteCommand(uint16_t cmd, uint8_t*, uint32_t&) {
    // This engine has no vendor power-management command.
    return (cmd & 0xFF) == 0xFB ? Refused() : Report({});
}

}  // namespace kv
