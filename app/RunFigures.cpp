/*
 * Accumulates speed points and pause times of one run and derives speeds and durations from them.
 * Start clears all earlier state, and every later call must use the same millisecond clock. End
 * freezes the elapsed time.
 */
#include "app/RunFigures.h"

#include <algorithm>

namespace kv::app {

void TRunFigures::Start(int64_t startLBA, int64_t nowMs) {
    *this = TRunFigures();
    fStarted = true;
    fStartMs = nowMs;
    fLastLBA = startLBA;
}

void TRunFigures::AddPoint(int64_t lba, int64_t kbPerSecond) {
    const int64_t width = lba - fLastLBA;
    if (width <= 0) return;  // the closing repeat of the last point
    fLastLBA = lba;
    fLastSpeed = kbPerSecond;
    // A step too slow to measure counts as 1 KB/s rather than taking no time.
    fLBAs += double(width);
    // Time is summed, not speed, so slow stretches weigh more: 2000 LBAs at 1000 and 2000 at 500
    // take 2 + 4, an average of 666, not 750.
    fSeconds += double(width) / double(std::max<int64_t>(kbPerSecond, 1));
}

void TRunFigures::SetPaused(bool paused, int64_t nowMs) {
    // Repeating the current state is ignored, so a second pause call cannot move the pause's
    // start.
    if (paused == fPaused || fEnded) return;
    fPaused = paused;
    if (paused)
        fPausedSinceMs = nowMs;
    else
        fPausedMs += nowMs - fPausedSinceMs;
}

void TRunFigures::End(int64_t nowMs) {
    if (fEnded || !fStarted) return;
    // Closes an open pause first, because SetPaused does nothing once fEnded is set.
    if (fPaused) SetPaused(false, nowMs);
    fEnded = true;
    fEndMs = nowMs;
}

int64_t TRunFigures::CurrentSpeed() const { return fPaused || fEnded ? 0 : fLastSpeed; }

int64_t TRunFigures::AverageSpeed() const { return fSeconds > 0 ? int64_t(fLBAs / fSeconds) : 0; }

int64_t TRunFigures::ElapsedMs(int64_t nowMs) const {
    if (!fStarted) return 0;
    return (fEnded ? fEndMs : nowMs) - fStartMs;
}

int64_t TRunFigures::ActiveMs(int64_t nowMs) const {
    const int64_t paused = fPausedMs + (fPaused ? nowMs - fPausedSinceMs : 0);
    return ElapsedMs(nowMs) - paused;
}

int64_t TRunFigures::RemainingMs(int64_t nowMs, double doneFraction) const {
    if (fEnded) return doneFraction >= 1 ? 0 : -1;
    if (!fStarted || doneFraction <= 0) return -1;
    const int64_t active = fPaused ? fPausedSinceMs - fStartMs - fPausedMs : ActiveMs(nowMs);
    // With 60000 ms active and a quarter done, 60000 * 0.75 / 0.25 leaves 180000 ms.
    return int64_t(double(active) * (1 - std::min(doneFraction, 1.0)) / doneFraction);
}

QString DurationText(int64_t ms) {
    if (ms < 0) return QStringLiteral("-");
    const int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace kv::app
