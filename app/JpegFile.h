// Colour JPEG files through libjpeg.
#pragma once

#include <QImage>
#include <QString>

namespace kv::app {

// Writes (creates or overwrites) path; false when the file cannot be written.
bool WriteJpeg(const QImage& image, const QString& path, int quality);

}  // namespace kv::app
