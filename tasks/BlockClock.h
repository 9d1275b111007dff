// The clock that times each block command. Tests inject a scripted one so
// that time classes are checked exactly.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class IBlockClock {
public:
    virtual ~IBlockClock() = default;
    virtual uint64_t Ticks() = 0;
    virtual uint64_t TicksPerMicrosecond() const = 0;
};

// A monotonic clock in nanoseconds.
std::shared_ptr<IBlockClock> SteadyBlockClock();

}  // namespace kv
