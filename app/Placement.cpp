/*
 * Centres a window, frame included, on the primary screen, whose origin need not be zero; without
 * a screen nothing moves.
 */
#include "app/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv::app {

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QSize w = window->frameGeometry().size();
    window->move(s.x() + (s.width() - w.width()) / 2, s.y() + (s.height() - w.height()) / 2);
}

}  // namespace kv::app
