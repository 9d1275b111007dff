/*
 * Starts the drive's self-test, then alternates between reading its status and waiting, until the
 * drive reports the end, a read fails, Stop is pressed or a stop request comes. Stop sends the
 * abort command; a stop request alone just ends the polling. Each path finishes by releasing the
 * view and telling the task manager, which then marks the drive as no longer busy.
 */
#include "tasks/TSmartTest.h"

#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

// The kind is held by reference, so it must outlive the worker.
TSmartTest::TSmartTest(TTestTaskItem& owner, const TSelfTestKind& kind, std::shared_ptr<ISmartTestView> view,
                       SleepFn sleep)
    : TDriveWorker(owner, std::move(sleep)), fKind(kind), fView(std::move(view)) {}

TSmartTest::~TSmartTest() { Shutdown(); }

bool TSmartTest::ShowStatus(TSelfTestState& state) {
    // A failed read leaves the last status shown: the drive said nothing new.
    const auto read = ReadSelfTestState(*FOwner.DiskDev());
    if (!read) return false;
    state = *read;
    fView->SetGauge(state.gauge);
    fView->SetTestText(state.text);
    return true;
}

void TSmartTest::ReportProgress(const TSelfTestState& state) {
    ReportStatus("", "", "", "", SelfTestPercent(state), kStatusState);
}

void TSmartTest::WaitSeconds(uint32_t count) {
    for (uint32_t i = 0; i < count && !Terminated(); ++i) {
        fSleep(500);
        if (StopPressed() || Terminated()) return;
        fSleep(500);
        if (StopPressed()) return;
    }
}

void TSmartTest::Abort(TSelfTestState& state) {
    IDisk& disk = *FOwner.DiskDev();
    disk.DisableSMART();
    disk.EnableSMART();
    disk.SMARTTest(kSelfTestAbort);
    // The status is read again after the abort, so what is shown is the drive's own answer and not
    // an assumed result.
    if (ShowStatus(state)) ReportProgress(state);
}

void TSmartTest::Execute() {
    IDisk& disk = *FOwner.DiskDev();
    ReportStatus("", "", "", "", kTextOpenDisk, kStatusDisk);
    PutDevInfo();
    ReportStatus("", "", StatusTimeNow(), "", kTextExecuting, kStatusState);

    TSelfTestState state;
    bool started = false;
    if (disk.EnableSMART() != kResultOk) {
        ReportStatus("", "", StatusTimeNow(), "", kTextError, kStatusState);
    } else {
        fView->SetDescription(fKind.description);
        if (disk.SMARTTest(fKind.subcommand) != kResultOk) {
            ReportStatus("", "", StatusTimeNow(), "", kTextError, kStatusState);
            fView->SetTestText(kTextCannotStart);
        } else {
            started = true;
        }
    }

    if (started) {
        bool readFailed = false;
        while (!Terminated() && !StopPressed()) {
            if (!ShowStatus(state)) {
                // Without the status nobody can tell whether the test finished.
                ReportStatus("", "", StatusTimeNow(), "", kTextError, kStatusState);
                readFailed = true;
                break;
            }
            ReportProgress(state);
            // The status is shown before this check, so the final state of a finished test still
            // reaches the view.
            if (!state.inProgress || Terminated()) break;
            WaitSeconds(fKind.pollSeconds);
        }
        // After a failed read no abort is sent and the finished text is skipped, which leaves the
        // error as the last status this worker reports.
        if (!readFailed) {
            if (StopPressed()) Abort(state);
            ReportStatus("", "", "", StatusTimeNow(), kTextCloseDisk, kStatusDisk);
            ReportStatus("", "", "", "", kTextFinished, kStatusFinished);
        }
    }
    // This last read has to come before the reset, because ShowStatus writes to fView.
    ShowStatus(state);
    fView.reset();
    FOwner.Manager().WorkerEnded(FOwner, false);
}

}  // namespace kv
