// The window of a SMART self-test: what runs, the drive's self-test status,
// the progress in tenths and a Stop button that aborts the drive's test.
#pragma once

#include <QWidget>

#include <atomic>

#include "tasks/ISmartTestView.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;

namespace kv::app {

class TfmSmartTest : public QWidget, public ISmartTestView {
    Q_OBJECT
public:
    // caption: the drive's description.
    explicit TfmSmartTest(const QString& caption, QWidget* parent = nullptr);

    // ISmartTestView
    void SetDescription(const std::string& text) override;
    void SetTestText(const std::string& text) override;
    void SetGauge(int tenths) override;
    int32_t btStopModalResult() const override { return fStop.load(); }

    // Also the task menu's "Stop Task".
    void btStopClick();

    QToolButton* btStop;
    QLabel* lbDescription;
    QLabel* lbTest;
    QProgressBar* SmTestGauge;
    QStatusBar* sStatusBar1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::atomic<int32_t> fStop{0};
};

}  // namespace kv::app
