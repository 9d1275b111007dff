// The temperature monitor's worker: reads a drive's temperatures once a
// minute (SMART attributes, or a SCSI drive's log pages) for as long as its
// task exists, and shows them in its window and notification-area icon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ISmartMonView.h"
#include "tasks/Sleep.h"
#include "tasks/TTaskThread.h"
#include "tasks/TaskTypes.h"
#include "tasks/TemperatureReadings.h"

namespace kv {

class TTestTaskItem;

class TSMARTMon final : public TTaskThread {
public:
    TSMARTMon(TTestTaskItem& owner, std::shared_ptr<ISmartMonView> view, SleepFn sleep);
    ~TSMARTMon() override;

    TTestTaskItem& Owner() const { return FOwner; }
    void ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2, const std::string& m3,
                      const std::string& m4, uint8_t s);
    void PutDevInfo();

protected:
    void Execute() override;

private:
    void Show(const std::vector<TTemperatureShow>& shows);
    void WaitSeconds(uint32_t count);

    TTestTaskItem& FOwner;
    std::shared_ptr<ISmartMonView> fView;
    SleepFn fSleep;
    TThreadStatus FStatus;
    bool fAlerted = false;  // the last reading was above the alert threshold
};

}  // namespace kv
