// The machine's own disks and process services on Windows.
#include <initguid.h>  // before windows.h, which brings winioctl.h: defines the disk interface GUID here

#include <windows.h>
#include <cfgmgr32.h>
#include <intrin.h>
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/windows/WinDevice.h"
#include "platform/windows/WinText.h"

namespace kv::platform {

// These give portable code names for the platform's codes. They share the error fields with
// GetLastError values, so they must be Windows codes to compare equal.
const uint32_t kErrorTimeout = ERROR_SEM_TIMEOUT;
const uint32_t kErrorNotSupported = ERROR_NOT_SUPPORTED;
const uint32_t kErrorIo = ERROR_IO_DEVICE;
const uint32_t kErrorInvalid = ERROR_INVALID_PARAMETER;
const uint32_t kErrorNotFound = ERROR_FILE_NOT_FOUND;
const uint32_t kErrorGone = ERROR_DEVICE_NOT_CONNECTED;

// Windows reports a vanished disk with different codes depending on where the request failed;
// kErrorGone is one of the three accepted here.
bool IsDeviceGone(uint32_t code) {
    constexpr uint32_t kNoSuchDevice = 433;  // ERROR_NO_SUCH_DEVICE, which mingw-w64's headers lack
    return code == ERROR_DEVICE_NOT_CONNECTED || code == kNoSuchDevice || code == ERROR_DEV_NOT_EXIST;
}

std::string ErrorText(uint32_t code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the text argument receives a pointer that Windows allocates, hence the
    // cast and the LocalFree below. IGNORE_INSERTS is needed because no arguments are given for
    // placeholders such as %1.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code without system text still gives a usable message, such as "Error 433".
    std::string out = n ? WideToUtf8(text, static_cast<int>(n)) : "Error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && static_cast<unsigned char>(out.back()) <= ' ') out.pop_back();
    // System messages end in a line break, which the loop above removes. Its cast to unsigned char
    // keeps UTF-8 bytes from 0x80 up, which could otherwise be negative and be cut off as blanks.
    return out;
}

namespace {

constexpr DWORD kDetailBufferBytes = 1024;  // with its size field: paths of at most 509 characters
constexpr DWORD kNameBufferBytes = 2048;
constexpr size_t kNameMaxChars = 1025;
constexpr ULONG kStringListBufferBytes = 64 * 1024;
constexpr int kAncestorLevels = 3;

// A multi-string of 8-bit characters: the trimmed entries up to the first empty one.
std::vector<std::string> SplitMultiString(const char* data, size_t bytes) {
    // For the seven bytes "AB\0CD\0\0" the entries start at 0 and 3, and the empty one at 6 ends
    // the loop. If the last entry has no terminator, find stops at the end of the data, so the
    // entry is still taken and nothing beyond is read.
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes) {
        const size_t end = std::find(data + at, data + bytes, '\0') - data;
        std::string item = Trim(std::string(data + at, end - at));
        if (item.empty()) break;
        out.push_back(std::move(item));
        at = end + 1;
    }
    return out;
}

// Gives nullopt if the device lacks the property or its text does not fit, which lets the caller
// try another property.
std::optional<std::string> DeviceText(HDEVINFO set, SP_DEVINFO_DATA& dev, DWORD property) {
    // One element more than Windows is told about: 2048 / 2 + 1 = 1025. The extra one stays zero,
    // so the text is terminated even when the property fills the buffer.
    std::vector<wchar_t> buffer(kNameBufferBytes / sizeof(wchar_t) + 1, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(set, &dev, property, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                                           kNameBufferBytes, nullptr))
        return std::nullopt;
    const size_t length = std::min(wcsnlen(buffer.data(), buffer.size()), kNameMaxChars);
    return WideToUtf8(buffer.data(), static_cast<int>(length));
}

// Reads the list in its 8-bit form, as SplitMultiString expects. A failed read gives an empty
// list, the same as a device without identifiers.
std::vector<std::string> HardwareIds(HDEVINFO set, SP_DEVINFO_DATA& dev) {
    std::vector<char> buffer(kStringListBufferBytes, '\0');
    DWORD size = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, &dev, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                                           kStringListBufferBytes, &size))
        return {};
    return SplitMultiString(buffer.data(), std::min<size_t>(size, buffer.size()));
}

