// The command page: builds the command line of the command-line mode for the
// selected drive from the user's choices and saves it as a shell script. It
// only records choices; nothing on it sends a command to the drive.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "disk/IDisk.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace kv::app {

class TLight;
class TSwitch;

// "#!/bin/sh" and one line running program with args, every argument in single
// quotes, so no path or name can change what the script runs.
std::string ShellScript(const std::string& program, const std::vector<std::string>& args);

class TCommandPage : public QWidget {
    Q_OBJECT
public:
    explicit TCommandPage(QWidget* parent = nullptr);

    // Fills the page from the drive; 0, or GetID's error code.
    uint32_t LoadCommandPage(const DiskRef& disk);
    // The device path and the options the page's controls say now.
    std::vector<std::string> CommandArguments(const DiskRef& disk) const;
    // Writes the script for the drive; false, with the reason in error, when it cannot be written.
    bool SaveCommandFile(const DiskRef& disk, const QString& fileName, QString& error) const;
    // The save button: asks for a file name, then saves. Nothing happens without a drive.
    void sSpeedButton4Click(const DiskRef& disk);

    void cbAAMClick(QObject* sender);
    void slAAMCmdSliderChange(QObject* sender);
    void PMBarCmdChange();

    // The program the script runs; this program's own file unless a test says otherwise.
    QString ProgramPath;

    QLabel* lbAAMCmd;
    TLight* AAMCmdShape;
    QSpinBox* AAMCmdCur;
    QLineEdit* AAMCmdVendor;
    TSwitch* slAAMCmd;
    QCheckBox* cbAAM;
    QLabel* lbAPMCmd;
    TLight* APMCmdShape;
    QSpinBox* APMCmdCur;
    TSwitch* slAPMCmd;
    QCheckBox* cbAPM;
    QLabel* lbCmdPM;
    TLight* PMCmdShape;
    QSlider* PMBarCmd;
    QLineEdit* PMCmdCur;
    QCheckBox* cbPM;
    QCheckBox* cbSpindle;
};

}  // namespace kv::app
