/*
 * Builds the window of a surface test and keeps it current while the test runs. PrepareTest sets
 * up the axes, the block layout and the run clock, so it has to come before the points and boxes
 * that follow. The reporting methods hand their work to RunOnGui, which leaves the widgets, the
 * log and cUpd to one thread. Graph, map and log change as reports arrive, while counters, speeds
 * and times wait for the one-second timer, which stops itself once cUpd.isDone is seen. In the
 * other direction the window only stores fPause, fStop and fCriticalTime. The report button
 * gathers three pictures and the full log into a report file and opens it.
 */
#include "app/TestForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/BlockMapImage.h"
#include "app/BlockOverview.h"
#include "app/GuiCall.h"
#include "app/JpegFile.h"
#include "app/Pictures.h"
#include "app/Placement.h"
#include "app/SMARTForm.h"
#include "app/UiScale.h"
#include "disk/Startup.h"
#include "reports/ReportFolder.h"
#include "reports/TestReport.h"
#include "tasks/BlockKinds.h"
#include "tasks/TBlockMap.h"
#include "tasks/TTestTaskItem.h"

namespace kv::app {

namespace {

// Milliseconds. These bound the slider, and edTimeEnter clamps typed values to the slider's
// limits, so changing them here changes both.
constexpr int kTimeMin = 5;
constexpr int kTimeMax = 2000;
// Bare names: btReportClick appends them to the folder to write the pictures and passes the same
// names to the report, so the two cannot drift apart.
const char* kChartFile = "chart.png";
const char* kStatFile = "stat.jpg";
const char* kOverviewFile = "overview.png";

QLabel* Counter(const char* name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString Dec(int64_t v) { return QString::number(static_cast<qlonglong>(v)); }

}  // namespace

// task may be null: the window then keeps the plain title, the map and the overview get no source,
// and ShowRunState leaves the title alone because fCaption stays empty.
TfmTestForm::TfmTestForm(TTestTaskItem* task, QWidget* parent) : QWidget(parent, Qt::Window), fTask(task) {
    setObjectName(QStringLiteral("TfmTestForm"));
    setWindowTitle(QStringLiteral("Device Testing"));
    setWindowIcon(Picture(QStringLiteral("kelvora")));
    setMinimumSize(Px(650), Px(442));
    resize(Px(650), Px(442));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(MakeToolBar());
    TestsControl = new QTabWidget(this);
    TestsControl->setObjectName(QStringLiteral("TestsControl"));
    GraphTab = MakeGraphPage();
    MapTab = MakeMapPage();
    ReportTab = new QWidget(this);
    ReportTab->setObjectName(QStringLiteral("ReportTab"));
    auto* rv = new QVBoxLayout(ReportTab);
    lbLogLines = new QLabel(ReportTab);
    lbLogLines->setObjectName(QStringLiteral("lbLogLines"));
    lbLogLines->setWordWrap(true);
    lbLogLines->hide();
    rv->addWidget(lbLogLines);
    ReportMemo = new QPlainTextEdit(ReportTab);
    ReportMemo->setObjectName(QStringLiteral("ReportMemo"));
    ReportMemo->setReadOnly(true);
    ReportMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The latest lines only: a failing disk logs millions; the report has them all.
    ReportMemo->setMaximumBlockCount(int(kLogTailLines));
    ReportMemo->setUndoRedoEnabled(false);  // nothing to undo in a read-only log, and it would keep every line
    rv->addWidget(ReportMemo);
    TestsControl->addTab(GraphTab, QStringLiteral("Graph"));
    TestsControl->addTab(MapTab, QStringLiteral("Map"));
    TestsControl->addTab(ReportTab, QStringLiteral("Report"));
    // Built after TestsControl exists, because the page connects to its currentChanged signal.
    // OverviewTab is also set before the next tab change, where that handler compares against it.
    OverviewTab = MakeOverviewPage();
    TestsControl->addTab(OverviewTab, QStringLiteral("Overview"));
    TestsControl->setCurrentWidget(MapTab);
    v->addWidget(TestsControl, 1);
    // The chart lays its axis labels out again when its page comes into view.
    connect(TestsControl, &QTabWidget::currentChanged, this, [this] {
        if (TestsControl->currentWidget() == GraphTab) Chart1->chart()->setMargins(Chart1->chart()->margins());
    });

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setFormat(QStringLiteral("%p%"));
    v->addWidget(Gauge);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(Px(300));
    StatusPanel1 = new QLabel(StatusBar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(Px(200));
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1);
    v->addWidget(StatusBar);

    TimeBar->setValue(kStartCriticalTime);
    // Called directly as well, because the slider emits valueChanged only when its value moves.
    // The field and fCriticalTime are thus filled even if the slider already stood at this value.
    TimeBarChange(kStartCriticalTime);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmTestForm::Timer1Timer);
    // Ticks start before PrepareTest has run. Until then fRunClock is not valid, so Timer1Timer
    // works with a run time of 0 and leaves the two time labels at "-".
    Timer1->start();

