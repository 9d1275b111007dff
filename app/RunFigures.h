// The speeds and times a test window shows for a run: current and average
// speed from the speed graph's points (so they agree with the graph), the time
// since the start and an estimate of the time left from the pace so far,
// pauses left out. Times are passed in, so the arithmetic needs no clock.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::app {

class TRunFigures {
public:
    void Start(int64_t startLBA, int64_t nowMs);
    // A graph point: the speed in KB/s over the LBAs since the previous point, up to lba.
    void AddPoint(int64_t lba, int64_t kbPerSecond);
    void SetPaused(bool paused, int64_t nowMs);
    void End(int64_t nowMs);

    bool Started() const { return fStarted; }
    // KB/s of the latest point; 0 while paused and once the run has ended.
    int64_t CurrentSpeed() const;
    // KB/s over every LBA done: LBAs over the time the points say they took.
    int64_t AverageSpeed() const;
    int64_t ElapsedMs(int64_t nowMs) const;
    // From the time spent testing and the part done (0..1); -1 while unknown.
    int64_t RemainingMs(int64_t nowMs, double doneFraction) const;

private:
    int64_t ActiveMs(int64_t nowMs) const;

    bool fStarted = false;
    bool fPaused = false;
    bool fEnded = false;
    int64_t fStartMs = 0, fEndMs = 0;
    int64_t fPausedSinceMs = 0, fPausedMs = 0;
    int64_t fLastLBA = 0, fLastSpeed = 0;
    double fLBAs = 0, fSeconds = 0;  // LBAs of the points and the KB/s-weighted time they took
};

// "h:mm:ss"; "-" for a negative time.
QString DurationText(int64_t ms);

}  // namespace kv::app
