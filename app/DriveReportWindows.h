// The SMART, identity and defect list reports of the selected drive, as the
// main window runs them: read the drive, write the report file, show it in a
// report window. A SCSI disk's SMART report is its log pages.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "disk/IDisk.h"
#include "reports/SmartReport.h"

namespace kv::app {

class TfmSMARTForm;

// What the start page shows once a SMART report has been read.
struct TDriveHealth {
    std::optional<int> temperature;
    reports::TVerdict verdict = reports::TVerdict::Good;
};

// Failures are shown in an error box over owner (titled with the model); the
// window is returned shown, or nullptr. health is set when SMART was read.
TfmSMARTForm* ShowSmartReport(const DiskRef& disk, QWidget* owner, std::optional<TDriveHealth>* health = nullptr);
TfmSMARTForm* ShowIdentityReport(const DiskRef& disk, QWidget* owner);
TfmSMARTForm* ShowDefectsReport(const DiskRef& disk, QWidget* owner, bool physicalFormat, bool grownList);

// "36 °C" and "good"/"yellow"/"red" texts for the start page.
QString TemperatureText(const std::optional<int>& t);

}  // namespace kv::app
