#include "app/TrayIconPicture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <set>

namespace kv::app {

QPixmap TrayPicture(const QString& text, int size) {
    QPixmap picture(size, size);
    picture.fill(QColor(kTrayBackground));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // Ten pixels of sixteen, smaller when three digits would not fit.
    int pixels = std::max(5, size * 10 / 16);
    font.setPixelSize(pixels);
    while (pixels > 5 && QFontMetrics(font).horizontalAdvance(text) > size) font.setPixelSize(--pixels);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(kTrayText));
    p.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

QIcon MakeTrayIcon(const QString& text) {
    // The platform's small icon size at the screen's pixel ratio, and the sizes notification areas use.
    std::set<int> sizes{16, 22, 24, 32, 48, 64};
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    sizes.insert(int(QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) * ratio));
    QIcon icon;
    for (int s : sizes) icon.addPixmap(TrayPicture(text, s));
    return icon;
}

}  // namespace kv::app
