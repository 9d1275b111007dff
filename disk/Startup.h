// Process-wide state set once during start-up and read-only afterwards, the
// start-up status calls a splash window shows, and the start-up steps that
// have no window: version, rights, tick rate, engine registration.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

extern std::array<uint16_t, 4> ProgramVersion;
extern std::string ProgramDir;
extern bool IsVistaOrLater;
extern bool IsWin7OrLater;
extern int64_t CpuTicksPerMicrosecond;
extern bool UseDFP;

// Fills ProgramVersion from the program file; all zero when it carries none.
void ReadProgramVersion();
// The four numbers joined with ".": "4.0.0.0".
std::string ProgramVersionText();
bool IsLocalAdministrator();
// Ticks of the platform tick counter per microsecond, measured over 500 ms at raised priority.
int64_t MeasureCpuTicksPerMicrosecond();
// Sets IsVistaOrLater and IsWin7OrLater from the platform's version.
void DetectOperatingSystem();

// Where start-up statuses go: a splash window, a terminal, or nowhere.
class IStartupStatusView {
public:
    virtual ~IStartupStatusView() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowDetail(const std::string& text) = 0;  // empty clears
};
// The view must outlive its registration; nullptr unregisters.
void SetStartupStatusView(IStartupStatusView* view);
void ShowStartupStatus(const std::string& text);
void ShowStartupDetail(const std::string& text);

// Lets the user interface handle its pending window messages once, so a splash
// window repaints while slow drives answer during identification. Does nothing
// until the GUI sets a handler; an empty handler removes it.
void SetPendingMessagesHandler(std::function<void()> handler);
void ProcessPendingMessages();

// Registers the six disk engines in their order: ATA, USB, FireWire, SCSI, generic, NVMe.
void RegisterDiskEngines();

}  // namespace kv
