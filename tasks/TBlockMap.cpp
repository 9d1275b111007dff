/*
 * Stores one kind per tested block in little memory. Append collects kinds in fOpen, and whenever
 * a chunk is full SealOpenChunk packs it into fChunks in the smallest of three forms. The readers
 * go through ForEachRun, which hides those forms and the open chunk behind runs of equal kinds.
 * Writers and readers share fLock, and the helpers that touch the chunks rely on their caller
 * holding it.
 */
#include "tasks/TBlockMap.h"

#include <algorithm>
#include <utility>

#include "tasks/BlockKinds.h"

namespace kv {

namespace {

// A run: one byte with the kind index in the top three bits and the length
// less one in the low five; a length above 31 puts 31 there and follows with
// the length less 32 in 7-bit groups, lowest first.
constexpr int64_t kShortRun = 31;

// Needs a length of at least 1. Kind 2 with length 5 becomes the single byte 0x44; with length 300
// it becomes 0x5F, 0x8C, 0x02, since 300 - 32 = 268 = 2 * 128 + 12.
void PutRun(std::vector<uint8_t>& out, uint8_t kind, int64_t len) {
    if (len <= kShortRun) {
        out.push_back(static_cast<uint8_t>(kind << 5 | (len - 1)));
        return;
    }
    out.push_back(static_cast<uint8_t>(kind << 5 | kShortRun));
    auto rest = static_cast<uint64_t>(len - kShortRun - 1);
    // The top bit says that another group follows; the last group has it clear.
    while (rest >= 0x80) {
        out.push_back(static_cast<uint8_t>(rest | 0x80));
        rest >>= 7;
    }
    out.push_back(static_cast<uint8_t>(rest));
}

// Undoes PutRun and moves p to the next run. Nothing marks the end of the data, so the caller must
// stop by counting blocks.
std::pair<uint8_t, int64_t> TakeRun(const uint8_t*& p) {
    const uint8_t head = *p++;
    const uint8_t kind = head >> 5;
    if ((head & kShortRun) != kShortRun) return {kind, (head & kShortRun) + 1};
    uint64_t rest = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        rest |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return {kind, static_cast<int64_t>(rest) + kShortRun + 1};
}

// Packed: eight blocks in three bytes, three bits each, lowest first.
size_t PackedBytes(int64_t blocks) { return static_cast<size_t>((blocks + 7) / 8 * 3); }

// Block 10, for instance, lies in the group at bytes 3 to 5, shifted by 2 * 3 = 6 bits.
uint8_t PackedKind(const uint8_t* data, int64_t i) {
    const uint8_t* g = data + i / 8 * 3;
    const uint32_t v = g[0] | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16;
    return static_cast<uint8_t>(v >> (i % 8 * 3) & 7);
}

char KindOfIndex(uint8_t index) { return kBlockKinds[index].kind; }

}  // namespace

// A negative capacity counts as 0, and a map smaller than one chunk allocates just what it can
// hold.
TBlockMap::TBlockMap(int64_t capacity)
    : fCapacity(std::max<int64_t>(capacity, 0)),
      fOpen(std::make_unique<uint8_t[]>(static_cast<size_t>(std::min(kChunkBlocks, fCapacity)))) {
    // Append never passes the capacity, so the list of chunks does not have to be moved while a
    // test runs.
    fChunks.reserve(static_cast<size_t>(fCapacity / kChunkBlocks));
}

// Expects fOpen to be full. Its contents are not cleared afterwards, as the next chunk overwrites
// them.
void TBlockMap::SealOpenChunk() {
    const uint8_t* k = fOpen.get();
    const size_t packed = PackedBytes(kChunkBlocks);
    std::vector<uint8_t> runs;
    int64_t i = 0, runCount = 0;
    // Stops early once the runs take as much room as packing would, since they can no longer win.
    while (i < kChunkBlocks && runs.size() < packed) {
        int64_t j = i + 1;
        while (j < kChunkBlocks && k[j] == k[i]) ++j;
        PutRun(runs, k[i], j - i);
        ++runCount;
        i = j;
    }
    Chunk c;
    // One run over the whole chunk needs no data at all, just its kind.
    if (runCount == 1) {
        c.form = Form::Uniform;
        c.kind = k[0];
    } else if (i == kChunkBlocks && runs.size() < packed) {
        c.form = Form::Runs;
        c.bytes = static_cast<uint32_t>(runs.size());
        c.data = std::make_unique<uint8_t[]>(runs.size());
        std::copy(runs.begin(), runs.end(), c.data.get());
    } else {
        c.form = Form::Packed;
        c.bytes = static_cast<uint32_t>(packed);
        c.data = std::make_unique<uint8_t[]>(packed);
        // The new array starts as zeros, so the bits can be merged in with OR. A kind may straddle
        // two bytes: block 2 of a group uses bits 6 to 8.
        for (int64_t b = 0; b < kChunkBlocks; ++b) {
            uint8_t* g = c.data.get() + b / 8 * 3;
            const uint32_t bits = uint32_t(k[b]) << (b % 8 * 3);
            g[0] |= static_cast<uint8_t>(bits);
            g[1] |= static_cast<uint8_t>(bits >> 8);
            g[2] |= static_cast<uint8_t>(bits >> 16);
        }
    }
    fChunks.push_back(std::move(c));
}

void TBlockMap::Append(const char* kinds, size_t n) {
    std::lock_guard lock(fLock);
    int64_t count = fCount.load(std::memory_order_relaxed);
    // Kinds beyond the capacity are dropped silently.
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), fCapacity - count));
    while (n > 0) {
        const int64_t inChunk = count % kChunkBlocks;
        // A piece ends at the chunk border, so that the full chunk is sealed before its buffer is
        // reused.
        const size_t piece = std::min<size_t>(n, static_cast<size_t>(kChunkBlocks - inChunk));
        for (size_t p = 0; p < piece; ++p)
            fOpen[static_cast<size_t>(inChunk) + p] = static_cast<uint8_t>(KindPicture(kinds[p]));
        kinds += piece;
        n -= piece;
        count += static_cast<int64_t>(piece);
        if (count % kChunkBlocks == 0) SealOpenChunk();
    }
    // Stored last and with release order, so that a reader who loads the count with acquire also
    // sees the blocks it covers.
    fCount.store(count, std::memory_order_release);
}

