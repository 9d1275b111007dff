/*
 * Supplies the sleep that really blocks the calling thread.
 */
#include "tasks/Sleep.h"

#include <chrono>
#include <thread>

namespace kv {

SleepFn RealSleep() {
    return [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

}  // namespace kv
