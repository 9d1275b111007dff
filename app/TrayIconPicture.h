// The temperature monitor's notification-area icon: the temperature in pale
// grey-blue on dark slate, drawn for each size a notification area uses so
// the platform picks one that needs no scaling.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kv::app {

inline constexpr QRgb kTrayBackground = 0x363C4B;
inline constexpr QRgb kTrayText = 0xCDD5DE;

// One picture, size by size pixels: the text centred, bold, as large as fits.
QPixmap TrayPicture(const QString& text, int size);
QIcon MakeTrayIcon(const QString& text);

}  // namespace kv::app
