// A yellow hint shown over a control for a given time. Unlike a tool tip it
// stays up while the window around it changes (a page switch right after a
// click would close a tool tip at once).
#pragma once

#include <QLabel>
#include <QTimer>

namespace kv::app {

class THintBalloon : public QLabel {
    Q_OBJECT
public:
    explicit THintBalloon(QWidget* parent = nullptr);
    // Shows text with its top left at a point of the screen, hidden after ms.
    void ShowAt(const QPoint& globalPos, const QString& text, int ms);

protected:
    void mousePressEvent(QMouseEvent* event) override;  // a click dismisses it

private:
    QTimer fHide;
};

}  // namespace kv::app
