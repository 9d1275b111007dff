// A monitor window without a screen: keeps what the worker showed, for tests
// and the terminal front end (which derives from it to print as it goes).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tasks/ISmartMonView.h"

namespace kv {

class THeadlessSmartMonView : public ISmartMonView {
public:
    void SetAirTemperature(const std::string& text) override;
    void SetHDATemperature(const std::string& text) override;
    void AddTrayIcon(const std::string& text, const std::string& tip) override;
    void ModifyTrayIcon(const std::string& text) override;
    void DeleteTrayIcon() override;
    void TemperatureAlert(const std::string& text, int32_t threshold) override;
    int32_t AlertThreshold() const override { return fThreshold.load(); }

    void SetAlertThreshold(int32_t degrees) { fThreshold.store(degrees); }

    struct Shown {
        std::vector<std::string> air, hda, tray, alerts;  // every text, in order
        std::string tip;
        bool trayPresent = false;
        int trayAdds = 0;
    };
    Shown What() const;  // a copy, thread-safe

private:
    mutable std::mutex fMutex;
    Shown fShown;
    std::atomic<int32_t> fThreshold{0};
};

}  // namespace kv
