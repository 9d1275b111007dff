// The surface test's arithmetic: graph step widths, block
// layout of a range, butterfly order and the erase pattern.
#pragma once

#include <cstdint>
#include <string>

#include "tasks/TimeClasses.h"

namespace kv {

// Graph step width in LBAs for a range of shiftLBA LBAs (never 0).
int64_t GraphStepWidth(int64_t shiftLBA);

// One block travels in one command, whose length field has 32 bits.
inline constexpr int64_t kMaxBlockBytes = 0xFFFFFFFF;

enum class TSurfaceMode : uint8_t { smVerify, smRead, smButterfly, smErase, smUnknown };

// Speed of lbas sectors of sectorSize bytes done in micros microseconds, in
// kilobytes (1,024 bytes) per second, fraction dropped; micros below 1 count as 1.
int64_t KilobytesPerSecond(int64_t lbas, int64_t micros, int64_t sectorSize);

// A range split into whole blocks and a partial last block.
struct TBlockLayout {
    int64_t StartLBA = 0, EndLBA = 0, SecNum = 0;
    int64_t ShiftLBA = 0;  // LBAs in the range
    int64_t LBA = 0;       // whole blocks
    int64_t TruncLBA = 0;  // LBAs of the partial last block
};
TBlockLayout MakeBlockLayout(int64_t startLBA, int64_t endLBA, int64_t secNum);

// Start LBA of the block processed index-th (from 0; the partial block, if any,
// is the last): in order along the range, or for butterfly reads front and
// back blocks in turn with the partial block in the gap between the halves.
int64_t BlockStartOf(const TBlockLayout& layout, TSurfaceMode mode, int64_t index);

// Butterfly order: first block of the range, last, second, last but one ...
class TButterfly {
public:
    TButterfly(int64_t startLBA, int64_t endLBA, int64_t secNum);
    // Start LBA of the next block; advances.
    int64_t Next();
    // Start LBA of the block Next() will give.
    int64_t Peek() const { return fReverse ? fBack : fFront; }

private:
    int64_t fStart, fEnd, fSecNum;
    int64_t fFront, fBack;
    bool fReverse = false;
};

// Fills buffer (sectors × sectorSize bytes) with the erase pattern of the
// sectors from firstLBA on: '#' everywhere, "Kelvora" and nine blanks at byte
// 16 and the LBA left-justified in 16 characters at byte 240 of each sector,
// both as UTF-16LE.
void BuildErasePattern(uint8_t* buffer, int64_t sectors, int64_t sectorSize, int64_t firstLBA);

inline constexpr const char* kEraseMarker = "Kelvora         ";

// Log lines.
std::string SlowBlockLine(int64_t startLBA, int64_t ms);  // "Block start at N time Mms"
std::string BadBlockLine(int64_t startLBA);               // "Bad block found, start LBA : N"
// The last line of a run that did not cover its range: how far it got.
std::string StoppedLine(int percent, int64_t blocksDone, int64_t blocks);  // "Stopped at P%: D of N blocks tested"
// The line of a run that ended because the disk left the system.
std::string DiskGoneLine(int64_t startLBA, const std::string& error);  // "Disk gone at LBA N (error): the test ends"

}  // namespace kv