    if (fTask) {
        fCaption = QString::fromStdString(SurfaceWindowCaption(fTask->TaskName(), fTask->TaskWorkNumber()));
        setWindowTitle(fCaption);
        MapImg->SetSource(fTask->BlockMap());
        OverviewImg->SetSource(fTask->BlockMap());
    }
}

TfmTestForm::~TfmTestForm() { Timer1->stop(); }

QWidget* TfmTestForm::MakeToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setFixedHeight(Px(41));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(Px(6), Px(3), Px(6), Px(3));
    auto tool = [&](const char* name, const char* icon, const char* text) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        b->setIcon(Picture(QLatin1String(icon)));
        b->setIconSize(QSize(Px(18), Px(18)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        h->addWidget(b);
        return b;
    };
    btPause = tool("btPause", "pause", "  Pause");
    btStop = tool("btStop", "stop", "  Stop");
    btReport = tool("btReport", "report", " Report");
    connect(btPause, &QToolButton::clicked, this, &TfmTestForm::btPauseClick);
    connect(btStop, &QToolButton::clicked, this, &TfmTestForm::btStopClick);
    connect(btReport, &QToolButton::clicked, this, &TfmTestForm::btReportClick);
    h->addStretch();
    // Adds a caption and a read-only field to the bar and returns the field. Timer1Timer fills all
    // three of them, so they can lag the graph by up to a second.
    auto field = [&](const char* label, const char* name, int width) {
        h->addWidget(new QLabel(QLatin1String(label), bar));
        auto* e = new QLineEdit(QStringLiteral("0"), bar);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(Px(width));
        h->addWidget(e);
        return e;
    };
    edCurLBA = field("LBA", "edCurLBA", 110);
    h->addSpacing(Px(6));
    edSpeed = field("KB/s", "edSpeed", 70);
    edSpeed->setToolTip(QStringLiteral("Speed now, as the graph shows it"));
    h->addSpacing(Px(6));
    edAvgSpeed = field("Avg", "edAvgSpeed", 70);
    edAvgSpeed->setToolTip(QStringLiteral("Average speed of the run, KB/s"));
    return bar;
}

QWidget* TfmTestForm::MakeGraphPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("GraphTab"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setAnimationOptions(QChart::NoAnimation);
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPen(QPen(QColor(0x1D6FD8), Px(2)));
    chart->addSeries(Series1);
    fAxisX = new QValueAxis(chart);
    fAxisX->setTitleText(QStringLiteral("LBA"));
    fAxisX->setLabelFormat(QStringLiteral("%.0f"));
    fAxisY = new QValueAxis(chart);
    fAxisY->setTitleText(QStringLiteral("KBytes/s"));
    fAxisY->setLabelFormat(QStringLiteral("%.0f"));
    // A placeholder, as an axis needs some height before the first point. ADrawGraph raises the
    // top as speeds come in.
    fAxisY->setRange(0, 1);
    chart->addAxis(fAxisX, Qt::AlignBottom);
    chart->addAxis(fAxisY, Qt::AlignLeft);
    // An axis can be attached only after both it and the series have been added to the chart,
    // hence this order.
    Series1->attachAxis(fAxisX);
    Series1->attachAxis(fAxisY);
    Chart1 = new QChartView(chart, page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    v->addWidget(Chart1);
    return page;
}

QWidget* TfmTestForm::MakeMapPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("MapTab"));
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    MapPanel = new QWidget(page);
    MapPanel->setObjectName(QStringLiteral("MapPanel"));
    auto* mv = new QVBoxLayout(MapPanel);
    mv->setContentsMargins(0, 0, 0, 0);
    MapImg = new TBlockMapImage(MapPanel);
    mv->addWidget(MapImg);
    h->addWidget(MapPanel, 1);
    connect(MapImg, &TBlockMapImage::boxClicked, this, &TfmTestForm::ShowBlockAtCursor);
    connect(MapImg, &TBlockMapImage::pointerLeft, this, [this] { StatusPanel0->clear(); });
    // Boxes can move under a pointer that stands still, and no mouse event would tell of it, so
    // the box is looked up again from the cursor's position after each drawing.
    connect(MapImg, &TBlockMapImage::boxesDrawn, this, [this] {
        // The LBA under a resting pointer follows the growing map.
        if (MapImg->underMouse()) ShowBlockAtCursor(MapImg->BoxIndexAt(MapImg->mapFromGlobal(QCursor::pos())));
    });

