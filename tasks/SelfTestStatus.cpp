/*
 * Turns what a drive reports of its self-test into one TSelfTestState. ReadSelfTestState picks the
 * source by drive type: the self-test log for NVMe, the SMART data sector otherwise.
 * NvmeSelfTestState and AtaSelfTestState then fill in the progress, text and outcome. The table of
 * test kinds is separate and is looked up by task code.
 */
#include "tasks/SelfTestStatus.h"

#include <vector>

#include "disk/SmartSector.h"
#include "disk/engines/TNVMeDisk.h"
#include "tasks/TaskTypes.h"

namespace kv {

// The table is static, so the returned pointer stays valid after the call.
const TSelfTestKind* SelfTestKindOf(const std::string& code) {
    static const TSelfTestKind kKinds[] = {
        {kCodeShortTest, 1, "S.M.A.R.T. short self-test", 5},
        {kCodeExtendedTest, 2, "S.M.A.R.T. extended self-test", 20},
        {kCodeConveyanceTest, 3, "S.M.A.R.T. conveyance self-test", 5},
    };
    for (const auto& k : kKinds)
        if (code == k.code) return &k;
    return nullptr;
}

namespace {
constexpr const char* kStatusHead = "Self-test execution status :";
}  // namespace

std::string SelfTestStatusText(uint8_t statusByte) {
    static const char* const kTexts[] = {
        "completed without error or never started",
        "aborted by the host",
        "interrupted by the host with a hardware or software reset",
        "fatal or unknown error",
        "fatal error with unknown element failed",
        "error with electrical element failed",
        "error with servo or seek test element failed",
        "error with read element failed",
    };
    const std::string head = kStatusHead;
    // The high four bits are the status code and the low four the tenths left: 0xF3 is code 15, in
    // progress, with 3 tenths to run.
    const int code = statusByte >> 4;
    if (code < 8) return head + " " + kTexts[code];
    if (code == 0xF) return head + " test in progress";
    // Codes 8 to 14 have no text and show as a number with the low bits cleared: 0x93 gives 144.
    return head + std::to_string(statusByte & 0xF0);
}

// For 0xF3 this is 10 - 3 = 7, which SelfTestPercent shows as 70%.
int SelfTestGauge(uint8_t statusByte) { return 10 - (statusByte & 0x0F); }

std::string SelfTestPercent(uint8_t statusByte) { return std::to_string(SelfTestGauge(statusByte) * 10) + "%"; }

}  // namespace kv

namespace kv {

TSelfTestState AtaSelfTestState(uint8_t statusByte) {
    TSelfTestState s;
    s.inProgress = SelfTestInProgress(statusByte);
    s.gauge = SelfTestGauge(statusByte);
    s.text = SelfTestStatusText(statusByte);
    const int code = statusByte >> 4;
    // Code 15, a test still running, also lands on Failed, so the outcome means something only
    // when inProgress is false.
    s.outcome = code == 0                ? TSelfTestOutcome::Passed
                : code == 1 || code == 2 ? TSelfTestOutcome::Aborted
                                         : TSelfTestOutcome::Failed;
    return s;
}

TSelfTestState NvmeSelfTestState(const nvme::TSelfTestLog& log) {
    TSelfTestState s;
    s.inProgress = log.currentOperation != 0;
    if (s.inProgress) {
        // Whole tenths, fraction dropped: 47 percent gives 4. The outcome keeps its default until
        // the test ends.
        s.gauge = log.percentDone / 10;
        s.text = std::string(kStatusHead) + " test in progress";
        return s;
    }
    // Here gauge and outcome keep their defaults, 10 and Passed, so the text alone tells that
    // nothing has run.
    if (!log.hasResult) {
        s.text = std::string(kStatusHead) + " no self-test has run";
        return s;
    }
    s.text = std::string(kStatusHead) + " " + nvme::SelfTestResultText(log.resultCode);
    // A result code not listed here counts as Aborted, neither a pass nor a drive failure.
    switch (log.resultCode) {
        case 0x0: s.outcome = TSelfTestOutcome::Passed; break;
        case 0x5:
        case 0x6:
        case 0x7: s.outcome = TSelfTestOutcome::Failed; break;
        default: s.outcome = TSelfTestOutcome::Aborted;
    }
    return s;
}

std::optional<TSelfTestState> ReadSelfTestState(IDisk& disk) {
    if (disk.DiskType() == dt::NvmeAdmin) {
        std::vector<uint8_t> log(nvme::kSelfTestLogBytes);
        uint32_t len = static_cast<uint32_t>(log.size());
        if (disk.ExecuteCommand(NvmeLogPageCommand(nvme::kLogSelfTest), log.data(), len) != kResultOk)
            return std::nullopt;
        return NvmeSelfTestState(nvme::ParseSelfTestLog(log.data()));
    }
    smart::Sector data{};
    if (disk.GetSMARTAtt(data.data()) != kResultOk) return std::nullopt;
    return AtaSelfTestState(data[smart::kSelfTestStatusOffset]);
}

std::string SelfTestPercent(const TSelfTestState& state) { return std::to_string(state.gauge * 10) + "%"; }

}  // namespace kv
