#include "app/ScanParams.h"

namespace kv::app {

int64_t ReadScanBox(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    return ok ? static_cast<int64_t>(v) : -1;
}

TScanParams CheckScanParams(const QString& first, const QString& size, const QString& blockSize, int64_t diskLBA) {
    TScanParams p;
    p.first = ReadScanBox(first);
    p.size = ReadScanBox(size);
    p.blockSize = ReadScanBox(blockSize);
    // Any negative first sector or size is as wrong as -1: there is no such range.
    if (p.first < 0 || p.size < 0 || p.blockSize == -1) {
        p.message = QLatin1String(kErrorInput);
        return p;
    }
    if (p.blockSize > p.size) p.blockSize = p.size;
    if (p.blockSize < 1) {
        p.message = QLatin1String(kErrorNoSectors);
        return p;
    }
    if (p.blockSize > kMaxBlockSize) {
        p.message = QLatin1String(kErrorBlockTooLarge);
        return p;
    }
    // A range past the last sector would fail block after block (or, erasing, wrap nowhere useful).
    if (p.first >= diskLBA || p.size > diskLBA - p.first) {
        p.message = QStringLiteral(
                        "The range goes past the end of the disk: the disk has %1 sectors "
                        "(LBA 0 to %2).")
                        .arg(static_cast<qlonglong>(diskLBA))
                        .arg(static_cast<qlonglong>(diskLBA - 1));
        return p;
    }
    p.ok = true;
    return p;
}

QString DefaultBlockSize(int64_t diskLBA) {
    return diskLBA <= 268435455 ? QStringLiteral("256") : QStringLiteral("1024");
}

}  // namespace kv::app
