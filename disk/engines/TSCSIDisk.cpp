/*
 * Decides whether a disk presented as SCSI is an ATA drive or a true SCSI one, and serves it
 * accordingly. Identify starts with INQUIRY, tries the ATA probes unless the sub-kind forbids
 * them, and turns to the SCSI paths only when no probe answered. An ATA drive must also enable
 * SMART and return its data, or Demote takes its transport code away. The report commands share
 * RunScsiCommand, which checks the caller's buffer before sending.
 */
#include "disk/engines/TSCSIDisk.h"

#include <algorithm>
#include <vector>

#include "disk/Startup.h"
#include "disk/engines/IdentitySector.h"
#include "disk/transport/PlainScsi.h"

namespace kv {

namespace {

constexpr TAtaCommandDisk::Probe kProbes[] = {
    {ata::Transport::Sat12, dt::ScsiSat},
    {ata::Transport::AtaPassThrough, dt::AtaPassThrough},
    {ata::Transport::Miniport, dt::Miniport},
};

constexpr uint8_t kModeSense = 0x15;
constexpr uint8_t kReadDefectData = 0x37;
constexpr uint8_t kLogSense = 0x4D;
constexpr uint32_t kModeSenseLength = 512;
constexpr uint32_t kDefectDataLength = 65535;
constexpr uint32_t kScsiCommandTimeout = 10;

}  // namespace

bool TSCSIDisk::OwnsAtaCode(uint32_t code) const { return ProbesGive(kProbes, code); }

void TSCSIDisk::Identify() {
    fSectorSize = 512;
    fDiskType = dt::NotIdentified;
    fFirmware.clear();
    fSerial.clear();
    SetControllerText();
    ReadDeviceNumber();

    std::array<uint8_t, kInquiryLength> inquiry{};
    // Every later step builds on the INQUIRY reply, so without it the disk stays dt::NotIdentified
    // and no probe is made.
    if (!scsi::Inquiry(*fHandle, inquiry.data(), kInquiryLength)) {
        ClearSupportFlags();
        return;
    }
    fDiskType = dt::ScsiInquiryOnly;
    // The 8-byte vendor and 16-byte product fields are adjacent and are read together as the
    // model.
    fModel = identity::TrimmedText(inquiry.data() + 8, 24);
    fFirmware = identity::TrimmedText(inquiry.data() + 32, 4);
    fSerial = identity::TrimmedText(inquiry.data() + 36, 9);
    ClearSupportFlags();

    if (fSubType != kSubKindScsiController) {
        std::array<uint8_t, identity::kSectorBytes> id{};
        if (ProbeIdentify(kProbes, id.data())) {
            IdentifyAtaDrive(id.data());
            return;
        }
        // Failed probes drop the inquiry-only code. A disk of sub-kind 2 skips them and keeps
        // dt::ScsiInquiryOnly unless IdentifyScsiPaths raises it to dt::TrueScsi.
        fDiskType = dt::NotIdentified;
    }
    IdentifyScsiPaths(inquiry);
}

void TSCSIDisk::IdentifyAtaDrive(const uint8_t* id) {
    ApplyIdentityStrings(id);
    fIDEFeaturesSupport = fDiskType == dt::ScsiSat || fDiskType == dt::AtaPassThrough;
    fSCSIFeaturesSupport = false;
    fLBA = identity::SectorCount(id);
    fSectorSize = 512;
    ReadLengthFromPlatform(fSectorSize);
    const auto flags = identity::ParseFlags(id);
    fAAMSupport = flags.aam;
    fAPSupport = flags.apm;
    fPMSupport = flags.pm;
    fSSD = flags.ssd;
    fShortTestSupport = fExtTestSupport = fConvTestSupport = false;
    // A drive that answers IDENTIFY behind a SCSI layer is taken to have SMART.
    fSMARTSupport = true;

    // Unlike in the other ATA engines, the result counts here: fSMARTSupport was set on
    // assumption, and a drive that refuses SMART or its data loses it again.
    const bool enabled = ata::SmartEnable(*fHandle, *OwnTransport()).ok();
    ProcessPendingMessages();
    if (!enabled) return Demote();
    const bool read = ReadSelfTestFlags();
    ProcessPendingMessages();
    if (!read) Demote();
}

// Once the code is dt::NotIdentified, OwnTransport gives nothing, so later SMART calls end as
// NotCarried.
void TSCSIDisk::Demote() {
    // Model, serial and firmware from the identity sector stay.
    fDiskType = dt::NotIdentified;
    // Saved across ClearSupportFlags, because the medium is known from the identity sector whether
    // or not SMART works.
    const bool ssd = fSSD;
    ClearSupportFlags();
    fSSD = ssd;
}

void TSCSIDisk::IdentifyScsiPaths(const std::array<uint8_t, kInquiryLength>& inquiry) {
    // The first version descriptor is stored high byte first: bytes 0x00 and 0x77 give 0x0077, the
    // excluded value.
    const uint16_t descriptor = static_cast<uint16_t>(inquiry[58] << 8 | inquiry[59]);
    // Byte 2 is the INQUIRY version; 0 claims no SCSI standard, so such a device gets no SCSI
    // features.
    if (inquiry[2] != 0 && descriptor != kExcludedVersionDescriptor) {
        fSCSIFeaturesSupport = true;
        fDiskType = dt::TrueScsi;
        fSMARTSupport = true;
    }
    uint32_t lastLba = 0, blockLength = 0;
    // A zero block length is no answer: it would make every later size a division by zero.
    if (scsi::ReadCapacity10(*fHandle, lastLba, blockLength) && blockLength != 0) {
        fSectorSize = blockLength;
        fLBA = lastLba;
    }
    // Comes after READ CAPACITY so that it works with the block length just learned; without an
    // answer that is still 512.
    ReadLengthFromPlatform(fSectorSize);
}

uint32_t TSCSIDisk::GetID(uint8_t* Buff) {
    if (OwnTransport()) return TAtaCommandDisk::GetID(Buff);
    if (!Buff) return NotCarried();
    std::array<uint8_t, 1024> reply{};
    const auto r = scsi::Send(*fHandle, scsi::InquiryCdb(kInquiryLength), platform::DataDirection::In, reply.data(),
                              kInquiryLength, 3);
    // Buff must hold a full sector although only 96 bytes were asked for. It is written after a
    // failure too, so only the result tells whether it holds a reply.
    std::copy_n(reply.begin(), identity::kSectorBytes, Buff);
    if (r.outcome == scsi::Outcome::Success) return Report({});
    // A refusal with sense data went through the platform; it is still a failure.
    return Report(r.platformError != 0 ? TDiskResult::Platform(r.platformError) : scsi::TypedResult(r));
}

uint32_t TSCSIDisk::SpinDown() { return Report(scsi::StartStopUnit(*fHandle, false)); }
uint32_t TSCSIDisk::SpinUp() { return Report(scsi::StartStopUnit(*fHandle, true)); }

TDiskResult TSCSIDisk::RunScsiCommand(const std::vector<uint8_t>& cdb, uint32_t dataLength, uint8_t* Buff,
                                      uint32_t buffLength) {
    // A null Buff is accepted only when no data is expected.
    if (!Buff && dataLength != 0) return TDiskResult::Of(TResultKind::NotCarried);
    // The reply is copied whole: a buffer that cannot hold it is refused, never overrun.
    if (buffLength < dataLength) return TDiskResult::Platform(platform::kErrorInvalid);
    std::vector<uint8_t> data(dataLength);
    const auto r = scsi::Send(*fHandle, cdb, platform::DataDirection::In, data.data(), dataLength, kScsiCommandTimeout);
    const TDiskResult result = scsi::TypedResult(r);
    // A failed command leaves Buff untouched.
    if (result.ok()) std::copy(data.begin(), data.end(), Buff);
    return result;
}

uint32_t TSCSIDisk::ExecuteCommand(uint16_t cmd, uint8_t* Buff, uint32_t& Len) {
    const uint8_t command = cmd & 0xFF;
    const uint8_t param = cmd >> 8;
    switch (command) {
        case kModeSense: {
            // The parameter fills the page byte. Buff must hold 512 bytes, although the CDB allows
            // the drive to return at most 255.
            const TDiskResult rc = RunScsiCommand({0x1A, 0x00, param, 0x00, 0xFF, 0x00}, kModeSenseLength, Buff, Len);
            if (rc.ok()) Len = kModeSenseLength;
            return Report(rc);
        }
        case kReadDefectData: {
            const TDiskResult rc =
                RunScsiCommand({0x37, 0x00, param, 0, 0, 0, 0, 0xFF, 0xFF, 0x00}, kDefectDataLength, Buff, Len);
            if (rc.ok()) Len = kDefectDataLength;
            return Report(rc);
        }
        case kLogSense: {
            // The allocation length field holds 16 bits; never ask for more than it can say.
            const uint32_t length = std::min<uint32_t>(Len, 0xFFFF);
            // 0x40 sets the page control to current cumulative values, so page 0x0D goes out as
            // 0x4D.
            return Report(RunScsiCommand({0x4D, 0x00, static_cast<uint8_t>(0x40 | param), 0, 0, 0, 0,
                                          static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 0x00},
                                         length, Buff, Len));
        }
        case ata::kCmdVendorPower: return SeagateDisablePM();
        default: return Report({});
    }
}

}  // namespace kv