    sPanel1 = new QWidget(page);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFixedWidth(Px(210));
    sPanel1->setAutoFillBackground(true);
    auto* g = new QGridLayout(sPanel1);
    g->setContentsMargins(Px(12), Px(10), Px(12), Px(10));
    g->setHorizontalSpacing(Px(8));
    g->setVerticalSpacing(Px(4));
    // One index picks the member to fill, its object name, the entry of kBlockKinds and the grid
    // row. The order must match in all of them, and the first seven must also match the labels
    // array in Timer1Timer, or counts appear beside the wrong legend.
    QLabel** counters[] = {&Lab05, &Lab10, &Lab20, &Lab50, &Lab150, &Lab500, &Lab1000, &LBad};
    const char* counterNames[] = {"Lab05", "Lab10", "Lab20", "Lab50", "Lab150", "Lab500", "Lab1000", "LBad"};
    for (int i = 0; i < 8; ++i) {
        const auto& info = kBlockKinds[static_cast<size_t>(i)];
        auto* shape = new QLabel(sPanel1);
        shape->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        shape->setFixedSize(Px(14), Px(14));
        // The colour is padded to six hex digits. A legend of 0x00FF00 becomes "#00ff00"; without
        // the padding it would be "#ff00", which is a different colour notation.
        shape->setStyleSheet(
            QStringLiteral("background: #%1; border: 1px solid #404040;").arg(info.legend, 6, 16, QLatin1Char('0')));
        g->addWidget(shape, i, 0);
        g->addWidget(new QLabel(QLatin1String(info.label), sPanel1), i, 1);
        *counters[i] = Counter(counterNames[i], sPanel1);
        g->addWidget(*counters[i], i, 2);
    }
    // Rows 8 and 9 follow the eight counters. The label spans the colour and name columns, and the
    // value stays "-" until the figures have started.
    const auto timeRow = [&](int row, const char* label, const char* name) {
        g->addWidget(new QLabel(QLatin1String(label), sPanel1), row, 0, 1, 2);
        QLabel* value = Counter(name, sPanel1);
        value->setText(QStringLiteral("-"));
        g->addWidget(value, row, 2);
        return value;
    };
    lbElapsed = timeRow(8, "Elapsed", "lbElapsed");
    lbRemaining = timeRow(9, "Remaining", "lbRemaining");
    auto* caption =
        new QLabel(QStringLiteral("Block Processing Time That \nWill Be Reported In the Log (ms)"), sPanel1);
    caption->setObjectName(QStringLiteral("lbTimeCaption"));
    KeepRelativeFont(caption, 0.85, false);
    g->addWidget(caption, 10, 0, 1, 3);
    TimeBar = new QSlider(Qt::Horizontal, sPanel1);
    TimeBar->setObjectName(QStringLiteral("TimeBar"));
    // This lifts the slider's value from 0 to 5 and so emits valueChanged. TimeBarChange is
    // connected only at the end of the page, because it writes to edTime, which does not exist yet
    // here.
    TimeBar->setRange(kTimeMin, kTimeMax);
    g->addWidget(TimeBar, 11, 0, 1, 2);
    edTime = new QLineEdit(sPanel1);
    edTime->setObjectName(QStringLiteral("edTime"));
    // Four digits hold the largest time, 2000. Larger entries up to 9999 can still be typed and
    // are clamped in edTimeEnter.
    edTime->setMaxLength(4);
    edTime->setFixedWidth(Px(52));
    edTime->installEventFilter(this);
    g->addWidget(edTime, 11, 2);
    g->setRowStretch(12, 1);
    connect(TimeBar, &QSlider::valueChanged, this, &TfmTestForm::TimeBarChange);
    h->addWidget(sPanel1);
    return page;
}

