// The start-up sequence the main window's creation runs, in its order.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSplitter>
#include <QSystemTrayIcon>

#include <stdexcept>

#include "app/Capacity.h"
#include "app/Dialogs.h"
#include "app/GuiCall.h"
#include "app/MainWindow.h"
#include "app/Placement.h"
#include "app/Pictures.h"
#include "app/SmartMonForm.h"
#include "app/SmartTestForm.h"
#include "app/TaskList.h"
#include "app/TestForm.h"
#include "app/UiScale.h"
#include "disk/DiskRegistry.h"
#include "disk/Enumeration.h"
#include "disk/ProgramFolders.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TTaskUpdater.h"
#include "update/TWebUpdater.h"

namespace kv::app {

void TfmMain::RunStartupSequence(const TAppOptions& options) {
    // 1. Exceptions during start-up end the program through the entry's handler.
    QApplication::setWindowIcon(Picture(QStringLiteral("kelvora")));
    setWindowIcon(QApplication::windowIcon());

    // 2. Version.
    ReadProgramVersion();
    fVersionText = ProgramVersionText();

    // 3. Settings, position.
    const std::string programDir = options.programDir.empty() ? platform::ProgramFolder() : options.programDir;
    fSettingsPath = folders::SettingsPath(programDir);
    settings::MainSection main;
    {
        platform::IniFile ini(fSettingsPath);
        main = settings::MainSection::Read(ini);
        int left = x(), top = y();
        if (main.mLeft != "-1") left = main.Left();
        if (main.mTop != "-1") top = main.Top();
        move(left, top);
        fCentre = main.mLeft == "-1" || main.mTop == "-1";

        // 4. The agreement, on the first start of each version.
        if (main.Version != fVersionText) {
            TfmLicense license(this);
            license.exec();
            if (license.LicenseResult != mrYes) fTerminate = true;
            ini.WriteString(settings::kMain, settings::kVersion, fVersionText);
        }
    }

    // 5. Scale.
    const int scale = main.Scale();
    if (scale >= sm125 && scale <= sm200 && scale != UiScale::instance().mode()) UiScale::instance().setMode(scale);

    // 6. Centre; a position off the screen's left or top edge is held to it.
    if (fCentre) CentreOnScreen(this);
    move(std::max(0, x()), std::max(0, y()));

    // 7, 8. Update settings and the update check.
    AutoCheckUpdates->setChecked(main.CheckUpdateOn());
    AutoAcceptUpdates->setChecked(main.AcceptUpdateOn());
    WebUpdater1->DoSilentUpdate = AutoAcceptUpdates->isChecked();
    WebUpdater1->ProgramFile =
        QString::fromStdString(programDir) + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (AutoCheckUpdates->isChecked()) {
        ShowStartupDetail("Checking For Updates");
        RunUpdateCheck(*WebUpdater1, true);
    }

    // 9. Rights.
    ShowStartupDetail("Checking Administrator Privilegies");
    // Without a parent: the main window is not shown yet, and a parent box would
    // make its native window early and shift the centring done above.
    if (!IsLocalAdministrator())
        QMessageBox::warning(nullptr, QStringLiteral("Not Enough Privilegies"),
                             QStringLiteral("It looks like you don`t have privilegies of local administrator\r"
                                            "               Program may work incorrectly"));

    // 10. Operating system; the task list starts closed.
    ShowStartupDetail("Detecting OS");
    sSplitter1->setSizes({1, 0});
    DetectOperatingSystem();

    // 11. Tick rate of the block timer.
    CpuTicksPerMicrosecond = MeasureCpuTicksPerMicrosecond();

    // 12. Captions.
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("KELVORA v4.0"));
    setWindowTitle(QStringLiteral("KELVORA v4.0"));
    lbVersion->setText(QStringLiteral("v4.0"));

    // 13. Drives.
    ShowStartupStatus("Detecting Drives...");
    ShowStartupDetail("");
    ProgramDir = programDir;

    // 14. Drive source and engines.
    if (!fDiskCore.Start(options.simFile)) throw std::runtime_error(fDiskCore.Error());

    // 15. Enumeration.
    fDiskCore.EnumerateAll(platform::IniFile(fSettingsPath));

    // 16. Task list updater; surface tasks get a test window each.
    CommandLine = false;
    fUpdater = std::make_unique<TTaskUpdater>(TestList, TaskManager());
    TaskManager().SetSurfaceViewFactory(
        [](TTestTaskItem& task) { return SharedWindow<ISurfaceTestView>(new TfmTestForm(&task)); });
    TaskManager().SetSmartTestViewFactory([](TTestTaskItem& task) {
        return SharedWindow<ISmartTestView>(new TfmSmartTest(QString::fromStdString(task.TaskName())));
    });
    TaskManager().SetSmartMonViewFactory([path = fSettingsPath](TTestTaskItem& task) {
        return SharedWindow<ISmartMonView>(new TfmSmartMonForm(QString::fromStdString(task.TaskName()), path));
    });

    // 17. Command-line mode.
    if (!options.args.empty()) {
        CommandLine = true;
        ShowStartupStatus("Parsing Command Line...");
        ShowStartupDetail("");
        // A declined agreement ends the program before it touches a drive.
        if (!fTerminate) RunCommandLine();
        return;
    }

    // 18. Drive box and one task queue per drive.
    FillDriveBox();
    TaskManager().SetupTaskQueue(DriveBox->count());

    // 19. Notification-area icon.
    PrepareTrayIcon();
}

void TfmMain::FillDriveBox() {
    DriveBox->blockSignals(true);
    for (int i = 0; i < DiskList.Count(); ++i) {
        const DiskRef& disk = DiskList.GetItem(i);
        disk->SetModel(platform::Trim(disk->Model()));
        std::string caption = disk->Model();
        if (!disk->Serial().empty()) caption += "-" + disk->Serial();
        QString text = QString::fromStdString(caption);
        const QString capacity = CapacityText(disk->LBA() * disk->SectorSize());
        if (!capacity.isEmpty()) text += QStringLiteral("   (") + capacity + QLatin1Char(')');
        DriveBox->addItem(DrivePicture(DrivePictureIndex(disk->DiskType(), disk->isSSD())), text, i);
        fDrives.push_back(disk);
    }
    DriveBox->setCurrentIndex(-1);
    DriveBox->blockSignals(false);
}

void TfmMain::PrepareTrayIcon() {
    TrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Kelvora"));
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger) return;
        showNormal();
        raise();
        activateWindow();
        TrayIcon->hide();
    });
}

}  // namespace kv::app
