// The seven time classes of a block command: their bounds, the block kinds they
// give and one set of counters. The legend's labels are the block kinds' own
// (BlockKinds.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

inline constexpr int kTimeClassCount = 7;

// Exclusive upper bounds in microseconds of the first six classes; the last has none.
inline constexpr std::array<int64_t, kTimeClassCount - 1> kTimeClassBounds{5'000,  10'000,  20'000,
                                                                           50'000, 150'000, 500'000};

// Blocks counted per class, fastest first.
using TTimeClassCounts = std::array<int64_t, kTimeClassCount>;

// The block kind of a command that took mks microseconds: '0' for the first
// class up to '6' for the last.
constexpr char TimeClassKind(int64_t mks) {
    for (int k = 0; k < kTimeClassCount - 1; ++k)
        if (mks < kTimeClassBounds[static_cast<size_t>(k)]) return static_cast<char>('0' + k);
    return static_cast<char>('0' + kTimeClassCount - 1);
}

// The class of a kind '0'..'6'.
constexpr int TimeClassOfKind(char kind) { return kind - '0'; }

// A short label for narrow lines: "<5" ... "<500", ">500" (milliseconds).
std::string TimeClassShortLabel(int timeClass);

}  // namespace kv
