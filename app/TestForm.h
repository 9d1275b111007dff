// The test window of a surface test: block map, speed graph, log, counters,
// threshold, pause and stop. Workers reach it through ISurfaceTestView; every
// call from another thread runs on the user interface thread while the caller
// waits (a blocking queued call).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/RunFigures.h"
#include "app/SMARTForm.h"
#include "tasks/ISurfaceTestView.h"
#include "tasks/TTestLog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace kv {
class TTestTaskItem;
}

namespace kv::app {

class TBlockMapImage;
class TBlockOverview;

class TfmTestForm : public QWidget, public ISurfaceTestView {
    Q_OBJECT
public:
    // task: the surface task this window shows (null for a window without one).
    explicit TfmTestForm(TTestTaskItem* task, QWidget* parent = nullptr);
    ~TfmTestForm() override;

    // ISurfaceTestView
    void PrepareTest(const TSurfaceTestSetup& setup) override;
    void ASynParams(const TUpdParams& upd) override;
    void ADrawGraph(int64_t AX, int64_t AY) override;
    void ADrawGrid(int64_t firstBlock, const char* kinds, size_t count, uint32_t bufPos) override;
    void AddLogLine(const std::string& line) override;
    void ReportTaskStatus(const TTaskStatus& st) override;
    void PutDevInfo(const PARAM& p) override;
    int32_t CriticalTime() const override { return fCriticalTime.load(); }
    int32_t btPauseModalResult() const override { return fPause.load(); }
    int32_t btStopModalResult() const override { return fStop.load(); }

    // Button handlers (also called by the main window's task menu).
    void btPauseClick();
    void btStopClick();
    // Writes TEST.xml, the chart picture and stat.jpg into the res folder and shows the report.
    void btReportClick();
    // The folder the report files go to (the program's res folder unless set).
    void SetReportFolder(const QString& folder) { fReportFolder = folder; }
    QString ReportFolder() const;

    // Every line of the log, the ones no longer shown included (read back from its file).
    std::vector<std::string> LogLines() const { return fLog.Lines(); }
    uint64_t LogLineCount() const { return fLog.Total(); }
    TfmSMARTForm* LastReport() const { return fReport; }
    TBlockMapImage* Map() const { return MapImg; }
    TBlockOverview* Overview() const { return OverviewImg; }
    int64_t GridStartLBA() const { return fGridStartLBA; }
    int64_t GridBlockSize() const { return fGridBlockSize; }
    // Timer1's work: shows the last update (also run by tests without waiting a second).
    void Timer1Timer();
    // Where the run stands: "" while it runs, else "Paused", "Stopped", "Finished" or "Error".
    QString RunState() const;
    bool Paused() const { return fPause.load() == kPauseOn; }
    bool Ended() const { return fEnded; }

    QToolButton* btPause;
    QToolButton* btStop;
    QToolButton* btReport;
    QLineEdit* edCurLBA;
    QLineEdit* edSpeed;
    QLineEdit* edAvgSpeed;
    QTabWidget* TestsControl;
    QWidget* GraphTab;
    QWidget* MapTab;
    QWidget* ReportTab;
    QWidget* OverviewTab;
    TBlockOverview* OverviewImg;
    QLabel* lbOverviewBox;
    QToolButton* btSaveOverview;
    QChartView* Chart1;
    QLineSeries* Series1;
    QWidget* MapPanel;
    TBlockMapImage* MapImg;
    QWidget* sPanel1;
    QLabel* Lab05;
    QLabel* Lab10;
    QLabel* Lab20;
    QLabel* Lab50;
    QLabel* Lab150;
    QLabel* Lab500;
    QLabel* Lab1000;
    QLabel* LBad;
    QLabel* lbElapsed;
    QLabel* lbRemaining;
    QSlider* TimeBar;
    QLineEdit* edTime;
    QLabel* lbLogLines;  // how many lines the log has, once the memo shows only the latest
    QPlainTextEdit* ReportMemo;
    QProgressBar* Gauge;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QTimer* Timer1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;  // the first show is centred on the screen

private:
    QWidget* MakeToolBar();
    QWidget* MakeGraphPage();
    QWidget* MakeMapPage();
    QWidget* MakeOverviewPage();
    void SaveOverviewClick();
    void TimeBarChange(int position);
    void edTimeEnter();
    void ShowBlockAtCursor(int64_t boxIndex);
    void AppendLog(const std::string& line);
    void ShowLogLineCount();
    // Gauge text, window title and status panel follow the run's state and percentage.
    void ShowRunState();

    TTestTaskItem* fTask;
    QValueAxis* fAxisX = nullptr;
    QValueAxis* fAxisY = nullptr;
    int64_t GraphOldY = 0;
    int64_t fGraphMaxY = 0;
    int64_t fGridBlockSize = 1;
    int64_t fGridStartLBA = 0;
    int64_t fGridEndLBA = 0;
    TSurfaceMode fGridMode = TSurfaceMode::smVerify;
    TUpdParams cUpd;
    TRunFigures fFigures;
    QElapsedTimer fRunClock;
    std::string fLastState;  // the worker's last state report ("Executing", "Stopped", "100%", "Error")
    bool fEnded = false;
    bool fShownOnce = false;
    QString fCaption;  // the task's caption, without the progress in front
    TTestLog fLog;
    std::atomic<int32_t> fCriticalTime{kStartCriticalTime};
    std::atomic<int32_t> fPause{0};
    std::atomic<int32_t> fStop{0};
    QString fReportFolder;
    QPointer<TfmSMARTForm> fReport;
};

}  // namespace kv::app
