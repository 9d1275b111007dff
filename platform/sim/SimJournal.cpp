/*
 * Keeps a bounded queue of commands for each device path in one process-wide store, which
 * recording, reading and clearing each lock while they work. Readers get a copy, so later commands
 * cannot disturb it.
 */
#include "platform/sim/SimJournal.h"

#include <deque>
#include <map>
#include <mutex>

namespace kv::platform::sim {

namespace {

constexpr size_t kKeptRecords = 10000;

struct Journals {
    std::mutex mutex;
    std::map<std::string, std::deque<SimCommandRecord>> byDrive;
};

Journals& Instance() {
    static Journals journals;
    return journals;
}

}  // namespace

void RecordCommand(const std::string& drivePath, SimCommandRecord record) {
    auto& j = Instance();
    std::lock_guard lock(j.mutex);
    auto& records = j.byDrive[drivePath];
    records.push_back(std::move(record));
    // One removal per insertion is enough to hold the limit: the 10,001st record pushes out the
    // oldest.
    if (records.size() > kKeptRecords) records.pop_front();
}

std::vector<SimCommandRecord> CommandJournal(const std::string& drivePath) {
    auto& j = Instance();
    std::lock_guard lock(j.mutex);
    const auto it = j.byDrive.find(drivePath);
    if (it == j.byDrive.end()) return {};
    return {it->second.begin(), it->second.end()};
}

void ClearCommandJournals() {
    auto& j = Instance();
    std::lock_guard lock(j.mutex);
    j.byDrive.clear();
}

}  // namespace kv::platform::sim
