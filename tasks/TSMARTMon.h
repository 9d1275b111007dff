// The temperature monitor's worker: reads a drive's temperatures once a
// minute (SMART attributes, or a SCSI drive's log pages) for as long as its
// task exists, and shows them in its window and notification-area icon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ISmartMonView.h"
#include "tasks/TDriveWorker.h"
#include "tasks/TemperatureReadings.h"

namespace kv {

class TTestTaskItem;

class TSMARTMon final : public TDriveWorker {
public:
    TSMARTMon(TTestTaskItem& owner, std::shared_ptr<ISmartMonView> view, SleepFn sleep);
    ~TSMARTMon() override;

protected:
    void Execute() override;

private:
    void Show(const std::vector<TTemperatureShow>& shows);
    void WaitSeconds(uint32_t count);

    std::shared_ptr<ISmartMonView> fView;
    bool fAlerted = false;  // the last reading was above the alert threshold
};

}  // namespace kv
