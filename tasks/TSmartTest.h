// The SMART self-test worker: starts one of the drive's own self-tests, reads
// its execution status every poll interval until the drive no longer runs it,
// and aborts it when the window's Stop is pressed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ISmartTestView.h"
#include "tasks/SelfTestStatus.h"
#include "tasks/Sleep.h"
#include "tasks/TTaskThread.h"
#include "tasks/TaskTypes.h"

namespace kv {

class TTestTaskItem;

class TSmartTest final : public TTaskThread {
public:
    TSmartTest(TTestTaskItem& owner, const TSelfTestKind& kind, std::shared_ptr<ISmartTestView> view, SleepFn sleep);
    ~TSmartTest() override;

    TTestTaskItem& Owner() const { return FOwner; }
    void ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2, const std::string& m3,
                      const std::string& m4, uint8_t s);
    void PutDevInfo();

protected:
    void Execute() override;

private:
    bool StopPressed() const { return fView->btStopModalResult() == 3; }
    // Reads the drive's self-test state and shows it; false when the read failed.
    bool ShowStatus(TSelfTestState& state);
    void ReportProgress(const TSelfTestState& state);
    // Whole seconds, cut short by Stop (within half a second) or a stop request.
    void WaitSeconds(uint32_t count);
    void Abort(TSelfTestState& state);

    TTestTaskItem& FOwner;
    const TSelfTestKind& fKind;
    std::shared_ptr<ISmartTestView> fView;
    SleepFn fSleep;
    TThreadStatus FStatus;
};

}  // namespace kv
