// The machine's own disks and process services on Linux.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/linux/LinuxDevice.h"
#include "platform/linux/Sysfs.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#ifndef KELVORA_VERSION_MAJOR
#define KELVORA_VERSION_MAJOR 0
#define KELVORA_VERSION_MINOR 0
#define KELVORA_VERSION_PATCH 0
#define KELVORA_VERSION_TWEAK 0
#endif

namespace kv::platform {

const uint32_t kErrorTimeout = ETIMEDOUT;
const uint32_t kErrorNotSupported = EOPNOTSUPP;
const uint32_t kErrorIo = EIO;
const uint32_t kErrorInvalid = EINVAL;
const uint32_t kErrorNotFound = ENOENT;
const uint32_t kErrorGone = ENODEV;

// The block layer answers ENODEV for a disk taken offline or deleted, ENXIO for
// one whose device has no driver behind it any more.
bool IsDeviceGone(uint32_t code) { return code == ENODEV || code == ENXIO; }

std::string ErrorText(uint32_t code) { return std::strerror(static_cast<int>(code)); }

namespace {

class LinuxProvider final : public IDeviceProvider {
public:
    std::vector<DiskDescriptor> listDisks(const ListOptions& options) override {
        return linux_sysfs::ListDisks("/sys", "/dev", options);
    }
    std::unique_ptr<IDevice> open(const std::string& path, const OpenOptions& options) override {
        return OpenLinuxDevice(path, options);
    }
};

// I/O priority (ioprio_set) for the process-wide class: the disk traffic is what matters.
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioWhoProcess = 1;
int IoPriority(int cls, int level) { return (cls << kIoprioClassShift) | level; }

std::atomic<PriorityLevel> processLevel{PriorityLevel::Normal};
thread_local ThreadPriority threadLevel = ThreadPriority::Normal;

}  // namespace

std::shared_ptr<IDeviceProvider> MachineProvider() {
    static auto provider = std::make_shared<LinuxProvider>();
    return provider;
}

std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

std::array<uint16_t, 4> ProgramFileVersion() {
    return {KELVORA_VERSION_MAJOR, KELVORA_VERSION_MINOR, KELVORA_VERSION_PATCH, KELVORA_VERSION_TWEAK};
}

bool RunsAsAdministrator() { return geteuid() == 0; }

OsVersion GetOsVersion() { return {6, 1}; }

std::FILE* OpenScratchFile() { return std::tmpfile(); }  // already unlinked: nothing is left behind

uint64_t ReadTickCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

void SetProcessPriority(PriorityLevel level) {
    processLevel = level;
    const int prio = level == PriorityLevel::Realtime ? IoPriority(1, 0)
                     : level == PriorityLevel::High   ? IoPriority(2, 0)
                                                      : IoPriority(2, 4);
    syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, prio);  // refused without the right: nothing changes
}

PriorityLevel GetProcessPriority() { return processLevel; }

void SetThreadPriority(ThreadPriority priority) {
    threadLevel = priority;
    int nice = 0;
    switch (priority) {
        case ThreadPriority::Lowest: nice = 10; break;
        case ThreadPriority::BelowNormal: nice = 5; break;
        case ThreadPriority::Normal: nice = 0; break;
        case ThreadPriority::Highest: nice = -5; break;
        case ThreadPriority::TimeCritical: nice = -15; break;
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

ThreadPriority GetThreadPriority() { return threadLevel; }

void SleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Linux has no per-thread request; a desktop session's inhibitors are the
// session manager's business, not a disk tool's.
void KeepSystemAwake(bool) {}

}  // namespace kv::platform
