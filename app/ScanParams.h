// The checks of the scan parameter page: three boxes read as signed 64-bit
// decimal numbers, the block size held to the size, and a range that must lie
// on the disk.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::app {

inline constexpr const char* kErrorInput = "Error input parameters, disk";
inline constexpr const char* kErrorNoSectors = "You must specify at least 1 sector to read.";
inline constexpr int64_t kMaxBlockSize = 65535;  // sectors: one command's worth, and a buffer that fits
inline constexpr const char* kErrorBlockTooLarge = "The block size can be at most 65535 sectors.";
inline constexpr const char* kErrorStarting = "Error Starting Surface Test";

struct TScanParams {
    bool ok = false;
    QString message;  // why the input was refused
    int64_t first = 0;
    int64_t size = 0;
    int64_t blockSize = 0;
};

// A box that is not a number reads as -1.
int64_t ReadScanBox(const QString& text);

// diskLBA: the number of sectors of the disk.
TScanParams CheckScanParams(const QString& first, const QString& size, const QString& blockSize, int64_t diskLBA);

// "256" up to 2^28 - 1 sectors, "1024" above.
QString DefaultBlockSize(int64_t diskLBA);

}  // namespace kv::app
