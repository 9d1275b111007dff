// A heap buffer aligned for unbuffered device I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace kv::platform {

// Owns one zeroed heap block whose address and allocated length are multiples of 4096, while
// size() still reports the length asked for. Ownership moves but is never copied, so each block is
// released once, and a moved-from buffer is left null with size 0. A size of 0 allocates nothing
// and data() stays null.
class AlignedBuffer {
public:
    static constexpr size_t kAlignment = 4096;

    AlignedBuffer() = default;
    explicit AlignedBuffer(size_t size)
        : data_(size ? static_cast<uint8_t*>(::operator new(Round(size), std::align_val_t(kAlignment))) : nullptr),
          size_(size) {
        if (data_) std::memset(data_, 0, Round(size));
    }
    AlignedBuffer(AlignedBuffer&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    AlignedBuffer& operator=(AlignedBuffer&& o) noexcept {
        if (this != &o) {
            Free();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer() { Free(); }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    // Rounds up to whole alignment units: 1 becomes 4096, 4096 stays, and 4097 becomes 8192.
    static size_t Round(size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }
    void Free() {
        // The aligned form of delete has to match the aligned new in the constructor.
        if (data_) ::operator delete(data_, std::align_val_t(kAlignment));
        data_ = nullptr;
    }
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace kv::platform
