#include "tasks/THeadlessSurfaceView.h"

namespace kv {

void THeadlessSurfaceView::PrepareTest(const TSurfaceTestSetup& setup) {
    std::lock_guard lock(fMutex);
    fSetup = setup;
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

void THeadlessSurfaceView::ADrawGrid(int64_t firstBlock, const char* kinds, size_t count, uint32_t) {
    std::lock_guard lock(fMutex);
    // Batches arrive in order, each continuing where the last one ended.
    if (firstBlock != fExpectedBlock) fLog.push_back("map batch out of order");
    fKinds.insert(fKinds.end(), kinds, kinds + count);
    fExpectedBlock = firstBlock + static_cast<int64_t>(count);
    ++fDrawCalls;
}

void THeadlessSurfaceView::AddLogLine(const std::string& line) {
    std::lock_guard lock(fMutex);
    fLog.push_back(line);
}

void THeadlessSurfaceView::ReportTaskStatus(const TTaskStatus& st) {
    std::lock_guard lock(fMutex);
    fLog.push_back(st.Status.Msgs[4]);
}

void THeadlessSurfaceView::PutDevInfo(const PARAM& p) {
    std::lock_guard lock(fMutex);
    fLog.push_back("Test : " + p.wo);
    fLog.emplace_back();
    fLog.emplace_back();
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
    return fLog;
}

std::vector<char> THeadlessSurfaceView::Kinds() const {
    std::lock_guard lock(fMutex);
    return fKinds;
}

uint64_t THeadlessSurfaceView::DrawCalls() const {
    std::lock_guard lock(fMutex);
    return fDrawCalls;
}

}  // namespace kv