QWidget* TfmTestForm::MakeOverviewPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("OverviewTab"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(Px(4), Px(4), Px(4), Px(2));
    v->setSpacing(Px(2));
    OverviewImg = new TBlockOverview(page);
    v->addWidget(OverviewImg, 1);
    auto* h = new QHBoxLayout;
    lbOverviewBox = new QLabel(page);
    lbOverviewBox->setObjectName(QStringLiteral("lbOverviewBox"));
    lbOverviewBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(lbOverviewBox, 1);
    btSaveOverview = new QToolButton(page);
    btSaveOverview->setObjectName(QStringLiteral("btSaveOverview"));
    btSaveOverview->setText(QStringLiteral("Save Picture..."));
    h->addWidget(btSaveOverview);
    v->addLayout(h);
    connect(OverviewImg, &TBlockOverview::boxPointed, lbOverviewBox, &QLabel::setText);
    connect(OverviewImg, &TBlockOverview::pointerLeft, lbOverviewBox, &QLabel::clear);
    // The button saves whatever the overview widget can draw at that moment, also in the middle of
    // a run.
    connect(btSaveOverview, &QToolButton::clicked, this, &TfmTestForm::SaveOverviewClick);
    // The overview is drawn when it comes into view and then with every counter update.
    connect(TestsControl, &QTabWidget::currentChanged, this, [this] {
        if (TestsControl->currentWidget() == OverviewTab) OverviewImg->Refresh();
    });
    return page;
}

void TfmTestForm::SaveOverviewClick() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Overview"),
                                                      QDir::home().filePath(QStringLiteral("overview.png")),
                                                      QStringLiteral("PNG pictures (*.png)"));
    // An empty path means that the dialog was cancelled, which is no error and gets no message.
    if (path.isEmpty()) return;
    if (!OverviewImg->SavePicture(path))
        QMessageBox::critical(this, windowTitle(), QStringLiteral("cannot write ") + path);
}

// The one place that sets the limit in force. It keeps field and fCriticalTime equal, whereas
// digits just typed count for nothing until Enter brings them here through edTimeEnter.
void TfmTestForm::TimeBarChange(int position) {
    edTime->setText(QString::number(position));
    fCriticalTime.store(position);
}

// Sees the events of edTime before the field does; returning true keeps an event from it.
// Everything else goes on to the base class.
bool TfmTestForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edTime && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            edTimeEnter();
            return true;
        }
        // Only digits reach the field, from the main row or the numeric pad.
        const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9 && key->text().size() == 1 && key->text()[0].isDigit();
        // Whatever is not a digit is swallowed, and that includes Backspace, the arrows and Tab. A
        // value is therefore replaced as a whole, which the selection made on focus allows.
        return !digit;
    }
    // The selection waits for the event loop because the field has not handled the focus event
    // yet, and a mouse press that gave the focus would afterwards place the cursor and drop the
    // selection.
    if (watched == edTime && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edTime, &QLineEdit::selectAll);  // typing replaces the value
    return QWidget::eventFilter(watched, event);
}

