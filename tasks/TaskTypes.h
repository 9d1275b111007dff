// Task type codes, task and worker states, and the status records a worker
// sends to the task list.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace kv {

// Type codes; a Task ID is the code followed by its suffix ("VR-Verify").
inline constexpr const char* kCodeVerify = "VR";
inline constexpr const char* kCodeRead = "RD";
inline constexpr const char* kCodeButterfly = "BR";
inline constexpr const char* kCodeErase = "ER";
inline constexpr const char* kCodeMonitor = "SM";
inline constexpr const char* kCodeShortTest = "S1";
inline constexpr const char* kCodeExtendedTest = "S2";
inline constexpr const char* kCodeConveyanceTest = "S3";

// The four surface tests, which run one at a time in the program.
bool IsCriticalCode(const std::string& code);
// The surface-test code found anywhere in a Task ID (case-sensitive); empty when none.
std::string SurfaceCodeIn(const std::string& workNumber);
// The suffix of a code's Task ID ("-Verify"); empty for an unknown code.
std::string TaskIdSuffix(const std::string& code);

enum class ENMTaskStatus : uint8_t { tksStarted, tksWait, tksFinished, tksDeleted, tksInited, tksStoped, tksPaused };
enum class ENMThreadStatus : uint8_t { tsStarted, tsPaused, tsTerminated, tsInited, tsWait };
using enum ENMTaskStatus;
using enum ENMThreadStatus;

// One worker report. Msgs go to the columns Task ID, Device, Start Time,
// End Time and Status; an empty text leaves its column unchanged.
struct TThreadStatus {
    std::array<std::string, 5> Msgs;
    uint8_t Status = 0;
    int64_t Bads = 0;
};

struct TTaskStatus {
    int32_t Index = -1;  // the task's index in the task manager
    TThreadStatus Status;
};

enum class UpdateTypes : uint8_t { utStatus, utPutTree, utDev };

// Status bytes.
inline constexpr uint8_t kStatusDisk = 2;       // "Open Disk", "Close Disk"
inline constexpr uint8_t kStatusState = 3;      // "Executing", "Paused", "Stopped", "100%", "Error"
inline constexpr uint8_t kStatusFinished = 7;   // "Finished"
inline constexpr uint8_t kStatusProgress = 10;  // surface-test progress "NN%"

// Status texts.
inline constexpr const char* kTextInQueue = "In Queue";
inline constexpr const char* kTextOpenDisk = "Open Disk";
inline constexpr const char* kTextExecuting = "Executing";
inline constexpr const char* kTextPaused = "Paused";
inline constexpr const char* kTextStopped = "Stopped";
inline constexpr const char* kText100 = "100%";
inline constexpr const char* kTextError = "Error";
inline constexpr const char* kTextCloseDisk = "Close Disk";
inline constexpr const char* kTextFinished = "Finished";

// The last status of a run: "Finished" only when the whole range was done;
// a run that was stopped says "Stopped", one that could not start "Error".
const char* EndStatusText(bool completed, bool failed);
// A status after which the task no longer counts as active (its worker is ending or has ended).
bool IsEndStatus(const std::string& text);

// Caption of a surface task's test window: "Disk " tn "   task : " two.
std::string SurfaceWindowCaption(const std::string& tn, const std::string& two);

// "yyyy/mm/dd hh:nn:ss" in local time.
std::string FormatStatusTime(std::time_t t);
std::string StatusTimeNow();

}  // namespace kv
