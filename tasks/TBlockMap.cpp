#include "tasks/TBlockMap.h"

#include <algorithm>
#include <cstring>

namespace kv {

TBlockMap::TBlockMap(int64_t capacity)
    : fCapacity(std::max<int64_t>(capacity, 0)),
      fChunks(std::make_unique<std::unique_ptr<char[]>[]>(static_cast<size_t>(fCapacity / kChunk + 1))) {}

char TBlockMap::At(int64_t index) const { return fChunks[index / kChunk][index % kChunk]; }

void TBlockMap::CopyOut(int64_t first, size_t n, char* out) const {
    while (n > 0) {
        const int64_t inChunk = first % kChunk;
        const size_t piece = std::min<size_t>(n, static_cast<size_t>(kChunk - inChunk));
        std::memcpy(out, fChunks[first / kChunk].get() + inChunk, piece);
        out += piece;
        first += static_cast<int64_t>(piece);
        n -= piece;
    }
}

void TBlockMap::Append(const char* kinds, size_t n) {
    int64_t count = fCount.load(std::memory_order_relaxed);
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), fCapacity - count));
    while (n > 0) {
        auto& chunk = fChunks[count / kChunk];
        const int64_t inChunk = count % kChunk;
        if (!chunk) chunk = std::make_unique<char[]>(static_cast<size_t>(std::min(kChunk, fCapacity - count)));
        const size_t piece = std::min<size_t>(n, static_cast<size_t>(kChunk - inChunk));
        std::memcpy(chunk.get() + inChunk, kinds, piece);
        kinds += piece;
        count += static_cast<int64_t>(piece);
        n -= piece;
    }
    fCount.store(count, std::memory_order_release);
}

}  // namespace kv