// Takes over the typed time on Enter. With limits of 5 and 2000, "3" becomes 5 and "9999" becomes
// 2000. An empty field is not a number, so it returns early and the limit in force stays.
void TfmTestForm::edTimeEnter() {
    bool ok = false;
    const int value = edTime->text().toInt(&ok);
    if (!ok || value < 0) return;
    TimeBar->setValue(std::clamp(value, TimeBar->minimum(), TimeBar->maximum()));
    // With the slider already at 2000, typing 9999 moves nothing and emits no signal; this call
    // puts 2000 back into the field.
    TimeBarChange(TimeBar->value());  // also when the position did not move
}

void TfmTestForm::btPauseClick() {
    if (fEnded) return;
    if (fPause.load() == kPauseOn) {
        fPause.store(0);
        btPause->setText(QStringLiteral("  Pause"));
        btPause->setIcon(Picture(QStringLiteral("pause")));
    } else {
        fPause.store(kPauseOn);
        btPause->setText(QStringLiteral("  Resume"));
        btPause->setIcon(Picture(QStringLiteral("resume")));
    }
    // The figures must hear of each change, as they leave pauses out of their times. The moment is
    // given in run time, the same scale the timer uses, and is 0 before the clock has started.
    fFigures.SetPaused(Paused(), fRunClock.isValid() ? fRunClock.elapsed() : 0);
    ShowRunState();
}

void TfmTestForm::btStopClick() {
    // Only a request: the window goes on showing a running test until an update with isDone
    // arrives. After the end the flag is left as it was.
    if (!fEnded) fStop.store(kStopOn);
}

void TfmTestForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window: the test goes on.
    event->ignore();
    hide();
}

void TfmTestForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The exchange returns false only on the first show. A window hidden by closing and shown
    // again therefore stays where the user had put it.
    if (!std::exchange(fShownOnce, true)) CentreOnScreen(this);
}

// boxIndex is relative to the map's MapLba(), and their sum is the block's place in the run.
// BlockStartOf needs the mode as well as the layout to turn that into an LBA, so the fGrid values
// from PrepareTest must describe the current run.
void TfmTestForm::ShowBlockAtCursor(int64_t boxIndex) {
    const int64_t lba = BlockStartOf(MakeBlockLayout(fGridStartLBA, fGridEndLBA, fGridBlockSize), fGridMode,
                                     MapImg->MapLba() + boxIndex);
    StatusPanel0->setText(QStringLiteral("Block Start LBA : ") + Dec(lba));
}

// Every log line passes through here, into two stores: fLog, which feeds the report and the line
// count, and the memo, which drops its oldest lines. A line added to the memo alone would be
// missing from the report.
void TfmTestForm::AppendLog(const std::string& line) {
    fLog.Add(line);
    ReportMemo->appendPlainText(QString::fromStdString(line));
}

void TfmTestForm::ShowLogLineCount() {
    // While nothing has been dropped the memo is complete and the label stays hidden. Afterwards
    // each timer tick rewrites the total.
    if (fLog.Dropped() == 0) return;
    lbLogLines->setText(QStringLiteral("%1 log lines: the last %2 are shown here, the test report holds every line.")
                            .arg(fLog.Total())
                            .arg(qulonglong(kLogTailLines)));
    lbLogLines->show();
}

