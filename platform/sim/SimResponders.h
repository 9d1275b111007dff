// The personalities of simulated drives, one maker function per family;
// MakeResponder (SimProvider.h) picks one by the description's kind.
#pragma once

#include <memory>

#include "platform/sim/SimProvider.h"

namespace kv::platform::sim {

// How a bridge or SCSI layer in front of an ATA drive wraps ATA commands.
enum class AtaWrapping : uint8_t { None, Sat, Cypress, JMicron, Sunplus, Prolific, E3, E0 };

// An ATA drive behind a SCSI front that understands one wrapping, reachable
// also through the direct ATA paths of its ata_paths key (default: directDefault).
// nullptr, with the reason in `why`, when the drive's description is unusable.
std::unique_ptr<IResponder> MakeAtaDriveResponder(const SimDiskConfig& config, AtaWrapping wrapping,
                                                  const char* directDefault, std::string& why);
// A SCSI or SAS disk with mode pages, log pages and defect lists.
std::unique_ptr<IResponder> MakeScsiDiskResponder(const SimDiskConfig& config);
// An NVMe drive: identify, the health and self-test logs, Device Self-test.
std::unique_ptr<IResponder> MakeNvmeDriveResponder(const SimDiskConfig& config);
// A card reader or memory stick: removable medium, answers only plain SCSI.
std::unique_ptr<IResponder> MakeCardReaderResponder(const SimDiskConfig& config);

}  // namespace kv::platform::sim
