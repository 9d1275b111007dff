// The drive features pages: the ATA page (acoustic level, power level, standby
// timer, spindle) and the spindle group of the SCSI page. Every command goes
// to the selected disk; after a setting the identity data is read again, so
// the page shows what the drive reports now.
#pragma once

#include <QGroupBox>
#include <QWidget>

#include <functional>

#include "disk/IDisk.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kv::app {

class TLight;
class TSwitch;

using SelectedDiskFn = std::function<DiskRef()>;

// Shows a drive command's failure in plain words.
void ShowCommandFailure(QWidget* parent, const QString& what, uint32_t result);

// "Spindle Control": a status text over a rectangle, "Spindown" and "Spinup".
// suffix: "" on the ATA page, "S" on the SCSI page (object names follow it).
class TSpindleGroup : public QGroupBox {
    Q_OBJECT
public:
    TSpindleGroup(const QString& suffix, SelectedDiskFn selectedDisk, QWidget* parent = nullptr);
    // Both buttons: spins the selected drive down or up, yellow while the command runs.
    void btStopSpindleClick(QObject* sender);

    QLabel* lbSpindle;
    TLight* SpindleShape;
    QPushButton* btStopSpindle;
    QPushButton* btStartSpindle;

private:
    SelectedDiskFn fSelectedDisk;
};

class TFeaturesPage : public QWidget {
    Q_OBJECT
public:
    explicit TFeaturesPage(SelectedDiskFn selectedDisk, QWidget* parent = nullptr);

    // Fills the page from the drive; 0, or GetID's error code (then nothing changed).
    uint32_t LoadFeaturesPage(const DiskRef& disk);
    // Send the word, read the identity data again and show it; 0 or the first error met.
    uint32_t ApplyAAM(const DiskRef& disk, uint8_t value, bool disable);
    uint32_t ApplyAPM(const DiskRef& disk, uint8_t value, bool disable);
    uint32_t ApplyStandbyTimer(const DiskRef& disk, uint8_t value);

    // The three "Set" buttons and both switches, by sender.
    void btAAMSetClick(QObject* sender);
    void slAAMSliderChange();
    void slAPMSliderChange();
    void PMBarChange();

    QLabel* lbAAM;
    TLight* AAMShape;
    QSpinBox* AAMCur;
    QLineEdit* AAMVendor;
    QPushButton* btAAMSet;
    TSwitch* slAAM;
    QLabel* lbAPM;
    TLight* APMShape;
    QSpinBox* APMCur;
    QPushButton* btAPMSet;
    TSwitch* slAPM;
    QLabel* lbPM;
    TLight* PMShape;
    QSlider* PMBar;
    QLineEdit* PMCur;
    QPushButton* btPMSet;
    TSpindleGroup* Spindle;

private:
    // The second of two identity reads after a setting, with the event loop run between them.
    uint32_t ReadIdentityAfterSet(const DiskRef& disk, uint8_t* sector);
    void ShowAAM(const uint8_t* sector);
    void ShowAPM(const uint8_t* sector);
    SelectedDiskFn fSelectedDisk;
};

}  // namespace kv::app