// Calls fn with kind and length for the blocks from first up to, but not including, last, in
// order. The range must lie within the held blocks. Neighbouring calls may carry the same kind,
// since runs are not joined across chunks and packed blocks come one by one.
template <class Fn>
void TBlockMap::ForEachRun(int64_t first, int64_t last, Fn&& fn) const {
    int64_t pos = first;
    while (pos < last) {
        const auto ci = static_cast<size_t>(pos / kChunkBlocks);
        const int64_t base = static_cast<int64_t>(ci) * kChunkBlocks;
        const int64_t a = pos - base;
        const int64_t b = std::min(last, base + kChunkBlocks) - base;
        if (ci < fChunks.size()) {
            const Chunk& c = fChunks[ci];
            switch (c.form) {
                case Form::Uniform: fn(c.kind, b - a); break;
                case Form::Packed:
                    for (int64_t i = a; i < b; ++i) fn(PackedKind(c.data.get(), i), 1);
                    break;
                case Form::Runs: {
                    const uint8_t* p = c.data.get();
                    // Runs vary in size, so reading starts at the chunk's first run and skips to
                    // a. A run of 300 blocks asked for 100 to 199 is cut to those 100.
                    for (int64_t at = 0; at < b;) {
                        const auto [kind, len] = TakeRun(p);
                        const int64_t s = std::max(at, a), e = std::min(at + len, b);
                        if (s < e) fn(kind, e - s);
                        at += len;
                    }
                    break;
                }
            }
        } else {
            // Blocks past the sealed chunks are still in fOpen, one byte each.
            for (int64_t i = a; i < b; ++i) fn(fOpen[static_cast<size_t>(i)], 1);
        }
        pos = base + b;
    }
}

// Positions of out beyond the held blocks are left untouched.
void TBlockMap::CopyOut(int64_t first, size_t n, char* out) const {
    std::lock_guard lock(fLock);
    const int64_t last = std::min(first + static_cast<int64_t>(n), fCount.load(std::memory_order_relaxed));
    ForEachRun(first, last, [&](uint8_t kind, int64_t len) { out = std::fill_n(out, len, KindOfIndex(kind)); });
}

char TBlockMap::At(int64_t index) const {
    // Zero remains as the answer when the block is not held yet.
    char kind = 0;
    CopyOut(index, 1, &kind);
    return kind;
}

// Gives each cell the highest kind index among its blocks, so the order of kBlockKinds is the
// order of badness. Cells without held blocks get 0, those before block 0 included.
void TBlockMap::WorstKinds(int64_t first, int64_t cellBlocks, size_t cells, char* out) const {
    // Kind index + 1 per cell while walking (0: nothing held), turned into kinds at the end.
    std::fill_n(out, cells, 0);
    if (cellBlocks <= 0 || cells == 0) return;
    {
        std::lock_guard lock(fLock);
        const int64_t held = fCount.load(std::memory_order_relaxed);
        const int64_t begin = std::max<int64_t>(first, 0);
        if (begin < held) {
            // Cells past the held blocks stay empty; this also keeps the product in range.
            const int64_t reach =
                std::min<int64_t>(static_cast<int64_t>(cells), (held - first + cellBlocks - 1) / cellBlocks);
            // With 10 blocks held and cells of 4 from 0, reach is 3 and end is 10: the third cell
            // judges the 2 blocks it has.
            const int64_t end = std::min(held, first + reach * cellBlocks);
            int64_t pos = begin;
            int64_t cell = (pos - first) / cellBlocks;
            int64_t cellEnd = first + (cell + 1) * cellBlocks;
            ForEachRun(begin, end, [&](uint8_t kind, int64_t len) {
                while (len > 0) {
                    // A run may span several cells: 7 blocks over cells of 4 give 4 to the first
                    // and 3 to the second.
                    const int64_t take = std::min(len, cellEnd - pos);
                    out[cell] = std::max(out[cell], static_cast<char>(kind + 1));
                    pos += take;
                    len -= take;
                    if (pos == cellEnd) {
                        ++cell;
                        cellEnd += cellBlocks;
                    }
                }
            });
        }
    }
    // Works on the caller's buffer alone, so the lock is already released.
    for (size_t c = 0; c < cells; ++c)
        if (out[c] != 0) out[c] = KindOfIndex(static_cast<uint8_t>(out[c] - 1));
}

char TBlockMap::WorstKind(int64_t first, int64_t n) const {
    char kind = 0;
    WorstKinds(first, n, 1, &kind);
    return kind;
}

size_t TBlockMap::StorageBytes() const {
    std::lock_guard lock(fLock);
    // Counts the reserved chunk slots, used or not, and the open buffer; the loop adds the sealed
    // data.
    size_t bytes = fChunks.capacity() * sizeof(Chunk) + static_cast<size_t>(std::min(kChunkBlocks, fCapacity));
    for (const Chunk& c : fChunks) bytes += c.bytes;
    return bytes;
}

}  // namespace kv
