// Sleeps of the scheduler and the workers, injectable so that tests of their
// rules run fast.
#pragma once

#include <cstdint>
#include <functional>

namespace kv {

using SleepFn = std::function<void(uint32_t ms)>;
SleepFn RealSleep();

}  // namespace kv