// Compatible identifiers of the parent, grandparent and great-grandparent.
std::vector<std::optional<std::vector<std::string>>> AncestorCompatibleIds(DEVINST node) {
    // Entry 0 is the parent, entry 1 the grandparent. A level whose identifiers cannot be read
    // keeps its place as nullopt, so later entries do not shift; a shorter list means the climb
    // ended early.
    std::vector<std::optional<std::vector<std::string>>> out;
    std::vector<char> buffer(kStringListBufferBytes, '\0');
    for (int level = 0; level < kAncestorLevels; ++level) {
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) break;
        // The call takes the capacity in size and leaves the used length there, so it must be set
        // again for each level. That length also keeps text of the previous level, still in the
        // shared buffer, out of the result.
        ULONG size = kStringListBufferBytes;
        if (CM_Get_DevNode_Registry_PropertyA(parent, CM_DRP_COMPATIBLEIDS, nullptr, buffer.data(), &size, 0) ==
            CR_SUCCESS)
            out.emplace_back(SplitMultiString(buffer.data(), std::min<size_t>(size, buffer.size())));
        else
            out.emplace_back(std::nullopt);
        node = parent;
    }
    return out;
}

// "\\?\usbstor#..." -> "USB": the bus enumerator's name, three letters.
std::string BusCode(const std::string& path) {
    // Skips the four characters "\\?\" and takes up to three more, so a path starting "\\?\scsi#"
    // gives "SCS". A path of four characters or fewer gives an empty code.
    std::string code = path.size() > 4 ? path.substr(4, 3) : std::string();
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
    // first.
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

std::vector<DiskDescriptor> ListSetupDisks() {
    std::vector<DiskDescriptor> disks;
    // Only disks present now are listed; without DIGCF_PRESENT the set would include ones that
    // were once attached.
    const HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return disks;
    std::vector<uint8_t> detailBuffer(kDetailBufferBytes, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detailBuffer.data());
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA dev{};
        // SetupAPI rejects a structure whose cbSize is not filled in, here and for the interface
        // data below.
        dev.cbSize = sizeof dev;
        if (!SetupDiEnumDeviceInfo(set, index, &dev)) break;
        DiskDescriptor disk;
        auto name = DeviceText(set, dev, SPDRP_FRIENDLYNAME);
        // The friendly name usually holds the drive's model; the description is the more general
        // fallback.
        if (!name) name = DeviceText(set, dev, SPDRP_DEVICEDESC);
        disk.displayName = name ? *name : "Unknown";
        // A device whose interface or path cannot be read ends the listing.
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, index, &iface)) break;
        std::fill(detailBuffer.begin(), detailBuffer.end(), 0);
        // cbSize is the size of the fixed structure, not of the buffer, whose real size goes in
        // the call. It has to be set after the fill, which clears it.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, kDetailBufferBytes, nullptr, nullptr)) break;
        // Characters that fit behind the size field, (1024 - 4) / 2 = 510, so the length scan
        // stays inside the buffer.
        const size_t maxChars =
            (kDetailBufferBytes - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
        disk.path = WideToUtf8(detail->DevicePath, static_cast<int>(wcsnlen(detail->DevicePath, maxChars)));
        disk.busCode = BusCode(disk.path);
        disk.hardwareIds = HardwareIds(set, dev);
        disk.ancestorCompatibleIds = AncestorCompatibleIds(dev.DevInst);
        disks.push_back(std::move(disk));
    }
    // Every way out of the loop comes through here, so the device set is released after an early
    // stop too, and the disks found so far are returned.
    SetupDiDestroyDeviceInfoList(set);
    return disks;
}

// Holds no state, so one shared instance can serve every caller. The list options have no effect
// here.
class WindowsProvider final : public IDeviceProvider {
public:
    std::vector<DiskDescriptor> listDisks(const ListOptions&) override { return ListSetupDisks(); }
    std::unique_ptr<IDevice> open(const std::string& path, const OpenOptions& options) override {
        return OpenWindowsDevice(path, options);
    }
};

}  // namespace

std::shared_ptr<IDeviceProvider> MachineProvider() {
    // Built on the first call; the language makes that initialisation happen once even if threads
    // race for it.
    static auto provider = std::make_shared<WindowsProvider>();
    return provider;
}

std::string ProgramFolder() {
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), n);
    const size_t slash = path.find_last_of(L"\\/");
    // The separator is kept so a file name can be appended directly: "C:\Tools\app.exe" gives
    // "C:\Tools\". Without a separator the current folder is used.
    path = slash == std::wstring::npos ? L".\\" : path.substr(0, slash + 1);
    return WideToUtf8(path.c_str(), static_cast<int>(path.size()));
}

