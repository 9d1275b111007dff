/*
 * Records what the monitor worker shows in one Shown record under one mutex; What() copies the
 * whole record under the same lock, so a reader gets texts and tray state of the same moment.
 */
#include "tasks/THeadlessSmartMonView.h"

namespace kv {

void THeadlessSmartMonView::SetAirTemperature(const std::string& text) {
    std::lock_guard lock(fMutex);
    fShown.air.push_back(text);
}

void THeadlessSmartMonView::SetHDATemperature(const std::string& text) {
    std::lock_guard lock(fMutex);
    fShown.hda.push_back(text);
}

void THeadlessSmartMonView::AddTrayIcon(const std::string& text, const std::string& tip) {
    std::lock_guard lock(fMutex);
    fShown.tray.push_back(text);
    fShown.tip = tip;
    fShown.trayPresent = true;
    ++fShown.trayAdds;
}

void THeadlessSmartMonView::ModifyTrayIcon(const std::string& text) {
    std::lock_guard lock(fMutex);
    fShown.tray.push_back(text);
}

void THeadlessSmartMonView::DeleteTrayIcon() {
    std::lock_guard lock(fMutex);
    // Drops just the flag: the tray texts, the tip and the add count stay readable after the icon
    // has gone.
    fShown.trayPresent = false;
}

void THeadlessSmartMonView::TemperatureAlert(const std::string& text, int32_t) {
    std::lock_guard lock(fMutex);
    fShown.alerts.push_back(text);
}

THeadlessSmartMonView::Shown THeadlessSmartMonView::What() const {
    std::lock_guard lock(fMutex);
    return fShown;
}

}  // namespace kv
