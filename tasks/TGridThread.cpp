#include "tasks/TGridThread.h"

#include "tasks/ISurfaceTestView.h"
#include "tasks/TBlockMap.h"
#include "tasks/TRingBuffer.h"

namespace kv {

TGridThread::TGridThread(TRingBuffer& ring, TBlockMap& map, std::shared_ptr<ISurfaceTestView> view, SleepFn sleep)
    : fRing(ring), fMap(map), fView(std::move(view)), fSleep(std::move(sleep)) {}

TGridThread::~TGridThread() { Shutdown(); }

void TGridThread::Execute() {
    fSleep(200);
    fBatch.resize(fRing.Size());
    while (!Terminated()) {
        // A pause holds the drawer only while the worker runs: once the test has
        // finished, what is left goes to the map and the drawer ends.
        if (Paused() && !fRing.TaskFinish.load()) {
            fSleep(1);
            continue;
        }
        const auto bufPos = static_cast<uint32_t>(uint64_t(fRing.Buffered_Bytes()) * 100 / fRing.Size());
        // Everything held goes to the window in one call: the same boxes in the
        // same order as one call per block, at a pace a fast drive cannot outrun.
        const uint32_t n = fRing.ReadAvailable(fBatch.data(), static_cast<uint32_t>(fBatch.size()));
        if (n > 0) {
            const int64_t first = fMap.Count();
            fMap.Append(fBatch.data(), n);
            fView->ADrawGrid(first, fBatch.data(), n, bufPos);
            fDrawCalls.fetch_add(1, std::memory_order_relaxed);
            if (fRing.TaskFinish.load()) break;
        } else {
            fSleep(1);
            if (fRing.TaskFinish.load()) break;
        }
    }
    fView.reset();  // the window may go once nothing uses it
}

}  // namespace kv
