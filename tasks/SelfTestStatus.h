// The drive's own SMART self-tests: which subcommand each task code starts,
// how often its progress is read, and the texts of the self-test execution
// status byte (SMART data byte 363).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disk/IDisk.h"
#include "disk/NvmeData.h"

namespace kv {

struct TSelfTestKind {
    const char* code;         // "S1", "S2", "S3"
    uint8_t subcommand;       // of SMART EXECUTE OFF-LINE IMMEDIATE
    const char* description;  // shown above the status
    uint32_t pollSeconds;     // between two reads of the status
};

// Null for a code that is not a self-test.
const TSelfTestKind* SelfTestKindOf(const std::string& code);

inline constexpr uint8_t kSelfTestAbort = 127;
inline constexpr const char* kTextCannotStart = "Cannot start this test";

// "Self-test execution status : ..." for a status byte.
std::string SelfTestStatusText(uint8_t statusByte);
// Tenths done: 10 - the tenths still to run.
int SelfTestGauge(uint8_t statusByte);
// The task list's progress: tenths done times ten, then "%".
std::string SelfTestPercent(uint8_t statusByte);
// The drive still runs the test (status code F).
inline bool SelfTestInProgress(uint8_t statusByte) { return statusByte >= 0xF0; }

// What a drive tells of its self-test, from the SMART status byte of an ATA
// drive or the self-test log of an NVMe drive.
enum class TSelfTestOutcome : uint8_t { Passed, Failed, Aborted };
struct TSelfTestState {
    bool inProgress = false;
    int gauge = 10;                                       // tenths done
    std::string text;                                     // "Self-test execution status : ..."
    TSelfTestOutcome outcome = TSelfTestOutcome::Passed;  // of the last test, once none runs
};
TSelfTestState AtaSelfTestState(uint8_t statusByte);
TSelfTestState NvmeSelfTestState(const nvme::TSelfTestLog& log);
// Reads it from the drive (the self-test log of an NVMe drive, SMART data
// otherwise); nullopt when the read failed.
std::optional<TSelfTestState> ReadSelfTestState(IDisk& disk);
// The task list's progress: tenths done times ten, then "%".
std::string SelfTestPercent(const TSelfTestState& state);

}  // namespace kv
