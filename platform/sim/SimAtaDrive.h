// The ATA drive inside a simulated disk: answers task files from captured
// IDENTIFY and SMART sectors (or made-up ones), keeps the state that SET
// FEATURES, SMART ENABLE/DISABLE and self-tests change, and
// fails the commands its description asks it to fail.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/SimConfig.h"

namespace kv::platform::sim {

class SimAtaDrive {
public:
    static constexpr size_t kSector = 512;
    using Sector = std::array<uint8_t, kSector>;

    explicit SimAtaDrive(const SimDiskConfig& config);
    // Empty when the description was usable.
    const std::string& error() const { return error_; }

    struct Outcome {
        bool ok = false;
        uint8_t registers[8] = {};  // error, count, LBA low/mid/high, device, status
    };
    // One task file arriving through carrier (see SimJournal.h); data receives
    // a sector for the data-in commands. Safe from several threads (a task's
    // worker and the user interface share a drive).
    Outcome Execute(const std::string& carrier, const uint8_t (&registers)[8], uint8_t* data, uint32_t dataLength);

    const Sector& identity() const { return identity_; }
    uint64_t sectors() const { return sectors_; }

private:
    bool Fails(uint8_t command, uint8_t features) const;
    void SetIdentityBit(int word, uint16_t bit, bool on);
    void SetSelfTestStatus(uint8_t status);
    // EXECUTE OFF-LINE IMMEDIATE: false when the drive refuses the subcommand.
    bool StartSelfTest(uint8_t subcommand);
    // SMART READ DATA sees the running self-test one tenth further on each time.
    void AdvanceSelfTest();

    std::string error_;
    Sector identity_{};
    Sector smartData_{};
    Sector thresholds_{};
    uint64_t sectors_ = 0;
    std::vector<std::pair<uint8_t, int>> failing_;  // command, features (-1: any)
    std::set<std::string> silentIdentify_;          // carriers; "all" for every one
    bool smartEnabled_ = true;
    bool selfTestRunning_ = false;
    uint8_t selfTestResult_ = 0x00;  // the status a self-test ends with
    bool selfTestInstant_ = false;   // ends as soon as it starts
    std::mutex mutex_;
};

}  // namespace kv::platform::sim
