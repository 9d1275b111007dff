// What each simulated drive was sent, in order, so tests and demos can see
// which probes reached a drive and which commands arrived.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::platform::sim {

struct SimCommandRecord {
    // "scsi" for a command block as it arrived; otherwise the way an ATA task
    // file reached the drive: "ata", "ide", "smart_driver", "miniport", "sat12",
    // "sat16", "cypress", "jmicron", "sunplus", "prolific", "e3", "e0".
    std::string carrier;
    std::vector<uint8_t> bytes;  // the command block, or the eight task-file registers
};

// Keyed by device path. Each drive keeps its last 10,000 records.
void RecordCommand(const std::string& drivePath, SimCommandRecord record);
std::vector<SimCommandRecord> CommandJournal(const std::string& drivePath);
void ClearCommandJournals();

}  // namespace kv::platform::sim
