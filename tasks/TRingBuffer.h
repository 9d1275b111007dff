// The byte ring buffer between a surface test's worker (one block kind per
// block) and its map drawer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace kv {

// "Buffer must be at least 2 items", "Over run", "Empty".
class ERingBuffer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kTaskRingBufferSize = 131072;

class TRingBuffer {
public:
    explicit TRingBuffer(uint32_t buffer_size);

    // Throws "Over run" when len exceeds the contiguous free span.
    void Write(const void* data, uint32_t len);
    // Throws "Empty" when len exceeds the contiguous held span.
    void Read(void* outData, uint32_t len);
    // Writes one byte; false (and counts an over-run) when there is no room.
    bool TryWrite(char byte);
    // Takes up to max held bytes, across the wrap point; returns how many (0: empty).
    uint32_t ReadAvailable(void* outData, uint32_t max);

    uint32_t Free_Space() const;      // contiguous bytes that can be written now
    uint32_t Buffered_Bytes() const;  // bytes held
    uint32_t Size() const { return m_buffer_size; }
    // Writes refused for lack of room since creation.
    uint64_t OverrunCount() const { return fOverruns.load(std::memory_order_relaxed); }

    // Set by the worker once the test has ended and the buffer has been drained.
    std::atomic<bool> TaskFinish{false};

private:
    void UpdatePointers();

    const uint32_t m_buffer_size;
    std::unique_ptr<uint8_t[]> m_buff;
    uint32_t m_load_ptr = 0;     // index of the next write
    uint32_t m_consume_ptr = 0;  // index of the next read
    uint32_t m_max_load = 0;
    uint32_t m_max_consume = 0;
    uint32_t m_data_in_buffer = 0;
    std::atomic<uint64_t> fOverruns{0};
    mutable std::mutex FMutex;
};

}  // namespace kv
