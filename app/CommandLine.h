// The command-line mode: "kelvora DEVICE [-AAM n] [-APM n] [-PM n] [-Z] ..."
// sets the drive features of one drive without working in the window. The
// options are applied in the order given; each value is a decimal 0 to 255.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv::app {

inline constexpr const char* kCommandLineCaption = "Kelvora Command Line";
inline constexpr const char* kCannotFindDrive = "Cannot find specified drive";
inline constexpr const char* kIncorrectCommandLine = "Incorrect command line";
inline constexpr const char* kSetPmError = "Set PM Error";
inline constexpr const char* kSpindownError = "Spindown Error";

// The program's exit code after the command line ran.
enum TCommandLineExit {
    clAllDone = 0,         // every command succeeded
    clCommandFailed = 1,   // the drive failed at least one command (-AAM and -APM included)
    clCommandLineBad = 2,  // no such drive, or the command line is wrong; later options were not applied
};

// args[0] is the drive's device path, exactly as the disk list has it. Each
// message goes to report; what was applied before an error stays applied.
TCommandLineExit RunCommandLine(const std::vector<std::string>& args,
                                const std::function<void(const char* message)>& report);

}  // namespace kv::app
