/*
 * Chooses a drive's icon by its type code and loads icons from the program's resources.
 */
#include "app/Pictures.h"

namespace kv::app {

int DrivePictureIndex(uint32_t diskType, bool isSSD) {
    if (isSSD) return 7;
    if (diskType == 0x104) return 4;
    if (diskType == 0x108) return 6;
    if (diskType == 0x205) return 5;
    // Includes 0x205, so the test for that single code must come first.
    if (diskType >= 0x201 && diskType <= 0x20A) return 2;
    if (diskType >= 0x301 && diskType <= 0x305) return 3;
    if (diskType == 0x401) return 1;
    return 0;
}

QIcon Picture(const QString& name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(name)); }

QIcon DrivePicture(int index) { return Picture(QStringLiteral("drive%1").arg(index)); }

}  // namespace kv::app
