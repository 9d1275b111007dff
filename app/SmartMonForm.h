// The temperature monitor's window: the airflow and the drive's temperature
// in large figures, the window's opacity, an alert threshold, and the
// temperature in an icon of the notification area.
#pragma once

#include <QWidget>

#include <atomic>
#include <string>

#include "tasks/ISmartMonView.h"

class QLabel;
class QSlider;
class QSpinBox;
class QSystemTrayIcon;

namespace kv::app {

class TfmSmartMonForm : public QWidget, public ISmartMonView {
    Q_OBJECT
public:
    // caption: the drive's description; settingsPath: where the alert threshold is kept ("" for nowhere).
    TfmSmartMonForm(const QString& caption, std::string settingsPath, QWidget* parent = nullptr);
    ~TfmSmartMonForm() override;

    // ISmartMonView
    void SetAirTemperature(const std::string& text) override;
    void SetHDATemperature(const std::string& text) override;
    void AddTrayIcon(const std::string& text, const std::string& tip) override;
    void ModifyTrayIcon(const std::string& text) override;
    void DeleteTrayIcon() override;
    void TemperatureAlert(const std::string& text, int32_t threshold) override;
    int32_t AlertThreshold() const override { return fThreshold.load(); }

    QSystemTrayIcon* TrayIcon() const { return fTray; }
    QString TrayText() const { return fTrayText; }
    QString LastAlert() const { return fLastAlert; }

    QLabel* lbAirTemperature;
    QLabel* lbHDATemperature;
    QSlider* Trans;
    QSpinBox* edAlert;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TransChange(int position);
    void AlertChange(int degrees);

    std::string fSettingsPath;
    QSystemTrayIcon* fTray = nullptr;
    QString fTrayText;
    QString fLastAlert;
    std::atomic<int32_t> fThreshold{0};
};

}  // namespace kv::app
