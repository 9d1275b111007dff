/*
 * Runs the command-line mode: finds the drive, then reads and applies one option after another.
 * The free RunCommandLine does the work and hands its messages to a callback, so it needs no
 * window; TfmMain's method supplies a callback that prints them and may show a box, and keeps the
 * exit code. A failed drive command is remembered and the loop goes on, while a wrong option or
 * value ends it at once.
 */
#include "app/CommandLine.h"

#include <QMessageBox>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>

#include "app/MainWindow.h"

#include "disk/DiskRegistry.h"
#include "disk/DriveFeatures.h"

namespace kv::app {

namespace {

std::string Upper(std::string s) {
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// A plain decimal integer; anything else counts as -1.
int OptionValue(const std::string& text) {
    int v = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so \"12x\", an empty text and a number too large for int all
    // give -1.
    return ec == std::errc() && end == text.data() + text.size() ? v : -1;
}

DiskRef FindDrive(const std::string& devId) {
    for (int i = 0; i < DiskList.Count(); ++i)
        if (DiskList.GetItem(i)->DevID() == devId) return DiskList.GetItem(i);
    return nullptr;
}

}  // namespace

TCommandLineExit RunCommandLine(const std::vector<std::string>& args, const std::function<void(const char*)>& report) {
    const DiskRef disk = args.empty() ? nullptr : FindDrive(args[0]);
    if (!disk) {
        report(kCannotFindDrive);
        return clCommandLineBad;
    }
    TCommandLineExit result = clAllDone;
    // The body moves at forward, by one for -Z and by two for an option with a value.
    for (size_t at = 1; at < args.size();) {
        const std::string option = Upper(args[at++]);
        if (option == "-Z") {
            if (disk->SpinDown() != 0) {
                report(kSpindownError);
                result = clCommandFailed;
            }
            continue;
        }
        if (option != "-AAM" && option != "-APM" && option != "-PM") {
            report(kIncorrectCommandLine);
            return clCommandLineBad;
        }
        // A missing value becomes -1 and fails the range test like a malformed one.
        const int value = at < args.size() ? OptionValue(args[at++]) : -1;
        if (value < 0 || value > 255) {
            report(kIncorrectCommandLine);
            return clCommandLineBad;
        }
        // This word stands for -PM; the next two lines replace it for the other options. For
        // those, the value 0 also sets the second argument, which asks for the feature to be off.
        uint16_t word = features::StandbyTimerWord(value);
        if (option == "-AAM") word = features::AamWord(value, value == 0);
        if (option == "-APM") word = features::ApmWord(value, value == 0);
        if (disk->SetFeature(word) != 0) {
            // Only the standby timer's failure has a message; the exit code tells them all.
            if (option == "-PM") report(kSetPmError);
            result = clCommandFailed;
        }
    }
    return result;
}

void TfmMain::RunCommandLine() {
    // The app:: is needed because inside the class the plain name means this method.
    fCommandLineExitCode = app::RunCommandLine(fOptions.args, [this](const char* message) {
        std::cerr << "kelvora: " << message << std::endl;
        if (!fOptions.commandLineBoxes) return;
        QMessageBox box(QMessageBox::Critical, QLatin1String(kCommandLineCaption), QLatin1String(message),
                        QMessageBox::Ok, this);
        // The box is modal, so the remaining options wait until the user closes it.
        box.exec();
    });
}

}  // namespace kv::app