std::FILE* OpenScratchFile() {
    // The C library's tmpfile writes into the root of the drive, which a user
    // may not; the user's temporary folder instead, deleted on close ('D').
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"kv", 0, name)) return nullptr;
    std::FILE* f = _wfopen(name, L"w+bD");
    if (!f) DeleteFileW(name);
    return f;
}

// Reads the version resource of the running executable. Each failure, including a file without
// such a resource, gives four zeros.
std::array<uint16_t, 4> ProgramFileVersion() {
    std::vector<wchar_t> file(32768, L'\0');
    if (!GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()))) return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.data(), &ignored);
    if (!size) return {};
    std::vector<uint8_t> info(size, 0);
    if (!GetFileVersionInfoW(file.data(), 0, size, info.data())) return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The "\\" block is the fixed version record. The pointer received leads into info, so that
    // buffer must stay alive until the fields are read.
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return {};
    // Each 32-bit half packs two numbers, high word first: 0x00020005 gives 2 and 5.
    return {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
            LOWORD(fixed->dwFileVersionLS)};
}

// Membership that counts: a token of a user kept from elevation lists
// BUILTIN\Administrators as a deny-only group, which gives no access to disks.
// With no token given, the check uses the thread's impersonation token, else
// the process token.
bool RunsAsAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    const BOOL ok = CheckTokenMembership(nullptr, administrators, &member);
    // Freed before the result is looked at, so a failed check does not leak the SID. A failure
    // counts as not being an administrator.
    FreeSid(administrators);
    return ok && member;
}

// RtlGetVersion tells the true version; GetVersionExW answers 6.2 to programs
// without a compatibility manifest.
OsVersion GetOsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // Both version calls read this size to learn which structure they were given.
    info.dwOSVersionInfoSize = sizeof info;
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        // A return of 0 is STATUS_SUCCESS; with another result, or without the function, the older
        // call below is used.
        if (rtlGetVersion && rtlGetVersion(&info) == 0) return {info.dwMajorVersion, info.dwMinorVersion};
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return {};
#pragma GCC diagnostic pop
    return {info.dwMajorVersion, info.dwMinorVersion};
}

// Counts processor ticks, not time, so only differences between two readings are useful, and
// turning them into seconds needs a measured rate.
uint64_t ReadTickCounter() { return __rdtsc(); }

void SetProcessPriority(PriorityLevel level) {
    const DWORD cls = level == PriorityLevel::Realtime ? REALTIME_PRIORITY_CLASS
                      : level == PriorityLevel::High   ? HIGH_PRIORITY_CLASS
                                                       : NORMAL_PRIORITY_CLASS;
    SetPriorityClass(GetCurrentProcess(), cls);  // without the right Windows gives HIGH for REALTIME
}

// Classes between or below the three known ones, such as above normal or idle, are reported as
// Normal, so setting the returned level again may change the class.
PriorityLevel GetProcessPriority() {
    switch (GetPriorityClass(GetCurrentProcess())) {
        case REALTIME_PRIORITY_CLASS: return PriorityLevel::Realtime;
        case HIGH_PRIORITY_CLASS: return PriorityLevel::High;
        default: return PriorityLevel::Normal;
    }
}

// The leading :: selects the Windows function; without it the name would resolve to this one.
void SetThreadPriority(ThreadPriority priority) {
    ::SetThreadPriority(GetCurrentThread(), static_cast<int>(priority));  // the values are THREAD_PRIORITY_*
}

ThreadPriority GetThreadPriority() {
    const int p = ::GetThreadPriority(GetCurrentThread());
    // Tested from the extremes inward, so values between the named levels fall to a neighbour: 15
    // is TimeCritical, 2 to 14 Highest, -2 and below Lowest, -1 BelowNormal, and 0 or 1 Normal.
    if (p >= THREAD_PRIORITY_TIME_CRITICAL) return ThreadPriority::TimeCritical;
    if (p >= THREAD_PRIORITY_HIGHEST) return ThreadPriority::Highest;
    if (p <= THREAD_PRIORITY_LOWEST) return ThreadPriority::Lowest;
    if (p < THREAD_PRIORITY_NORMAL) return ThreadPriority::BelowNormal;
    return ThreadPriority::Normal;
}

void SleepMilliseconds(uint32_t ms) { Sleep(ms); }

void KeepSystemAwake(bool awake) {
    // ES_CONTINUOUS keeps the request in force until the next such call, and alone it clears the
    // others. The state belongs to the calling thread, so the same thread must turn it off.
    SetThreadExecutionState(awake ? ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                  : ES_CONTINUOUS);
}

}  // namespace kv::platform
