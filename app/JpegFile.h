// Colour JPEG files through libjpeg.
#pragma once

#include <QImage>
#include <QString>

namespace kv::app {

// Writes (creates or replaces) path; false when the image cannot be encoded or
// the file cannot be written (an earlier file then stays as it was).
bool WriteJpeg(const QImage& image, const QString& path, int quality);

}  // namespace kv::app
