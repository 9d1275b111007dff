// Block kinds: the one byte per block the surface test produces, with the
// pictures and colours the block map and its legend use.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

inline constexpr char kKindBad = 'B';

struct TBlockKindInfo {
    char kind;                // '0'..'6', 'B'
    int picture;              // index of the box picture (0..7)
    const char* pictureName;  // "Box1".."Box7" (two items carry "Box4")
    uint32_t fill;            // box fill colour, 0xRRGGBB
    const char* label;        // legend label
    uint32_t legend;          // legend square colour, 0xRRGGBB
};

inline constexpr std::array<TBlockKindInfo, 8> kBlockKinds{{
    {'0', 0, "Box1", 0xEDEDED, "< 5 ms", 0xE5E5E5},
    {'1', 1, "Box2", 0xD9D9D9, "< 10 ms", 0xC7C7C7},
    {'2', 2, "Box3", 0x9E9E9E, "< 20 ms", 0x919191},
    {'3', 3, "Box4", 0x696969, "< 50 ms", 0x555555},
    {'4', 4, "Box4", 0x307224, "< 150 ms", 0x008000},
    {'5', 5, "Box5", 0xFF8F1E, "< 500 ms", 0xFF8000},
    {'6', 6, "Box6", 0xD62424, "> 500 ms", 0xFF0000},
    {'B', 7, "Box7", 0x1E2FAB, "Bads", 0x000080},
}};
// Outline of every box (top, right and bottom edges) and the letter on the bad box.
inline constexpr uint32_t kBoxOutline = 0x000000;
inline constexpr uint32_t kBadLetter = 0xFF0000;
inline constexpr int kBoxSize = 15;

// '0'..'6' give pictures 0..6; any other byte the bad-block picture 7.
constexpr int KindPicture(char kind) { return kind >= '0' && kind <= '6' ? kind - '0' : 7; }

}  // namespace kv