void TfmTestForm::PrepareTest(const TSurfaceTestSetup& setup) {
    RunOnGui(this, [this, setup] {
        // The end is held at least one above the start. An empty range would make raw 0 below, and
        // its logarithm would leave no usable tick step.
        const double first = double(setup.StartLBA), last = double(std::max(setup.EndLBA, setup.StartLBA + 1));
        fAxisX->setRange(first, last);
        // Ticks at round LBAs from the first one: 1, 2 or 5 times a power of ten, about three steps.
        const double raw = (last - first) / 3, power = std::pow(10.0, std::floor(std::log10(raw)));
        // For LBA 0 to 1000000 raw is about 333333 and power 100000. The ratio 3.3 lies between 2
        // and 5, so the step is 200000.
        const double step = raw / power < 2 ? power : raw / power < 5 ? 2 * power : 5 * power;
        fAxisX->setTickType(QValueAxis::TicksDynamic);
        fAxisX->setTickAnchor(first);
        fAxisX->setTickInterval(step);
        fAxisY->setRange(0, 1);
        // Reset together with the axis: ADrawGraph rescales only for a value above this maximum,
        // so an old one would leave the new graph on a range of 0 to 1.
        fGraphMaxY = 0;
        Series1->clear();
        Series1->append(0, 0);
        Gauge->setValue(0);
        fGridBlockSize = setup.BlockSize;
        fGridStartLBA = setup.StartLBA;
        fGridEndLBA = setup.EndLBA;
        fGridMode = setup.Mode;
        OverviewImg->SetLayout(MakeBlockLayout(setup.StartLBA, setup.EndLBA, setup.BlockSize), setup.Mode);
        // Clock and figures start together, so 0 is the start of the run for both, and all later
        // times are milliseconds since this point.
        fRunClock.start();
        fFigures.Start(setup.StartLBA, 0);
        // Carries over a pause pressed before the test was prepared, counting it from the run's
        // first millisecond.
        fFigures.SetPaused(Paused(), 0);
    });
}

void TfmTestForm::ASynParams(const TUpdParams& upd) {
    // Only the latest update is kept. Those that come between two ticks overwrite each other, so
    // cUpd has to carry totals rather than increments.
    RunOnGui(this, [this, upd] { cUpd = upd; });
}

// The threshold is a whole-number division. At 150000 KB/s it is 150: 150100 is drawn as 150000
// again, while 150200 is taken. Below 1000 it is 0, so any change counts.
void TfmTestForm::ADrawGraph(int64_t AX, int64_t AY) {
    RunOnGui(this, [this, AX, AY] {
        // Changes of 0.1 % or less repeat the last value.
        if (std::llabs(AY - GraphOldY) > GraphOldY / 1000) GraphOldY = AY;
        Series1->append(double(AX), double(GraphOldY));
        // The figures get the speed as measured, not the steadied value that is drawn.
        fFigures.AddPoint(AX, AY);
        if (GraphOldY > fGraphMaxY) {
            fGraphMaxY = GraphOldY;
            // The top only grows during a run and leaves a tenth of headroom: a peak of 100000
            // asks for 110000, which applyNiceNumbers then rounds to even ticks.
            fAxisY->setRange(0, double(fGraphMaxY) * 1.1);
            fAxisY->applyNiceNumbers();
        }
    });
}

void TfmTestForm::ADrawGrid(int64_t firstBlock, const char* kinds, size_t count, uint32_t) {
    // kinds is captured as a bare pointer and not copied, so the caller's buffer has to stay valid
    // until this lambda has run.
    RunOnGui(this, [this, firstBlock, kinds, count] { MapImg->AddBoxes(firstBlock, kinds, count); });
}

void TfmTestForm::AddLogLine(const std::string& line) {
    RunOnGui(this, [this, line] { AppendLog(line); });
}

void TfmTestForm::ReportTaskStatus(const TTaskStatus& st) {
    // Every message is logged, but only one with status kStatusState replaces fLastState. Other
    // messages that follow cannot disturb the outcome that RunState reads from it.
    RunOnGui(this, [this, text = st.Status.Msgs[4], state = st.Status.Status == kStatusState] {
        AppendLog(text);
        if (state) fLastState = text;
    });
}

void TfmTestForm::PutDevInfo(const PARAM& p) {
    RunOnGui(this, [this, wo = p.wo] {
        AppendLog("Test : " + wo);
        AppendLog("");
        AppendLog("");
    });
}

