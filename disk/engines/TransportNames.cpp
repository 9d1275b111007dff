/*
 * Turns a DiskType code into text for display and tells whether it stands for a working ATA path.
 * The code alone is not enough for dt::IdePassThrough: the USB and FireWire engines never probe
 * that transport, so with them it means that nothing answered. The two functions that take an
 * engine code settle this case before relying on the code.
 */
#include "disk/engines/TransportNames.h"

#include <map>

#include "disk/DiskTypes.h"
#include "disk/transport/AtaTransport.h"

namespace kv {

// Judges by the code alone; where the engine is known, DiskTransportText gives the more exact
// answer.
std::string DiskTypeTransportText(uint32_t diskType) {
    // Built on the first call and only read afterwards. A new DiskType code needs an entry here,
    // or it shows as "unknown".
    static const std::map<uint32_t, const char*> kTexts = {
        {dt::IdePassThrough, "ATA, IDE pass-through"},
        {dt::SmartDriver, "ATA, SMART driver"},
        {dt::AtaPassThrough, "ATA, ATA pass-through"},
        {dt::ScsiInquiryOnly, "SCSI, INQUIRY only"},
        {dt::ScsiSat, "ATA behind SCSI, SAT ATA PASS-THROUGH (12)"},
        {dt::Miniport, "ATA, SCSI-miniport SMART"},
        {dt::UsbInquiryOnly, "USB, INQUIRY only"},
        {dt::UsbCypress, "USB bridge, Cypress-style ATACB"},
        {dt::UsbSat, "USB bridge, SAT ATA PASS-THROUGH (12)"},
        {dt::UsbJMicron, "USB bridge, JMicron-style (0xDF)"},
        {dt::UsbRemovable, "USB, removable medium"},
        {dt::UsbSunplus, "USB bridge, Sunplus-style (0xF8)"},
        {dt::UsbProlific, "USB bridge, Prolific-style (0xD8)"},
        {dt::UsbMiniport, "USB, SCSI-miniport SMART"},
        {dt::UsbE3, "USB bridge, command 0xE3"},
        {dt::UsbE0, "USB bridge, command 0xE0"},
        {dt::FireWireInquiryOnly, "FireWire, INQUIRY only"},
        {dt::FireWireSat, "FireWire bridge, SAT ATA PASS-THROUGH (12)"},
        {dt::FireWireJMicron, "FireWire bridge, JMicron-style (0xDF)"},
        {dt::FireWireProlific, "FireWire bridge, Prolific-style (0xD8)"},
        {dt::FireWireMiniport, "FireWire, SCSI-miniport SMART"},
        {dt::TrueScsi, "SCSI commands"},
        {dt::NvmeAdmin, "NVMe admin commands"},
        {dt::NotIdentified, "none, sector access only"},
    };
    const auto it = kTexts.find(diskType);
    return it == kTexts.end() ? "unknown" : it->second;
}

std::string DiskTransportText(uint32_t diskType, uint32_t engineCode) {
    if (diskType == dt::IdePassThrough && (engineCode == engine::Usb || engineCode == engine::FireWire))
        return "none: the bridge answered neither INQUIRY nor any ATA command";
    return DiskTypeTransportText(diskType);
}

// Codes without an ATA transport give false at once. dt::IdePassThrough gives true with
// engine::Ata and false with engine::Usb, while any other code that has a transport gives true
// whatever the engine.
bool ReachesAtaDrive(uint32_t diskType, uint32_t engineCode) {
    if (!ata::TransportForDiskType(diskType)) return false;
    return diskType != dt::IdePassThrough || engineCode == engine::Ata;
}

}  // namespace kv
