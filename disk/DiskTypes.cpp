/*
 * Maps a controller kind to its display text.
 */
#include "disk/DiskTypes.h"

namespace kv {

std::string ControllerTypeText(TControllerType type) {
    switch (type) {
        case ctUSB: return "USB Bus";
        case ctFireWire: return "FireWire Bus";
        case ctThunderBolt: return "ThunderBolt Bus";
        case ctSCSI: return "SCSI Controller";
        case ctSAS: return "SAS Controller";
        case ctFiber: return "FC Controller";
        case ctRAID: return "RAID Controller";
        case ctSATA: return "SATA Controller";
        case ctPATA: return "PATA Controller";
        case ctNVMe: return "NVMe Controller";
        // Leaving the switch lets ctUnknown and values outside the enum share the final return;
        // having no default label lets compilers warn about a kind added without text.
        case ctUnknown: break;
    }
    return "Unknown Controller";
}

}  // namespace kv
