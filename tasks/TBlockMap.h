// The block kinds of a whole test, one byte per block, kept so that a window
// can redraw the complete map at any size. One writer (the map drawer), any
// number of readers; storage grows in chunks, so memory follows the blocks done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class TBlockMap {
public:
    // capacity: the number of blocks the test can produce.
    explicit TBlockMap(int64_t capacity);

    int64_t Capacity() const { return fCapacity; }
    // Blocks held; everything below this index is readable.
    int64_t Count() const { return fCount.load(std::memory_order_acquire); }
    char At(int64_t index) const;
    // Copies blocks first .. first+n-1 (all below Count()).
    void CopyOut(int64_t first, size_t n, char* out) const;
    // Writer only; extra blocks beyond the capacity are dropped.
    void Append(const char* kinds, size_t n);

private:
    static constexpr int64_t kChunk = int64_t(1) << 20;
    int64_t fCapacity;
    std::unique_ptr<std::unique_ptr<char[]>[]> fChunks;
    std::atomic<int64_t> fCount{0};
};

}  // namespace kv
