// The SMART self-test worker: starts one of the drive's own self-tests, reads
// its execution status every poll interval until the drive no longer runs it,
// and aborts it when the window's Stop is pressed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ISmartTestView.h"
#include "tasks/SelfTestStatus.h"
#include "tasks/TDriveWorker.h"

namespace kv {

class TTestTaskItem;

class TSmartTest final : public TDriveWorker {
public:
    TSmartTest(TTestTaskItem& owner, const TSelfTestKind& kind, std::shared_ptr<ISmartTestView> view, SleepFn sleep);
    ~TSmartTest() override;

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

    const TSelfTestKind& fKind;
    std::shared_ptr<ISmartTestView> fView;
};

}  // namespace kv
