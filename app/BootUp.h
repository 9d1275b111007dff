// The start-up splash window; it shows the start-up statuses.
#pragma once

#include <QLabel>
#include <QWidget>

#include "disk/Startup.h"

namespace kv::app {

class TfmBootUp : public QWidget, public IStartupStatusView {
    Q_OBJECT
public:
    explicit TfmBootUp(QWidget* parent = nullptr);

    // Set the label, let it repaint, and pause 20 ms so the text can be read.
    void ShowStatus(const std::string& text) override;
    void ShowDetail(const std::string& text) override;

    QLabel* lbMain;
    QLabel* lbAdd;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(QLabel* label, const std::string& text);
};

}  // namespace kv::app
