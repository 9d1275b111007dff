/*
 * Runs Execute once on its own thread, announces its end to timed waiters, and winds down by a
 * stop request followed by a join.
 */
#include "tasks/TTaskThread.h"

namespace kv {

TTaskThread::~TTaskThread() { Shutdown(); }

void TTaskThread::Start() {
    SetPaused(false);
    if (fStarted.exchange(true)) return;
    fThread = std::thread([this] {
        Execute();
        {
            // Set under the mutex so WaitEnded cannot miss the notify between its check and its
            // sleep.
            std::lock_guard lock(fEndMutex);
            fEnded.store(true);
        }
        fEndSignal.notify_all();
    });
}

bool TTaskThread::WaitEnded(std::chrono::milliseconds limit) {
    std::unique_lock lock(fEndMutex);
    return fEndSignal.wait_for(lock, limit, [this] { return fEnded.load(); });
}

void TTaskThread::Join() {
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TTaskThread::Shutdown() {
    RequestStop();
    Join();
}

}  // namespace kv
