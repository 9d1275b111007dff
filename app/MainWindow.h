// The main window: drive box, the wizard pages, the task list with its status
// bar totals, the title-bar menu, the notification-area icon. Its creation runs
// the start-up sequence (MainStartup.cpp).
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "disk/DiskCore.h"
#include "app/DriveReportWindows.h"
#include "disk/IDisk.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QToolButton;
class QRadioButton;

namespace kv {
class TTaskUpdater;
}
namespace kv::update {
class TWebUpdater;
}

namespace kv::app {

class BigButton;
class TCommandPage;
class TFeaturesPage;
class THintBalloon;
class TSpindleGroup;
class TTaskList;
class TfmError;
class TfmPopupTests;
class TfmPopupTools;

// The error code of the last error the update checker reported in the current check (0: none).
extern uint8_t LastUpdateError;

enum TPage { PageStart = 0, PageScanParams, PageFeatures, PageCmd, PageSMARTTests, PageSCSIFeatures };

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up sequence; the panels and the confirmation box are the program's own.
    TfmMain(const TAppOptions& options, TfmPopupTests* popupTests, TfmPopupTools* popupTools, TfmError* errorBox,
            QWidget* parent = nullptr);
    ~TfmMain() override;

    bool CommandLine = false;
    // The program's exit code after the command-line mode ran.
    int CommandLineExitCode() const { return fCommandLineExitCode; }
    // Applies the command line to its drive; messages go to the terminal and, when
    // the options allow, to message boxes.
    void RunCommandLine();
    // The agreement was declined: the program ends instead of running.
    bool TerminateRequested() const { return fTerminate; }
    // The window is to be centred (mLeft or mTop was "-1").
    bool Centred() const { return fCentre; }
    TTaskUpdater* ManUpdater() const { return fUpdater.get(); }
    const std::string& SettingsPath() const { return fSettingsPath; }

    void ShowPage(int index);
    int CurrentPage() const;
    void ShowDriveInfo(const DiskRef& disk);
    void UpdateToolButtons(const DiskRef& disk);
    void ShowTaskHint(QWidget* control, const QString& text, int ms);
    QString LastHint() const { return fLastHint; }
    THintBalloon* HintBalloon() const { return fHint; }
    DiskRef SelectedDisk() const;
    // The splitter's click: closes the task list, or opens it.
    void ToggleTasks();

    // Handlers, public so the panels and tests drive them as a click would.
    void DriveBoxChange();
    void btSmartClick();
    void btTestsClick();
    void btToolsClick();
    void btTestsControlClick();
    void btToolsControlClick();
    void sSpeedButton1Click();
    void btSMARTTestClick(int test);  // 1 short, 2 extended, 3 conveyance
    void ScaleApp(int mode);
    void A1Click();
    // "Check Now" in the Updates menu.
    void CheckNow1Click();
    // Configures the update checker from the settings and runs one check. At
    // start-up a server that cannot be reached is only noted on the program's output.
    bool RunUpdateCheck(update::TWebUpdater& updater, bool atStartup);

    QComboBox* DriveBox;
    QStackedWidget* sWizard;
    QSplitter* sSplitter1;
    QWidget* sTasksContainer;
    TTaskList* TestList;
    QFrame* panelInfo;
    BigButton* btSmart;
    BigButton* btTests;
    BigButton* btTools;
    QPushButton* btTestsControl;
    QPushButton* btToolsControl;
    QLabel* lbTestTitle;
    QLineEdit* edFirstSector;
    QLineEdit* edSize;
    QLineEdit* edBlockSize;
    QToolButton* sSpeedButton1;
    BigButton* btSMARTShort;
    BigButton* btSMARTExtended;
    BigButton* btSMARTConveyance;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;
    QToolButton* btMore;
    QMenu* PopupMenu1;
    QAction* HomeItem;
    QAction* AutoCheckUpdates;
    QAction* AutoAcceptUpdates;
    QAction* CheckNow1;
    update::TWebUpdater* WebUpdater1 = nullptr;
    QLabel* lbVersion;
    QSystemTrayIcon* TrayIcon = nullptr;
    TFeaturesPage* FeaturesPage;
    TCommandPage* CommandPage;
    TSpindleGroup* SpindleS;
    QToolButton* sSpeedButton4;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunStartupSequence(const TAppOptions& options);
    void FillDriveBox();
    void PrepareTrayIcon();
    void BuildWindow();
    QWidget* MakeTitleBar();
    QWidget* MakeStartPage();
    QWidget* MakeScanPage();
    QWidget* MakeSmartTestsPage();
    QWidget* MakeFeaturesPage();
    QWidget* MakeCommandPage();
    QWidget* MakeScsiPage();
    QWidget* MakePageHeader(QWidget* page, QWidget* body);
    void OpenTasks();
    bool TasksOpen() const;
    void sTasksContainerResize();
    void CreateWebUpdater();
    void ShowUpdateBox(const QString& text, bool error);

    TAppOptions fOptions;
    int fCommandLineExitCode = 0;
    TfmPopupTests* fPopupTests;
    TfmPopupTools* fPopupTools;
    TfmError* fErrorBox;
    std::unique_ptr<TTaskUpdater> fUpdater;
    TDiskCore fDiskCore;           // drive source, engines and the disk list
    std::vector<DiskRef> fDrives;  // parallel to DriveBox
    // "Cannot open DEV: reason" for a drive whose device could not be opened; empty otherwise.
    static QString UnusableReason(const DiskRef& disk);
    std::vector<QLabel*> fModelLabels;
    std::vector<QLabel*> fSerialLabels;
    QLabel* fInfoModel = nullptr;
    QLabel* fInfoSN = nullptr;
    QLabel* fInfoFW = nullptr;
    QLabel* fInfoLBA = nullptr;
    QLabel* fInfoName = nullptr;
    QLabel* fInfoDevNum = nullptr;
    QLabel* fInfoUnusable = nullptr;  // why the drive's device could not be opened
    QLabel* fInfoTemp = nullptr;
    QLabel* fInfoHealth = nullptr;
    // Temperature and verdict of each drive whose SMART report was read.
    std::map<const IDisk*, TDriveHealth> fHealth;
    void ShowDriveHealth(const DiskRef& disk);
    QRadioButton* fPhysical = nullptr;
    QActionGroup* fScaleGroup = nullptr;
    std::string fSettingsPath;
    std::string fVersionText;
    QString fLastHint;
    THintBalloon* fHint = nullptr;
    bool fCentre = false;
    bool fTerminate = false;
    bool fShownOnce = false;
    bool fInfoEnabled = false;
    bool fClosing = false;
    int fOpenTasksHeight = 0;
    QPoint fSplitterPress;
};

}  // namespace kv::app
