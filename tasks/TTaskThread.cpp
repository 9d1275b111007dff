#include "tasks/TTaskThread.h"

namespace kv {

TTaskThread::~TTaskThread() { Shutdown(); }

void TTaskThread::Start() {
    SetPaused(false);
    if (fStarted.exchange(true)) return;
    fThread = std::thread([this] {
        Execute();
        fEnded.store(true);
    });
}

void TTaskThread::Join() {
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TTaskThread::Shutdown() {
    RequestStop();
    Join();
}

}  // namespace kv
