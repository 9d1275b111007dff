// A task's worker thread: created idle, started once, asked to stop, paused by
// a flag it honours between steps. Ends by returning from Execute.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv {

class TTaskThread {
public:
    TTaskThread() = default;
    TTaskThread(const TTaskThread&) = delete;
    TTaskThread& operator=(const TTaskThread&) = delete;
    // Subclasses call Shutdown() in their destructor, before their own members go.
    virtual ~TTaskThread();

    // Starts the thread the first time; later calls only clear the pause.
    void Start();
    // Asks the thread to stop; no effect on a thread that has ended or never started.
    void RequestStop() { fTerminated.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return fTerminated.load(std::memory_order_relaxed); }
    void SetPaused(bool paused) { fPaused.store(paused, std::memory_order_relaxed); }
    bool Paused() const { return fPaused.load(std::memory_order_relaxed); }
    bool Started() const { return fStarted.load(); }
    // Execute has returned.
    bool Ended() const { return fEnded.load(); }
    // Waits until Execute has returned, at most limit; whether it has.
    bool WaitEnded(std::chrono::milliseconds limit);
    void Join();

protected:
    virtual void Execute() = 0;
    // Stop request, then wait for the thread.
    void Shutdown();

private:
    std::thread fThread;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fPaused{false};
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fEnded{false};
    std::mutex fEndMutex;
    std::condition_variable fEndSignal;
};

}  // namespace kv
