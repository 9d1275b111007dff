/*
 * Holds the surface test's calculations and log texts, with no input or output of its own.
 * MakeBlockLayout splits a range into whole blocks and a rest, and BlockStartOf finds a block's
 * place from that layout alone. TButterfly walks the butterfly order step by step instead, so the
 * two must agree on the whole blocks.
 */
#include "tasks/SurfaceMath.h"

#include <cstdio>
#include <cstring>

namespace kv {

std::string TimeClassShortLabel(int timeClass) {
    // The last class has no upper bound, so it shows the bound of the class before it with the
    // sign turned.
    const bool last = timeClass >= kTimeClassCount - 1;
    const int64_t bound = kTimeClassBounds[static_cast<size_t>(last ? kTimeClassCount - 2 : timeClass)];
    return (last ? ">" : "<") + std::to_string(bound / 1000);
}

int64_t GraphStepWidth(int64_t shiftLBA) {
    static constexpr struct {
        int64_t atMost, width;
    } kSteps[] = {
        {1'000'000, 5'000},         {5'000'000, 10'000},        {10'000'000, 20'000},
        {50'000'000, 75'000},       {100'000'000, 150'000},     {1'000'000'000, 1'500'000},
        {3'000'000'000, 4'500'000}, {5'000'000'000, 7'000'000}, {10'000'000'000, 15'000'000},
    };
    // Used beyond the table's last limit: 20,000,000,000 LBAs give steps of 40,000,000. The table
    // must stay in rising order, as the first limit that fits wins.
    int64_t width = shiftLBA / 500;
    for (const auto& s : kSteps) {
        if (shiftLBA <= s.atMost) {
            width = s.width;
            break;
        }
    }
    return width > 0 ? width : 1;
}

int64_t KilobytesPerSecond(int64_t lbas, int64_t micros, int64_t sectorSize) {
    // Products first: whole numbers stay exact, so an exact speed is not rounded down by one.
    const long double bytesTimesMillion = static_cast<long double>(lbas) * static_cast<long double>(sectorSize) * 1e6L;
    // For example, 2,048 sectors of 512 bytes in 1,000 microseconds give 1,024,000.
    return static_cast<int64_t>(bytesTimesMillion / (static_cast<long double>(micros > 0 ? micros : 1) * 1024.0L));
}

TBlockLayout MakeBlockLayout(int64_t startLBA, int64_t endLBA, int64_t secNum) {
    TBlockLayout l;
    l.StartLBA = startLBA;
    l.EndLBA = endLBA;
    l.SecNum = secNum;
    // Both ends belong to the range. LBAs 0 to 999 in blocks of 256 give ShiftLBA 1000, 3 whole
    // blocks and TruncLBA 232.
    l.ShiftLBA = endLBA - startLBA + 1;
    l.LBA = secNum > 0 ? l.ShiftLBA / secNum : 0;
    l.TruncLBA = l.ShiftLBA - l.LBA * secNum;
    return l;
}

int64_t BlockStartOf(const TBlockLayout& l, TSurfaceMode mode, int64_t index) {
    const bool butterfly = mode == TSurfaceMode::smButterfly;
    // The partial block. In butterfly order the front half has the odd block, so in the range 0 to
    // 999 it starts at 2 * 256 = 512 and ends just before the back block at 744.
    if (index >= l.LBA) return l.StartLBA + (butterfly ? (l.LBA + 1) / 2 : l.LBA) * l.SecNum;
    if (!butterfly) return l.StartLBA + index * l.SecNum;
    if (index % 2 == 0) return l.StartLBA + index / 2 * l.SecNum;
    // Odd indexes count back from the end of the range; index / 2 must be divided first to drop
    // the half.
    return l.EndLBA - l.SecNum + 1 - index / 2 * l.SecNum;
}

TButterfly::TButterfly(int64_t startLBA, int64_t endLBA, int64_t secNum)
    : fStart(startLBA), fEnd(endLBA), fSecNum(secNum), fFront(startLBA), fBack(endLBA - secNum + 1) {}

// Takes front and back in turn and gives no sign of the end, so the caller counts the blocks. On 0
// to 999 with 256 it gives 0, 744 and 256; a fourth call would give 488, not the partial block at
// 512.
int64_t TButterfly::Next() {
    int64_t at;
    if (!fReverse) {
        at = fFront;
        fFront += fSecNum;
        if (fFront + fSecNum > fEnd) fBack = fEnd - fSecNum + 1;
        fReverse = true;
    } else {
        at = fBack;
        fBack -= fSecNum;
        if (fBack < fStart) fBack = fStart;
        fReverse = false;
    }
    return at;
}

namespace {
void PutUtf16(uint8_t* at, const char* text, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        at[2 * k] = static_cast<uint8_t>(text[k]);
        at[2 * k + 1] = 0;
    }
}
}  // namespace

void BuildErasePattern(uint8_t* buffer, int64_t sectors, int64_t sectorSize, int64_t firstLBA) {
    std::memset(buffer, 0x23, static_cast<size_t>(sectors * sectorSize));
    for (int64_t s = 0; s < sectors; ++s) {
        uint8_t* sector = buffer + s * sectorSize;
        // Sixteen characters take 32 bytes, so the marker fills bytes 16 to 47 and the LBA bytes
        // 240 to 271. A sector must hold at least 272 bytes.
        PutUtf16(sector + 16, kEraseMarker, 16);
        char lba[24];
        std::snprintf(lba, sizeof lba, "%-16llu", static_cast<unsigned long long>(firstLBA + s));
        PutUtf16(sector + 240, lba, 16);
    }
}

std::string SlowBlockLine(int64_t startLBA, int64_t ms) {
    return "Block start at " + std::to_string(startLBA) + " time " + std::to_string(ms) + "ms";
}

std::string BadBlockLine(int64_t startLBA) { return "Bad block found, start LBA : " + std::to_string(startLBA); }

std::string DiskGoneLine(int64_t startLBA, const std::string& error) {
    return "Disk gone at LBA " + std::to_string(startLBA) + " (" + error + "): the test ends";
}

std::string StoppedLine(int percent, int64_t blocksDone, int64_t blocks) {
    return "Stopped at " + std::to_string(percent) + "%: " + std::to_string(blocksDone) + " of " +
           std::to_string(blocks) + " blocks tested";
}

}  // namespace kv
