// A test window without a screen: keeps what the worker and the map drawer
// push (last update, graph points, the log's latest lines, the boxes drawn) for
// tests and the terminal front end, which may derive from it to show things as
// they come. The boxes themselves live once, in the task's block map; every log
// line also goes to the log sink (the test's report file) as it comes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tasks/ISurfaceTestView.h"
#include "tasks/TLogTail.h"

namespace kv {

class THeadlessSurfaceView : public ISurfaceTestView {
public:
    using LogSink = std::function<void(const std::string& line)>;
    explicit THeadlessSurfaceView(size_t keptLogLines = kLogTailLines) : fLog(keptLogLines) {}

    void PrepareTest(const TSurfaceTestSetup& setup) override;
    void ASynParams(const TUpdParams& upd) override;
    void ADrawGraph(int64_t AX, int64_t AY) override;
    void ADrawGrid(int64_t firstBlock, const char* kinds, size_t count, uint32_t bufPos) override;
    void AddLogLine(const std::string& line) override;
    void ReportTaskStatus(const TTaskStatus& st) override;
    void PutDevInfo(const PARAM& p) override;

    int32_t CriticalTime() const override { return fCriticalTime.load(); }
    int32_t btPauseModalResult() const override { return fPause.load(); }
    int32_t btStopModalResult() const override { return fStop.load(); }

    // The window's controls.
    void SetCriticalTime(int32_t ms) { fCriticalTime.store(ms); }
    void PressPause() { fPause.store(fPause.load() == kPauseOn ? 0 : kPauseOn); }
    void PressStop() { fStop.store(kStopOn); }
    // Receives every log line from now on, on the calling thread of the line.
    void SetLogSink(LogSink sink);

    // What arrived (copies, thread-safe).
    TSurfaceTestSetup Setup() const;
    TUpdParams LastUpdate() const;
    int UpdateCount() const;
    std::vector<std::pair<int64_t, int64_t>> GraphPoints() const;
    std::vector<std::string> Log() const;  // the latest lines, oldest first
    uint64_t LogLineCount() const;         // every line written, kept or not
    uint64_t BoxesDrawn() const;
    uint64_t DrawCalls() const;
    bool Done() const { return fDone.load(); }

private:
    mutable std::mutex fMutex;
    TSurfaceTestSetup fSetup;
    TUpdParams fLast;
    int fUpdates = 0;
    std::vector<std::pair<int64_t, int64_t>> fGraph;
    void AddLine(std::string line);  // lock held
    TLogTail fLog;
    LogSink fSink;
    int64_t fExpectedBlock = 0;
    uint64_t fBoxes = 0;
    uint64_t fDrawCalls = 0;
    std::atomic<bool> fDone{false};
    std::atomic<int32_t> fCriticalTime{kStartCriticalTime};
    std::atomic<int32_t> fPause{0};
    std::atomic<int32_t> fStop{0};
};

}  // namespace kv
