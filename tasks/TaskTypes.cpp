/*
 * Builds Task ID suffixes, window captions and status texts from the task codes, and recognizes
 * the surface tests among them. The functions are lookups and formatting over fixed tables. They
 * share no state and need no order of calls; only FormatStatusTime takes a lock.
 */
#include "tasks/TaskTypes.h"

#include <cstdio>
#include <mutex>

namespace kv {

namespace {
constexpr const char* kSurfaceCodes[] = {kCodeVerify, kCodeRead, kCodeErase, kCodeButterfly};
}

bool IsCriticalCode(const std::string& code) {
    for (const char* c : kSurfaceCodes)
        if (code == c) return true;
    return false;
}

// Codes are tried in table order, not by their position in the text. Case matters: the "Read" in
// "BR-Butterfly Read" does not match "RD", so the result is "BR".
std::string SurfaceCodeIn(const std::string& workNumber) {
    for (const char* c : kSurfaceCodes)
        if (workNumber.find(c) != std::string::npos) return c;
    return {};
}

std::string TaskIdSuffix(const std::string& code) {
    static const std::pair<const char*, const char*> kSuffixes[] = {
        {kCodeVerify, "-Verify"},
        {kCodeRead, "-Read"},
        {kCodeButterfly, "-Butterfly Read"},
        {kCodeErase, "-Erase"},
        {kCodeMonitor, "-Temperature Monitor"},
        {kCodeShortTest, "-Short Test"},
        {kCodeExtendedTest, "-Extended Test"},
        {kCodeConveyanceTest, "-Conveyance Test"},
    };
    for (const auto& [c, suffix] : kSuffixes)
        if (code == c) return suffix;
    return {};
}

std::string SurfaceWindowCaption(const std::string& tn, const std::string& two) {
    return "Disk " + tn + "   task : " + two;
}

// The result is copied while the lock is held, before another call can overwrite it. When
// localtime gives null, tm stays zeroed and the text is "1900/01/00 00:00:00".
std::string FormatStatusTime(std::time_t t) {
    static std::mutex m;  // std::localtime shares one result buffer
    std::tm tm{};
    {
        std::lock_guard lock(m);
        if (const std::tm* p = std::localtime(&t)) tm = *p;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// completed wins when both flags are set.
const char* EndStatusText(bool completed, bool failed) {
    return completed ? kTextFinished : failed ? kTextError : kTextStopped;
}

bool IsEndStatus(const std::string& text) {
    return text == kTextCloseDisk || text == kTextFinished || text == kTextStopped || text == kTextError;
}

std::string StatusTimeNow() { return FormatStatusTime(std::time(nullptr)); }

}  // namespace kv
