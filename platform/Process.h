// Process, thread and clock services of the operating system.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kv::platform {

// Folder of the running program file, with a trailing separator.
std::string ProgramFolder();

// File version of the running program: major, minor, release, build.
// All zero when the program carries no version.
std::array<uint16_t, 4> ProgramFileVersion();

// True when the process runs with the rights needed to reach raw disks
// (Windows: member of BUILTIN\Administrators; elsewhere: effective user root).
bool RunsAsAdministrator();

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
};
// The Windows version on Windows. Elsewhere 6.1, a desktop that has everything
// the Windows 7 era added (task bar progress, notification area).
OsVersion GetOsVersion();

// A file of this process's own for scratch data, opened for binary reading and
// writing and gone once closed or once the process ends; null when none can be
// made. In the system's temporary folder.
std::FILE* OpenScratchFile();

// Free-running tick counter (the time-stamp counter where the processor has one).
uint64_t ReadTickCounter();

enum class PriorityLevel : uint8_t { Normal, High, Realtime };

// Priority class for disk I/O (the generic engine and the surface test raise it
// around disk I/O). Windows: the process's priority class. Linux: the I/O
// priority class of the calling thread, the part of it that reaches the drive.
// Where the rights are missing nothing changes; no result differs.
void SetProcessPriority(PriorityLevel level);
PriorityLevel GetProcessPriority();

// Priority of the calling thread.
enum class ThreadPriority : int8_t { Lowest = -2, BelowNormal = -1, Normal = 0, Highest = 2, TimeCritical = 15 };
void SetThreadPriority(ThreadPriority priority);
ThreadPriority GetThreadPriority();

void SleepMilliseconds(uint32_t ms);

// Asks the system to stay awake (system and display) while the calling thread
// works, or withdraws the request. The request belongs to the calling thread.
// Where the platform has no such per-thread request it does nothing.
void KeepSystemAwake(bool awake);

}  // namespace kv::platform