// Shows the latest cUpd. The end of the run is handled after the counters and times are written
// but before the state is shown, so the final tick still displays the closing figures and the
// final state.
void TfmTestForm::Timer1Timer() {
    QLabel* labels[] = {Lab05, Lab10, Lab20, Lab50, Lab150, Lab500, Lab1000};
    const TTimeClassCounts values = cUpd.Classes();
    for (size_t i = 0; i < values.size(); ++i) labels[i]->setText(Dec(values[i]));
    LBad->setText(Dec(cUpd.tBad));
    edCurLBA->setText(Dec(cUpd.lCurLBA));
    const int percent = static_cast<int>(cUpd.lCntPercnt);
    if (percent != Gauge->value()) Gauge->setValue(percent);
    // A hidden overview is not redrawn each second. The last tick draws it anyway, since the
    // window may switch to it just below.
    if (OverviewTab->isVisible() || cUpd.isDone) OverviewImg->Refresh();
    const int64_t now = fRunClock.isValid() ? fRunClock.elapsed() : 0;
    // Ended before the speeds are read, so the current speed falls to 0 on the final tick.
    if (cUpd.isDone) fFigures.End(now);
    // Speeds from the graph's points: what the fields say, the graph shows.
    edSpeed->setText(Dec(fFigures.CurrentSpeed()));
    edAvgSpeed->setText(Dec(fFigures.AverageSpeed()));
    if (fFigures.Started()) {
        const auto& map = fTask ? fTask->BlockMap() : nullptr;
        // The share of blocks on the map, such as 250 of 1000 giving 0.25. Without a map, or with
        // one of no capacity, it is 0, which also avoids dividing by zero.
        const double done = map && map->Capacity() > 0 ? double(map->Count()) / double(map->Capacity()) : 0;
        lbElapsed->setText(DurationText(fFigures.ElapsedMs(now)));
        // A run that ended at 100 percent passes exactly 1, whatever the map has counted. One
        // stopped early keeps the map's share.
        lbRemaining->setText(DurationText(fFigures.RemainingMs(now, cUpd.isDone && cUpd.lCntPercnt >= 100 ? 1 : done)));
    }
    // Entered once. The timer is not started again in this code, so a status text has to reach
    // fLastState before this tick to show in the title.
    if (cUpd.isDone && !fEnded) {
        Timer1->stop();
        fEnded = true;
        btPause->setEnabled(false);
        btStop->setEnabled(false);
        // The scrolling map keeps only the last rows; the whole test is on the overview.
        if (TestsControl->currentWidget() == MapTab) TestsControl->setCurrentWidget(OverviewTab);
    }
    ShowRunState();
    ShowLogLineCount();
}

// After the end an error comes first, then kText100 means finished, and anything else, even no
// state at all, reads as stopped. While running, the result is empty unless the test is paused.
QString TfmTestForm::RunState() const {
    if (fEnded) {
        if (fLastState == kTextError) return QLatin1String(kTextError);
        return fLastState == kText100 ? QLatin1String(kTextFinished) : QLatin1String(kTextStopped);
    }
    return Paused() ? QLatin1String(kTextPaused) : QString();
}

void TfmTestForm::ShowRunState() {
    const QString state = RunState();
    const QString percent = QString::number(Gauge->value()) + QLatin1Char('%');
    const QString where = state.isEmpty() ? percent : state + QLatin1Char(' ') + percent;
    // QProgressBar replaces %p itself, whereas the title needs the number spelled out. At 42 with
    // no state the bar shows "42%" and the title begins "42% - ".
    Gauge->setFormat(state.isEmpty() ? QStringLiteral("%p%") : state + QStringLiteral(" %p%"));
    StatusPanel1->setText(state);
    if (!fCaption.isEmpty()) setWindowTitle(where + QStringLiteral(" - ") + fCaption);
}

// A folder set in fReportFolder wins over the chosen one. Either must end in a separator, because
// file names are appended to it directly.
QString TfmTestForm::ReportFolder() const {
    return fReportFolder.isEmpty() ? QString::fromStdString(reports::ChooseReportFolder(ProgramDir)) : fReportFolder;
}

