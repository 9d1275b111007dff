#include "tasks/TSmartTest.h"

#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/WorkerReports.h"

namespace kv {

TSmartTest::TSmartTest(TTestTaskItem& owner, const TSelfTestKind& kind, std::shared_ptr<ISmartTestView> view,
                       SleepFn sleep)
    : FOwner(owner), fKind(kind), fView(std::move(view)), fSleep(std::move(sleep)) {}

TSmartTest::~TSmartTest() { Shutdown(); }

void TSmartTest::ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2,
                              const std::string& m3, const std::string& m4, uint8_t s) {
    FStatus.Msgs = {m0, m1, m2, m3, m4};
    FStatus.Status = s;
    FStatus.Bads = 0;
    SendStatus(FOwner, FStatus);
}

void TSmartTest::PutDevInfo() { SendDevInfo(FOwner); }

bool TSmartTest::ShowStatus(smart::Sector& data) {
    // A failed read leaves the last status shown: the buffer says nothing new.
    if (FOwner.DiskDev()->GetSMARTAtt(data.data()) != kResultOk) return false;
    const uint8_t status = data[smart::kSelfTestStatusOffset];
    fView->SetGauge(SelfTestGauge(status));
    fView->SetTestText(SelfTestStatusText(status));
    return true;
}

void TSmartTest::ReportProgress(const smart::Sector& data) {
    ReportStatus("", "", "", "", SelfTestPercent(data[smart::kSelfTestStatusOffset]), kStatusState);
}

void TSmartTest::WaitSeconds(uint32_t count) {
    for (uint32_t i = 0; i < count && !Terminated(); ++i) {
        fSleep(500);
        if (StopPressed() || Terminated()) return;
        fSleep(500);
        if (StopPressed()) return;
    }
}

void TSmartTest::Abort(smart::Sector& data) {
    IDisk& disk = *FOwner.DiskDev();
    disk.DisableSMART();
    disk.EnableSMART();
    disk.SMARTTest(kSelfTestAbort);
    if (ShowStatus(data)) ReportProgress(data);
}

void TSmartTest::Execute() {
    IDisk& disk = *FOwner.DiskDev();
    ReportStatus("", "", "", "", kTextOpenDisk, kStatusDisk);
    PutDevInfo();
    ReportStatus("", "", StatusTimeNow(), "", kTextExecuting, kStatusState);

    smart::Sector data{};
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
            if (!ShowStatus(data)) {
                // Without the status nobody can tell whether the test finished.
                ReportStatus("", "", StatusTimeNow(), "", kTextError, kStatusState);
                readFailed = true;
                break;
            }
            ReportProgress(data);
            if (!SelfTestInProgress(data[smart::kSelfTestStatusOffset]) || Terminated()) break;
            WaitSeconds(fKind.pollSeconds);
        }
        if (!readFailed) {
            if (StopPressed()) Abort(data);
            ReportStatus("", "", "", StatusTimeNow(), kTextCloseDisk, kStatusDisk);
            ReportStatus("", "", "", "", kTextFinished, kStatusFinished);
        }
    }
    ShowStatus(data);
    fView.reset();
    FOwner.Manager().WorkerEnded(FOwner, false);
}

}  // namespace kv
