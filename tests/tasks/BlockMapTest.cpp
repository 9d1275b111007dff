// The kept block map: what goes in comes back (every storage form, across
// chunk edges, in odd batch sizes), the worst kind of any range, the bound on
// its size, and readers while the writer appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tasks/TBlockMap.h"

namespace kv {
namespace {

constexpr int64_t kChunk = TBlockMap::kChunkBlocks;

// How bad a kind is: '0'..'6' by time, anything else counts (and reads back) as 'B'.
int Severity(char kind) { return kind >= '0' && kind <= '6' ? kind - '0' : 7; }
char Normal(char kind) { return Severity(kind) == 7 ? 'B' : kind; }

struct Pattern {
    const char* name;
    std::function<char(int64_t, std::mt19937&)> kindAt;
    double maxBytesPerBlock;  // storage bound for this pattern
};

const std::vector<Pattern>& Patterns() {
    static const std::vector<Pattern> patterns = {
        {"healthy", [](int64_t, std::mt19937&) { return '0'; }, 0.02},
        // A healthy disk with now and then a slower block.
        {"sprinkled", [](int64_t i, std::mt19937&) { return i % 997 == 5 ? '2' : '0'; }, 0.05},
        // A dead stretch: long runs of bad blocks, then good ones.
        {"dead stretch", [](int64_t i, std::mt19937&) { return i / 50000 % 2 ? 'B' : '1'; }, 0.02},
        // Every block differs from the last: nothing compresses.
        {"alternating", [](int64_t i, std::mt19937&) { return "0B6"[i % 3]; }, 0.5},
        {"random", [](int64_t, std::mt19937& rng) { return "0123456B"[rng() % 8]; }, 0.5},
        // Bytes that are no kind are drawn as bad and read back as 'B'.
        {"foreign bytes", [](int64_t i, std::mt19937&) { return i % 5 == 0 ? 'X' : '3'; }, 0.5},
    };
    return patterns;
}

std::vector<char> Make(const Pattern& p, int64_t n) {
    std::mt19937 rng(7);
    std::vector<char> kinds(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) kinds[static_cast<size_t>(i)] = p.kindAt(i, rng);
    return kinds;
}

void Fill(TBlockMap& map, const std::vector<char>& kinds) {
    // Batch sizes as the map drawer sees them: whatever the ring buffer held.
    std::mt19937 rng(11);
    size_t at = 0;
    while (at < kinds.size()) {
        const size_t n = std::min<size_t>(kinds.size() - at, 1 + rng() % 150000);
        map.Append(kinds.data() + at, n);
        at += n;
    }
}

char BruteWorst(const std::vector<char>& kinds, int64_t first, int64_t n) {
    int worst = -1;
    for (int64_t i = std::max<int64_t>(first, 0); i < first + n && i < static_cast<int64_t>(kinds.size()); ++i)
        worst = std::max(worst, Severity(kinds[static_cast<size_t>(i)]));
    return worst < 0 ? 0 : worst == 7 ? 'B' : static_cast<char>('0' + worst);
}

TEST(BlockMap, KindsComeBackInEveryStorageForm) {
    const int64_t n = 5 * kChunk + 1234;  // whole chunks and a chunk being filled
    for (const Pattern& p : Patterns()) {
        const auto kinds = Make(p, n);
        TBlockMap map(n);
        Fill(map, kinds);
        ASSERT_EQ(map.Count(), n) << p.name;
        std::vector<char> back(static_cast<size_t>(n));
        map.CopyOut(0, back.size(), back.data());
        std::vector<char> expected(kinds.size());
        std::transform(kinds.begin(), kinds.end(), expected.begin(), Normal);
        EXPECT_TRUE(back == expected) << p.name;
        // Pieces that start and end inside chunks, across chunk edges.
        for (const int64_t first : {int64_t(0), kChunk - 3, 2 * kChunk + 17, 5 * kChunk - 1, n - 5}) {
            std::vector<char> piece(7);
            map.CopyOut(first, piece.size(), piece.data());
            for (size_t k = 0; k < piece.size() && first + int64_t(k) < n; ++k)
                EXPECT_EQ(piece[k], expected[static_cast<size_t>(first) + k]) << p.name << " at " << first + int64_t(k);
            EXPECT_EQ(map.At(first), expected[static_cast<size_t>(first)]) << p.name;
        }
    }
}

TEST(BlockMap, WorstKindOfAnyRange) {
    const int64_t n = 3 * kChunk + 999;
    std::mt19937 rng(3);
    for (const Pattern& p : Patterns()) {
        const auto kinds = Make(p, n);
        TBlockMap map(n + 500);  // room left: the blocks past the end are not held yet
        Fill(map, kinds);
        for (int trial = 0; trial < 200; ++trial) {
            const int64_t first = static_cast<int64_t>(rng() % static_cast<uint32_t>(n + 100)) - 50;
            const int64_t len = 1 + static_cast<int64_t>(rng() % (trial % 2 ? 300u : 200000u));
            EXPECT_EQ(map.WorstKind(first, len), BruteWorst(kinds, first, len)) << p.name << " " << first << "+" << len;
        }
        // An overview row: cells across chunk edges and past the held blocks.
        const int64_t cellBlocks = 7001;
        const size_t cells = static_cast<size_t>(n / cellBlocks + 3);
        std::vector<char> row(cells, '?');
        map.WorstKinds(-10, cellBlocks, cells, row.data());
        for (size_t c = 0; c < cells; ++c)
            EXPECT_EQ(row[c], BruteWorst(kinds, -10 + int64_t(c) * cellBlocks, cellBlocks)) << p.name << " cell " << c;
        EXPECT_EQ(row.back(), 0) << "a cell with no block held yet";
    }
}

TEST(BlockMap, StorageStaysWithinItsBoundPerPattern) {
    const int64_t n = 64 * kChunk;
    for (const Pattern& p : Patterns()) {
        TBlockMap map(n);
        Fill(map, Make(p, n));
        const double perBlock = static_cast<double>(map.StorageBytes()) / static_cast<double>(n);
        EXPECT_LE(perBlock, p.maxBytesPerBlock) << p.name;
    }
}

TEST(BlockMap, BlocksBeyondTheCapacityAreDropped) {
    TBlockMap map(5);
    map.Append("0123456", 7);
    EXPECT_EQ(map.Count(), 5);
    EXPECT_EQ(map.WorstKind(0, 100), '4');
    TBlockMap empty(0);
    empty.Append("B", 1);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.WorstKind(0, 10), 0);
}

TEST(BlockMap, ReadersSeeEveryHeldBlockWhileTheWriterAppends) {
    const int64_t n = 8 * kChunk + 77;
    const auto kinds = Make(Patterns()[4], n);
    std::vector<char> expected(kinds.size());
    std::transform(kinds.begin(), kinds.end(), expected.begin(), Normal);
    TBlockMap map(n);
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        std::vector<char> back;
        while (!done) {
            const int64_t held = map.Count();
            const int64_t first = held > 1000 ? held - 1000 : 0;
            back.resize(static_cast<size_t>(held - first));
            map.CopyOut(first, back.size(), back.data());
            if (!std::equal(back.begin(), back.end(), expected.begin() + first)) ++mismatches;
        }
    });
    for (int64_t at = 0; at < n; at += 3001)
        map.Append(kinds.data() + at, static_cast<size_t>(std::min<int64_t>(3001, n - at)));
    done = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(map.Count(), n);
}

}  // namespace
}  // namespace kv
