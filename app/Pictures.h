// The program's pictures (SVG resources) and the drive picture of a disk.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstdint>

namespace kv::app {

// The drive box picture for a DiskType; an SSD gets picture 7 whatever its type.
int DrivePictureIndex(uint32_t diskType, bool isSSD);

// ":/icons/<name>.svg" as an icon that renders sharp at every size.
QIcon Picture(const QString& name);
QIcon DrivePicture(int index);

}  // namespace kv::app
