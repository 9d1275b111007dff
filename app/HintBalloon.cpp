/*
 * Shows a framed label as a separate window that takes no focus, and hides it by timer or by a
 * click.
 */
#include "app/HintBalloon.h"

#include "app/UiScale.h"

namespace kv::app {

THintBalloon::THintBalloon(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("HintBalloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    KeepRelativeFont(this, 1.0, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFFF6BF));
    pal.setColor(QPalette::WindowText, QColor(0x3A3000));
    setPalette(pal);
    fHide.setSingleShot(true);
    connect(&fHide, &QTimer::timeout, this, &QWidget::hide);
}

void THintBalloon::ShowAt(const QPoint& globalPos, const QString& text, int ms) {
    // Set on each showing, so the margin follows the current scale; adjustSize must come after
    // both it and the text.
    setMargin(Px(6));
    setText(text);
    adjustSize();
    move(globalPos);
    show();
    raise();
    // Starting a running timer restarts it, so a second hint gets its full time.
    fHide.start(ms);
}

void THintBalloon::mousePressEvent(QMouseEvent*) { hide(); }

}  // namespace kv::app
