/*
 * Polls the drive about once a minute and passes each reading to the view until a stop request or
 * a failed read ends the loop. Either way the tray icon is removed, the view is released and the
 * end is reported to the task manager, which then marks the drive as no longer busy.
 */
#include "tasks/TSMARTMon.h"

#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

TSMARTMon::TSMARTMon(TTestTaskItem& owner, std::shared_ptr<ISmartMonView> view, SleepFn sleep)
    : TDriveWorker(owner, std::move(sleep)), fView(std::move(view)) {}

TSMARTMon::~TSMARTMon() { Shutdown(); }

void TSMARTMon::WaitSeconds(uint32_t count) {
    // Each second is slept in two halves, so a stop request is noticed after one half-second nap
    // and not at the end of the minute.
    for (uint32_t i = 0; i < count && !Terminated(); ++i) {
        fSleep(500);
        if (Terminated()) return;
        fSleep(500);
    }
}

void TSMARTMon::Show(const std::vector<TTemperatureShow>& shows) {
    const TTemperatureShow* icon = nullptr;  // what the icon shows last: the drive's temperature
    for (const auto& s : shows) {
        if (Terminated()) return;
        const std::string text = TemperatureText(s.degrees);
        switch (s.target) {
            case TTemperatureTarget::Air: fView->SetAirTemperature(text); break;
            case TTemperatureTarget::HDA: fView->SetHDATemperature(text); break;
            case TTemperatureTarget::Tray:
                fView->ModifyTrayIcon(text);
                icon = &s;
                break;
        }
    }
    if (!icon) return;
    // One alert each time the temperature rises above the threshold.
    const int32_t threshold = fView->AlertThreshold();
    // The test for a positive threshold comes first, so zero or a negative value turns alerts off
    // and never reaches the unsigned cast. With a threshold of 50, the readings 49, 51, 52, 50, 51
    // alert at both 51s.
    const bool above = threshold > 0 && icon->degrees > uint64_t(threshold);
    if (above && !fAlerted) fView->TemperatureAlert(TemperatureText(icon->degrees), threshold);
    fAlerted = above;
}

void TSMARTMon::Execute() {
    const DiskRef disk = FOwner.DiskDev();
    ReportStatus("", "", "", "", kTextOpenDisk, kStatusDisk);
    fSleep(200);
    PutDevInfo();
    const std::string startTime = StatusTimeNow();
    ReportStatus("", "", startTime, "", kTextExecuting, kStatusState);
    fView->AddTrayIcon("00", disk->Model());
    while (!Terminated()) {
        const TTemperatureReading reading = ReadTemperatures(*disk);
        if (!reading.ok) {
            ReportStatus("", "", startTime, "", kTextError, kStatusState);
            break;
        }
        if (Terminated()) break;
        Show(reading.shows);
        WaitSeconds(60);
    }
    fView->DeleteTrayIcon();
    fView.reset();
    FOwner.Manager().WorkerEnded(FOwner, false);
}

}  // namespace kv
