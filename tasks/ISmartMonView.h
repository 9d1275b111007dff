// What the temperature monitor's worker needs of its window: the two
// temperature labels, an icon with the temperature in the platform's
// notification area, and the user's alert threshold. The desktop window
// implements it; tests and the terminal front end implement it without a screen.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ISmartMonView {
public:
    virtual ~ISmartMonView() = default;

    // Synchronous calls from the worker: each runs on the user interface thread
    // and returns when done.
    virtual void SetAirTemperature(const std::string& text) = 0;  // lbAirTemperature
    virtual void SetHDATemperature(const std::string& text) = 0;  // lbHDATemperature
    // The notification-area icon showing text, with the drive's model as its tip.
    // Adding may fail (no notification area): the monitor goes on without it.
    virtual void AddTrayIcon(const std::string& text, const std::string& tip) = 0;
    virtual void ModifyTrayIcon(const std::string& text) = 0;
    virtual void DeleteTrayIcon() = 0;
    // The drive's temperature went above the alert threshold.
    virtual void TemperatureAlert(const std::string& text, int32_t threshold) = 0;

    // Polled by the worker from its own thread: cheap and thread-safe.
    // Degrees Celsius above which the user wants an alert; 0: no alerts.
    virtual int32_t AlertThreshold() const = 0;
};

}  // namespace kv
