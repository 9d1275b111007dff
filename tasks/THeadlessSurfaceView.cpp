/*
 * Takes the pushes of two threads, the test worker and the map drawer, and serialises them with
 * one mutex. Log text from the different entry points meets in AddLine, which hands it to the sink
 * and then to the bounded tail; the getters return copies made under the lock.
 */
#include "tasks/THeadlessSurfaceView.h"

namespace kv {

void THeadlessSurfaceView::PrepareTest(const TSurfaceTestSetup& setup) {
    std::lock_guard lock(fMutex);
    fSetup = setup;
    // A new test starts the graph again from a single point at the origin.
    fGraph.assign(1, {0, 0});
}

void THeadlessSurfaceView::ASynParams(const TUpdParams& upd) {
    std::lock_guard lock(fMutex);
    fLast = upd;
    ++fUpdates;
    if (upd.isDone) fDone = true;
}

void THeadlessSurfaceView::ADrawGraph(int64_t AX, int64_t AY) {
    std::lock_guard lock(fMutex);
    fGraph.emplace_back(AX, AY);
}

void THeadlessSurfaceView::ADrawGrid(int64_t firstBlock, const char*, size_t count, uint32_t) {
    std::lock_guard lock(fMutex);
    // Batches arrive in order, each continuing where the last one ended.
    if (firstBlock != fExpectedBlock) AddLine("map batch out of order");
    // Follows the batch that came even after a mismatch, so one gap logs one line: a batch at 100
    // with 20 blocks makes 120 the next expected.
    fExpectedBlock = firstBlock + static_cast<int64_t>(count);
    fBoxes += count;
    ++fDrawCalls;
}

void THeadlessSurfaceView::AddLine(std::string line) {
    // The sink runs first, since the move below gives the text away. It runs with fMutex held,
    // which is not recursive, so it must not call this view's locking methods.
    if (fSink) fSink(line);
    fLog.Add(std::move(line));
}

void THeadlessSurfaceView::SetLogSink(LogSink sink) {
    std::lock_guard lock(fMutex);
    fSink = std::move(sink);
}

void THeadlessSurfaceView::AddLogLine(const std::string& line) {
    std::lock_guard lock(fMutex);
    AddLine(line);
}

void THeadlessSurfaceView::ReportTaskStatus(const TTaskStatus& st) {
    std::lock_guard lock(fMutex);
    AddLine(st.Status.Msgs[4]);
}

void THeadlessSurfaceView::PutDevInfo(const PARAM& p) {
    std::lock_guard lock(fMutex);
    AddLine("Test : " + p.wo);
    AddLine("");
    AddLine("");
}

TSurfaceTestSetup THeadlessSurfaceView::Setup() const {
    std::lock_guard lock(fMutex);
    return fSetup;
}

TUpdParams THeadlessSurfaceView::LastUpdate() const {
    std::lock_guard lock(fMutex);
    return fLast;
}

int THeadlessSurfaceView::UpdateCount() const {
    std::lock_guard lock(fMutex);
    return fUpdates;
}

std::vector<std::pair<int64_t, int64_t>> THeadlessSurfaceView::GraphPoints() const {
    std::lock_guard lock(fMutex);
    return fGraph;
}

std::vector<std::string> THeadlessSurfaceView::Log() const {
    std::lock_guard lock(fMutex);
    return fLog.Lines();
}

uint64_t THeadlessSurfaceView::LogLineCount() const {
    std::lock_guard lock(fMutex);
    return fLog.Total();
}

uint64_t THeadlessSurfaceView::BoxesDrawn() const {
    std::lock_guard lock(fMutex);
    return fBoxes;
}

uint64_t THeadlessSurfaceView::DrawCalls() const {
    std::lock_guard lock(fMutex);
    return fDrawCalls;
}

}  // namespace kv
