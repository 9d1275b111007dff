/*
 * Pins down, with tables of inputs and expected results, the arithmetic a surface test rests on:
 * timing classes, block layout and order, speed, graph step, erase pattern, log texts and picture
 * numbers. The functions are called directly, with no drive or worker thread. Block starts are
 * checked both against literal lists and against TButterfly, so the direct formula for box k and
 * the stepping order cannot drift apart. Ranges are given by first and last LBA, both inclusive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tasks/BlockKinds.h"
#include "tasks/ISurfaceTestView.h"
#include "tasks/SurfaceMath.h"

namespace kv {
namespace {

TEST(SurfaceMath, TimeClassBoundaries) {
    // The values sit on both sides of each bound, in microseconds. A bound belongs to the class
    // above it: 4999 is still '0', 5000 is already '1'.
    const struct {
        int64_t mks;
        char kind;
    } cases[] = {{1, '0'},      {4999, '0'},   {5000, '1'},   {9999, '1'},   {10000, '2'},
                 {19999, '2'},  {20000, '3'},  {49999, '3'},  {50000, '4'},  {149999, '4'},
                 {150000, '5'}, {499999, '5'}, {500000, '6'}, {9000000, '6'}};
    for (const auto& c : cases) EXPECT_EQ(TimeClassKind(c.mks), c.kind) << c.mks;
}

// The terminal's progress line names each class by its bound; the record carries the counters in class order.
TEST(SurfaceMath, TimeClassShortLabelsAndCountersInClassOrder) {
    const char* labels[] = {"<5", "<10", "<20", "<50", "<150", "<500", ">500"};
    for (int k = 0; k < kTimeClassCount; ++k) EXPECT_EQ(TimeClassShortLabel(k), labels[k]) << k;
    TUpdParams u;
    // The counters are filled by position: the fifth value lands in lT150, the seventh, for the
    // open class labelled ">500", in lT1000.
    u.SetClasses({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(u.lT5, 1);
    EXPECT_EQ(u.lT150, 5);
    EXPECT_EQ(u.lT1000, 7);
    EXPECT_EQ(u.Classes(), (TTimeClassCounts{1, 2, 3, 4, 5, 6, 7}));
}

// Box k of the map and the block the worker processed k-th.
TEST(SurfaceMath, BlockStartOfEachBox) {
    // In a butterfly the partial block comes last and fills the gap in the middle. Range 0 to 104
    // holds ten whole blocks and 5 LBAs: the front ones end at 49, the back ones begin at 55, so
    // the partial one starts at 50.
    const struct {
        TSurfaceMode mode;
        int64_t start, end, block;
        std::vector<int64_t> starts;
    } cases[] = {
        {TSurfaceMode::smRead, 100, 1099, 256, {100, 356, 612, 868}},
        {TSurfaceMode::smVerify, 0, 99, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {TSurfaceMode::smButterfly, 0, 99, 10, {0, 90, 10, 80, 20, 70, 30, 60, 40, 50}},
        {TSurfaceMode::smButterfly, 0, 104, 10, {0, 95, 10, 85, 20, 75, 30, 65, 40, 55, 50}},
        {TSurfaceMode::smButterfly, 0, 94, 10, {0, 85, 10, 75, 20, 65, 30, 55, 40, 50}},
        {TSurfaceMode::smButterfly, 5, 5, 1, {5}},
        {TSurfaceMode::smButterfly, 0, 14, 10, {0, 10}},
    };
    for (const auto& c : cases) {
        const TBlockLayout l = MakeBlockLayout(c.start, c.end, c.block);
        ASSERT_EQ(l.LBA + (l.TruncLBA > 0 ? 1 : 0), static_cast<int64_t>(c.starts.size())) << c.end;
        for (size_t k = 0; k < c.starts.size(); ++k)
            EXPECT_EQ(BlockStartOf(l, c.mode, static_cast<int64_t>(k)), c.starts[k]) << c.end << " box " << k;
    }
}

// The whole blocks of a butterfly read come in TButterfly's order.
TEST(SurfaceMath, BlockStartOfFollowsTheButterflyOrder) {
    // The ends include 0, too short for a whole block, and 9, 10, 19, 20, which lie just at and
    // past a whole number of blocks.
    for (const int64_t end : {0, 1, 9, 10, 19, 20, 21, 99, 100, 1000, 1009}) {
        const TBlockLayout l = MakeBlockLayout(0, end, 10);
        TButterfly order(0, end, 10);
        for (int64_t k = 0; k < l.LBA; ++k)
            EXPECT_EQ(BlockStartOf(l, TSurfaceMode::smButterfly, k), order.Next()) << end;
    }
}

TEST(SurfaceMath, KilobytesPerSecondBySectorSize) {
    // Results are rounded down: 3 sectors of 512 bytes in a second are 1.5 KB and give 1. A time
    // of 0 counts as one microsecond, so 1024 KB give 1024000000 instead of a division by zero.
    const struct {
        int64_t lbas, micros, sectorSize, kbs;
    } cases[] = {
        {5000, 5000, 512, 500000}, {5000, 5000, 4096, 4000000}, {3, 1000000, 512, 1},      {1, 1000000, 512, 0},
        {1, 1000000, 4096, 4},     {2048, 0, 512, 1024000000},  {1000, 3000000, 512, 166}, {1000, 3000000, 520, 169},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KilobytesPerSecond(c.lbas, c.micros, c.sectorSize), c.kbs)
            << c.lbas << " " << c.micros << " " << c.sectorSize;
}

TEST(SurfaceMath, GraphStepWidths) {
    // Upper bounds are inclusive: 1000000 still has width 5000, 1000001 has 10000. The last two
    // rows both equal the range divided by 500.
    const struct {
        int64_t shift, width;
    } cases[] = {{1, 5000},
                 {1000000, 5000},
                 {1000001, 10000},
                 {5000000, 10000},
                 {10000000, 20000},
                 {50000000, 75000},
                 {100000000, 150000},
                 {1000000000, 1500000},
                 {3000000000, 4500000},
                 {5000000000, 7000000},
                 {10000000000, 15000000},
                 {10000000001, 20000000},
                 {3907029168ll * 4, 3907029168ll * 4 / 500}};
    for (const auto& c : cases) EXPECT_EQ(GraphStepWidth(c.shift), c.width) << c.shift;
}

TEST(SurfaceMath, ThousandLbasInBlocksOf256) {
    // Three blocks of 256 cover 768 of the 1000 LBAs, which leaves 232.
    const TBlockLayout l = MakeBlockLayout(5000, 5999, 256);
    EXPECT_EQ(l.ShiftLBA, 1000);
    EXPECT_EQ(l.LBA, 3);
    EXPECT_EQ(l.TruncLBA, 232);
}

TEST(SurfaceMath, ButterflyOverTenBlocks) {
    TButterfly b(0, 999, 100);
    std::vector<int64_t> order;
    for (int k = 0; k < 10; ++k) order.push_back(b.Next());
    EXPECT_EQ(order, (std::vector<int64_t>{0, 900, 100, 800, 200, 700, 300, 600, 400, 500}));
}

std::string Utf16At(const std::vector<uint8_t>& buf, size_t at, size_t chars) {
    std::string s;
    for (size_t k = 0; k < chars; ++k) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(buf[at + 2 * k + 1], 0) << at + 2 * k + 1;
        s.push_back(static_cast<char>(buf[at + 2 * k]));
    }
    return s;
}

TEST(SurfaceMath, ErasePatternOfEverySector) {
    for (int64_t sectorSize : {512, 4096}) {
        std::vector<uint8_t> buf(static_cast<size_t>(3 * sectorSize), 0);
        BuildErasePattern(buf.data(), 3, sectorSize, 123456788);
        for (int s = 0; s < 3; ++s) {
            const size_t base = static_cast<size_t>(s * sectorSize);
            EXPECT_EQ(Utf16At(buf, base + 16, 16), "Kelvora         ");
            EXPECT_EQ(Utf16At(buf, base + 240, 16), std::to_string(123456788 + s) + std::string(7, ' '));
            for (size_t b = 0; b < static_cast<size_t>(sectorSize); ++b) {
                const bool marker = (b >= 16 && b < 48) || (b >= 240 && b < 272);
                if (!marker) {
                    // ASSERT stops at the first wrong byte instead of reporting thousands. The
                    // buffer began as zeros, so a byte left unwritten fails here too.
                    ASSERT_EQ(buf[base + b], 0x23) << "sector " << s << " byte " << b;
                }
            }
        }
    }
}

TEST(SurfaceMath, LogLines) {
    EXPECT_EQ(SlowBlockLine(1000512, 52), "Block start at 1000512 time 52ms");
    EXPECT_EQ(BadBlockLine(768), "Bad block found, start LBA : 768");
}

TEST(BlockKinds, PicturesByKind) {
    for (const auto& k : kBlockKinds) EXPECT_EQ(KindPicture(k.kind), k.picture);
    // '7' lies just past the last time class, '6', and falls back to picture 7 like 'X'.
    EXPECT_EQ(KindPicture('X'), 7);
    EXPECT_EQ(KindPicture('7'), 7);
}

}  // namespace
}  // namespace kv
