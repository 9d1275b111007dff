/*
 * Runs a report from the drive to a visible window: read the drive, write the report file, load
 * that file into a new window, register the window for the disk and show it. A failure at any of
 * these reading, writing or loading steps ends in an error box and a null result. SMART reports
 * take their own path because the start page's health values are picked out between reading and
 * showing; identity and defect reports share one helper.
 */
#include "app/DriveReportWindows.h"

#include <QMessageBox>

#include "app/SMARTForm.h"
#include "disk/Startup.h"
#include "platform/Device.h"
#include "reports/DriveReports.h"
#include "reports/ReportFolder.h"
#include "reports/ScsiDriveReports.h"

namespace kv::app {

namespace {

void DriveError(QWidget* owner, const DiskRef& disk, const QString& text) {
    QMessageBox::critical(owner, QString::fromStdString(disk->Model()), text);
}

// Writes the report, then creates, fills and shows its window.
TfmSMARTForm* ShowReport(const DiskRef& disk, QWidget* owner, reports::TReportKind kind,
                         const reports::TReportElement& root) {
    // The file comes first because the window loads its content from the written path, not from
    // the report tree in memory.
    const reports::TWrittenReport written = reports::WriteReport(ProgramDir, kind, root);
    if (!written.ok) {
        DriveError(owner, disk, QString::fromStdString(written.error));
        return nullptr;
    }
    // The window gets no parent: owner only carries the error boxes. Until it is registered below,
    // this function must delete it when loading fails.
    auto* form = new TfmSMARTForm();
    form->setWindowTitle(QLatin1String(reports::KindInfo(kind).caption) + QString::fromStdString(disk->Model()));
    form->Model = QString::fromStdString(disk->Model());
    form->Serial = QString::fromStdString(disk->Serial());
    QString error;
    if (!form->LoadReport(QString::fromStdString(written.path), error)) {
        delete form;
        DriveError(owner, disk, error);
        return nullptr;
    }
    SetDiskReportWindow(disk, form);
    form->show();
    return form;
}

// A report read from the drive: its failure in an error box, or its window.
TfmSMARTForm* ShowReadReport(const DiskRef& disk, QWidget* owner, const reports::TDriveReport& r) {
    if (r.result != 0) {
        DriveError(owner, disk,
                   QString::fromStdString(reports::DriveReportErrorText(r, platform::ErrorText(r.result))));
        return nullptr;
    }
    return ShowReport(disk, owner, r.kind, r.root);
}

}  // namespace

// Fills health as soon as the drive has been read, so it can be set even when nullptr comes back
// because the file or window failed. After a failed read it keeps its earlier value. Passing null
// skips it.
TfmSMARTForm* ShowSmartReport(const DiskRef& disk, QWidget* owner, std::optional<TDriveHealth>* health) {
    if (disk->DiskType() == dt::NvmeAdmin) {
        const auto r = reports::ReadNvmeReport(*disk);
        if (r.result != 0) {
            DriveError(owner, disk,
                       QString::fromStdString(reports::DriveReportErrorText(r, platform::ErrorText(r.result))));
            return nullptr;
        }
        if (health) *health = TDriveHealth{nvme::KelvinToCelsius(r.health.compositeKelvin), r.verdict};
        return ShowReport(disk, owner, reports::TReportKind::NvmeHealth, r.root);
    }
    const auto r = reports::ReadSmartReport(*disk, reports::InstalledResFolder(ProgramDir));
    if (r.result != 0) {
        DriveError(owner, disk,
                   QString::fromStdString(reports::DriveReportErrorText(r, platform::ErrorText(r.result))));
        return nullptr;
    }
    // The temperature sits in different places: for SCSI log pages it is taken from the report
    // tree, otherwise from the raw SMART data.
    const bool logPages = r.kind == reports::TReportKind::ScsiLogPages;
    if (health)
        *health =
            TDriveHealth{logPages ? reports::ScsiLogTemperature(r.root) : reports::SmartTemperature(r.data.data()),
                         reports::SmartVerdict(r.root)};
    return ShowReport(disk, owner, r.kind, r.root);
}

TfmSMARTForm* ShowIdentityReport(const DiskRef& disk, QWidget* owner) {
    return ShowReadReport(disk, owner, reports::ReadIdentityReport(*disk));
}

TfmSMARTForm* ShowDefectsReport(const DiskRef& disk, QWidget* owner, bool physicalFormat, bool grownList) {
    return ShowReadReport(disk, owner, reports::ReadDefectsReport(*disk, physicalFormat, grownList));
}

// Tests whether a value is present, not whether it is nonzero: 0 gives "0 °C", and only an empty
// optional gives "not reported".
QString TemperatureText(const std::optional<int>& t) {
    return t ? QString::number(*t) + QStringLiteral(" \u00B0C") : QStringLiteral("not reported");
}

}  // namespace kv::app