// Can be used during a run as well as after it. Pictures come first, then the report file that
// names them, then its window. The first failure shows a message and returns, leaving the files
// already written in place.
void TfmTestForm::btReportClick() {
    const QString folder = ReportFolder();
    QDir().mkpath(folder);
    const auto failed = [this](const QString& path) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("cannot write ") + path);
    };
    // The chart, drawn at twice its size so the picture stays sharp in the report;
    // shown first, as a page never shown has no size of its own yet.
    TestsControl->setCurrentWidget(GraphTab);
    // Lets the page get its layout and size. Timer ticks and test reports can run here too, so the
    // three pictures of a running test may differ slightly in their moment.
    QApplication::processEvents();
    {
        QImage chart(Chart1->size() * 2, QImage::Format_RGB32);
        chart.fill(Qt::white);
        QPainter p(&chart);
        p.setRenderHint(QPainter::Antialiasing);
        Chart1->render(&p, QRectF(QPointF(0, 0), QSizeF(chart.size())));
        // The painter has to let go of the image before it is saved.
        p.end();
        if (!chart.save(folder + QLatin1String(kChartFile))) return failed(folder + QLatin1String(kChartFile));
    }
    // The overview as its page shows it, at the page's size.
    TestsControl->setCurrentWidget(OverviewTab);
    QApplication::processEvents();
    // Drawn again, because the refresh triggered by the tab change ran before the page had been
    // laid out by processEvents.
    OverviewImg->Refresh();
    if (!OverviewImg->SavePicture(folder + QLatin1String(kOverviewFile)))
        return failed(folder + QLatin1String(kOverviewFile));
    TestsControl->setCurrentWidget(MapTab);
    QApplication::processEvents();
    if (!WriteJpeg(sPanel1->grab().toImage(), folder + QLatin1String(kStatFile), 70))
        return failed(folder + QLatin1String(kStatFile));

    reports::TReportHead head;
    if (fTask && fTask->DiskDev())
        head = reports::MakeTestReportHead(*fTask->DiskDev());
    else
        head.hasSsdFlag = false, head.time = reports::ReportTimeText();
    // The report functions take std::string paths, so the folder is converted to the encoding the
    // system uses for file names.
    const std::string folderName = QFile::encodeName(folder).toStdString();
    std::string error;
    const auto& kind = reports::KindInfo(reports::TReportKind::SurfaceTest);
    // The stylesheet is put in place first, and the report is written only if that worked; either
    // step leaves its reason in error. The lines come from fLog, since the memo may hold only the
    // tail.
    if (!reports::PlaceInstalledFile(ProgramDir, folderName, kind.stylesheet, error) ||
        !reports::WriteTestReportFile(
            folderName + kind.file, head, [this](const auto& each) { return fLog.ForEach(each); },
            {kChartFile, kStatFile, kOverviewFile}, error)) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error));
        return;
    }
    auto* view = new TfmSMARTForm();
    const std::string model = fTask && fTask->DiskDev() ? fTask->DiskDev()->Model() : "";
    view->setWindowTitle(QLatin1String(kind.caption) + QString::fromStdString(model));
    view->Model = QString::fromStdString(model);
    view->Serial = QString::fromStdString(head.serial);
    QString renderError;
    if (!view->LoadReport(folder + QLatin1String(kind.file), renderError)) {
        // The window frees itself when closed, but this one was never shown, so it has to be
        // deleted here.
        delete view;
        QMessageBox::critical(this, windowTitle(), renderError);
        return;
    }
    // fReport clears itself when the window goes; a handler of its destroyed
    // signal would run when only the QObject part of the window is left.
    fReport = view;
    // Without a disk there is nothing to register the window with; it is still shown.
    if (fTask && fTask->DiskDev()) SetDiskReportWindow(fTask->DiskDev(), view);
    view->show();
}

}  // namespace kv::app
