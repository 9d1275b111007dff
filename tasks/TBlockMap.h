// The block kinds of a whole test, kept so that a window can redraw the map at
// any size and draw an overview of the whole range. Compact: blocks are kept in
// chunks; a finished chunk is stored as one kind, as runs of equal kinds, or at
// three bits per block, whichever is smallest, so a healthy disk costs almost
// nothing and the worst case stays under half a byte per block. The chunk being
// filled is kept one byte per block.
//
// One writer (the map drawer), any number of readers. A mutex guards the
// storage; Count() is published with release order after the blocks it covers
// are stored, so a reader may poll it without the lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

class TBlockMap {
public:
    // capacity: the number of blocks the test can produce.
    explicit TBlockMap(int64_t capacity);

    int64_t Capacity() const { return fCapacity; }
    // Blocks held; everything below this index is readable.
    int64_t Count() const { return fCount.load(std::memory_order_acquire); }
    char At(int64_t index) const;
    // Copies blocks first .. first+n-1 (all below Count()). A kind other than
    // '0'..'6' reads back as 'B', the bad-block kind it is drawn as.
    void CopyOut(int64_t first, size_t n, char* out) const;

    // The worst kind among blocks first .. first+n-1 that are held: 'B' is worst,
    // then '6' down to '0'. 0 when none of them is held yet.
    char WorstKind(int64_t first, int64_t n) const;
    // An overview in one pass: out[c] = WorstKind(first + c * cellBlocks, cellBlocks)
    // for c in 0 .. cells-1.
    void WorstKinds(int64_t first, int64_t cellBlocks, size_t cells, char* out) const;

    // Writer only; extra blocks beyond the capacity are dropped.
    void Append(const char* kinds, size_t n);

    // Bytes of storage held for the blocks (the benchmarks and tests of its size).
    size_t StorageBytes() const;

    static constexpr int64_t kChunkBlocks = int64_t(1) << 16;

private:
    enum class Form : uint8_t { Uniform, Runs, Packed };
    struct Chunk {
        std::unique_ptr<uint8_t[]> data;  // runs or packed kinds; none for a uniform chunk
        uint32_t bytes = 0;
        Form form = Form::Uniform;
        uint8_t kind = 0;  // the one kind of a uniform chunk
    };
    // Calls fn(kindIndex, blocks) for the runs covering first .. last-1, in order
    // (all below Count(); lock held).
    template <class Fn>
    void ForEachRun(int64_t first, int64_t last, Fn&& fn) const;
    void SealOpenChunk();

    const int64_t fCapacity;
    mutable std::mutex fLock;
    std::vector<Chunk> fChunks;        // finished chunks
    std::unique_ptr<uint8_t[]> fOpen;  // the chunk being filled, one kind index per byte
    std::atomic<int64_t> fCount{0};
};

}  // namespace kv
