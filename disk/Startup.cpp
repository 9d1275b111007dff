/*
 * Holds the process-wide start-up values and the steps that work them out. ReadProgramVersion and
 * DetectOperatingSystem store their results in the globals, while the tick measurement and the
 * administrator check only return theirs. Status texts and pending window messages go through a
 * registered view and handler, so the code calling them runs unchanged without a window. No
 * locking guards this state.
 */
#include "disk/Startup.h"

#include <cmath>

#include "disk/DiskRegistry.h"
#include "disk/engines/TFireWireDisk.h"
#include "disk/engines/TGenericDisk.h"
#include "disk/engines/TNVMeDisk.h"
#include "disk/engines/TIDEDisk.h"
#include "disk/engines/TSCSIDisk.h"
#include "disk/engines/TUSBDisk.h"
#include "platform/Process.h"

namespace kv {

std::array<uint16_t, 4> ProgramVersion{};
std::string ProgramDir;
bool IsVistaOrLater = false;
bool IsWin7OrLater = false;
// MeasureCpuTicksPerMicrosecond does not set this itself; its caller has to store the result.
int64_t CpuTicksPerMicrosecond = 0;
bool UseDFP = false;

namespace {
IStartupStatusView* statusView = nullptr;
std::function<void()> pendingMessagesHandler;
}  // namespace

void ReadProgramVersion() { ProgramVersion = platform::ProgramFileVersion(); }

std::string ProgramVersionText() {
    return std::to_string(ProgramVersion[0]) + "." + std::to_string(ProgramVersion[1]) + "." +
           std::to_string(ProgramVersion[2]) + "." + std::to_string(ProgramVersion[3]);
}

bool IsLocalAdministrator() { return platform::RunsAsAdministrator(); }

int64_t MeasureCpuTicksPerMicrosecond() {
    // Both priorities are saved first so they can be put back after the measurement; the raised
    // levels keep other work from stretching the timed interval.
    const auto process = platform::GetProcessPriority();
    const auto thread = platform::GetThreadPriority();
    platform::SetProcessPriority(platform::PriorityLevel::Realtime);
    platform::SetThreadPriority(platform::ThreadPriority::TimeCritical);
    platform::SleepMilliseconds(10);
    const uint64_t first = platform::ReadTickCounter();
    platform::SleepMilliseconds(500);
    // The sleep is 500000 microseconds, so a difference of 1500000000 ticks gives 3000.
    const uint64_t second = platform::ReadTickCounter();
    platform::SetProcessPriority(process);
    platform::SetThreadPriority(thread);
    // Unsigned difference: correct across a wrap of the 64-bit counter.
    return std::llround(static_cast<double>(second - first) / 500000.0);
}

void DetectOperatingSystem() {
    const auto v = platform::GetOsVersion();
    IsVistaOrLater = v.major >= 6;
    // Version 6.0 is Vista and 6.1 is Windows 7, so major 6 needs a nonzero minor, while 10.0
    // passes on its major number.
    IsWin7OrLater = v.major > 6 || (v.major == 6 && v.minor != 0);
}

void SetStartupStatusView(IStartupStatusView* view) { statusView = view; }

void ShowStartupStatus(const std::string& text) {
    // Without a view the text is dropped, not kept for one registered later.
    if (statusView) statusView->ShowStatus(text);
}

void ShowStartupDetail(const std::string& text) {
    if (statusView) statusView->ShowDetail(text);
}

void SetPendingMessagesHandler(std::function<void()> handler) { pendingMessagesHandler = std::move(handler); }

void ProcessPendingMessages() {
    if (pendingMessagesHandler) pendingMessagesHandler();
}

void RegisterDiskEngines() {
    EngineRegistry.Register(MakeEngineRecord<TIDEDisk>(engine::Ata, "IDE Disk"));
    EngineRegistry.Register(MakeEngineRecord<TUSBDisk>(engine::Usb, "USB Disk"));
    EngineRegistry.Register(MakeEngineRecord<TFireWireDisk>(engine::FireWire, "FireWire Disk"));
    EngineRegistry.Register(MakeEngineRecord<TSCSIDisk>(engine::Scsi, "SCSI Disk"));
    EngineRegistry.Register(MakeEngineRecord<TGenericDisk>(engine::Generic, "Generic Disk"));
    EngineRegistry.Register(MakeEngineRecord<TNVMeDisk>(engine::Nvme, "NVMe Disk"));
}

}  // namespace kv
