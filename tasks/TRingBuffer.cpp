/*
 * Passes bytes from a writer to a reader through a fixed circular array, with one mutex around the
 * calls that touch its indexes. Writes and reads work on contiguous spans, and UpdatePointers must
 * follow each change of an index or of the byte count, because the next call checks its length
 * against the cached spans. Write and Read refuse a length that would cross the wrap point, while
 * ReadAvailable crosses it by itself.
 */
#include "tasks/TRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace kv {

TRingBuffer::TRingBuffer(uint32_t buffer_size) : m_buffer_size(buffer_size) {
    if (buffer_size < 2) throw ERingBuffer("Buffer must be at least 2 items");
    m_buff = std::make_unique<uint8_t[]>(buffer_size);
    m_max_load = buffer_size;
    UpdatePointers();
}

// The spans are the contiguous pieces up to the wrap point.
void TRingBuffer::UpdatePointers() {
    // A copy that ends exactly at the array's end leaves its index equal to the size; it wraps
    // here, before the comparisons below.
    if (m_consume_ptr == m_buffer_size) m_consume_ptr = 0;
    if (m_load_ptr == m_buffer_size) m_load_ptr = 0;
    // Equal indexes mean either empty or full, and only the byte count tells the two apart.
    if (m_load_ptr == m_consume_ptr) {
        if (m_data_in_buffer == 0) {
            m_max_load = m_buffer_size - m_load_ptr;
            m_max_consume = 0;
        } else {
            m_max_load = 0;
            m_max_consume = m_buffer_size - m_consume_ptr;
        }
    } else if (m_consume_ptr < m_load_ptr) {
        // With size 8, read index 2 and write index 6, 2 bytes can be written although 4 are free;
        // the other 2 open up once the write index wraps.
        m_max_load = m_buffer_size - m_load_ptr;
        m_max_consume = m_load_ptr - m_consume_ptr;
    } else {
        m_max_load = m_consume_ptr - m_load_ptr;
        m_max_consume = m_buffer_size - m_consume_ptr;
    }
}

void TRingBuffer::Write(const void* data, uint32_t len) {
    std::lock_guard lock(FMutex);
    if (len > m_max_load) {
        fOverruns.fetch_add(1, std::memory_order_relaxed);
        throw ERingBuffer("Over run");
    }
    std::memcpy(m_buff.get() + m_load_ptr, data, len);
    m_load_ptr += len;
    m_data_in_buffer += len;
    UpdatePointers();
}

bool TRingBuffer::TryWrite(char byte) {
    std::lock_guard lock(FMutex);
    if (m_max_load == 0) {
        fOverruns.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    m_buff[m_load_ptr++] = static_cast<uint8_t>(byte);
    ++m_data_in_buffer;
    UpdatePointers();
    return true;
}

void TRingBuffer::Read(void* outData, uint32_t len) {
    std::lock_guard lock(FMutex);
    if (len > m_max_consume) throw ERingBuffer("Empty");
    std::memcpy(outData, m_buff.get() + m_consume_ptr, len);
    m_consume_ptr += len;
    m_data_in_buffer -= len;
    UpdatePointers();
}

uint32_t TRingBuffer::ReadAvailable(void* outData, uint32_t max) {
    std::lock_guard lock(FMutex);
    auto* out = static_cast<uint8_t*>(outData);
    uint32_t taken = 0;
    // At most two spans: up to the wrap point, then from the start.
    for (int piece = 0; piece < 2 && taken < max && m_max_consume > 0; ++piece) {
        const uint32_t n = std::min(m_max_consume, max - taken);
        std::memcpy(out + taken, m_buff.get() + m_consume_ptr, n);
        m_consume_ptr += n;
        m_data_in_buffer -= n;
        taken += n;
        // Refreshes m_max_consume for the second pass: with size 8, bytes held at 6, 7, 0 and 1
        // come out as 2 and then 2.
        UpdatePointers();
    }
    return taken;
}

uint32_t TRingBuffer::Free_Space() const {
    std::lock_guard lock(FMutex);
    return m_max_load;
}

uint32_t TRingBuffer::Buffered_Bytes() const {
    std::lock_guard lock(FMutex);
    return m_data_in_buffer;
}

}  // namespace kv
