// The map drawer: takes block kinds out of the ring buffer, keeps them in the
// block map and hands each batch to the test window in one call.
#pragma once

#include <memory>
#include <vector>

#include "tasks/Sleep.h"
#include "tasks/TTaskThread.h"

namespace kv {

class ISurfaceTestView;
class TBlockMap;
class TRingBuffer;

class TGridThread final : public TTaskThread {
public:
    TGridThread(TRingBuffer& ring, TBlockMap& map, std::shared_ptr<ISurfaceTestView> view, SleepFn sleep);
    ~TGridThread() override;

    // Calls of ADrawGrid made so far (benchmarks).
    uint64_t DrawCalls() const { return fDrawCalls.load(std::memory_order_relaxed); }

protected:
    void Execute() override;

private:
    TRingBuffer& fRing;
    TBlockMap& fMap;
    std::shared_ptr<ISurfaceTestView> fView;
    SleepFn fSleep;
    std::vector<char> fBatch;
    std::atomic<uint64_t> fDrawCalls{0};
};

}  // namespace kv
