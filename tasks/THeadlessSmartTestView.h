// A self-test window without a screen: keeps what the worker showed, for
// tests and the terminal front end (which derives from it to print as it goes).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tasks/ISmartTestView.h"

namespace kv {

class THeadlessSmartTestView : public ISmartTestView {
public:
    void SetDescription(const std::string& text) override;
    void SetTestText(const std::string& text) override;
    void SetGauge(int tenths) override;
    int32_t btStopModalResult() const override { return fStop.load(); }

    void PressStop() { fStop.store(3); }

    // What arrived (copies, thread-safe).
    std::string Description() const;
    std::vector<std::string> Texts() const;  // every status text, in order
    std::vector<int> Gauges() const;         // every gauge position, in order

private:
    mutable std::mutex fMutex;
    std::string fDescription;
    std::vector<std::string> fTexts;
    std::vector<int> fGauges;
    std::atomic<int32_t> fStop{0};
};

}  // namespace kv
