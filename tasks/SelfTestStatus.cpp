#include "tasks/SelfTestStatus.h"

#include "tasks/TaskTypes.h"

namespace kv {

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
    const std::string head = "Self-test execution status :";
    const int code = statusByte >> 4;
    if (code < 8) return head + " " + kTexts[code];
    if (code == 0xF) return head + " test in progress";
    return head + std::to_string(statusByte & 0xF0);
}

int SelfTestGauge(uint8_t statusByte) { return 10 - (statusByte & 0x0F); }

std::string SelfTestPercent(uint8_t statusByte) { return std::to_string(SelfTestGauge(statusByte) * 10) + "%"; }

}  // namespace kv
