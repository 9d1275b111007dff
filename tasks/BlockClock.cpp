/*
 * Supplies the steady clock behind the block timing interface, counting in nanoseconds.
 */
#include "tasks/BlockClock.h"

#include <chrono>

namespace kv {

namespace {
class SteadyClock final : public IBlockClock {
public:
    uint64_t Ticks() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    // Must match the unit of Ticks: 5,000 ticks are 5 microseconds.
    uint64_t TicksPerMicrosecond() const override { return 1000; }
};
}  // namespace

std::shared_ptr<IBlockClock> SteadyBlockClock() {
    // One instance is shared by all callers and made on the first call.
    static const auto clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace kv
