/*
 * Displays the progress of a drive self-test and passes the user's wish to stop back to whoever
 * runs it. Text and gauge updates go through RunOnGui with their values captured by copy. The stop
 * request takes the opposite path: btStopClick sets the atomic fStop, and the running test has to
 * ask for it through btStopModalResult(). Closing the window hides it and leaves fStop alone, so
 * the test is not stopped that way.
 */
#include "app/SmartTestForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/GuiCall.h"
#include "app/Pictures.h"
#include "app/UiScale.h"

namespace kv::app {

namespace {
constexpr int32_t kAbort = 3;  // the stop button's modal result once pressed
}

TfmSmartTest::TfmSmartTest(const QString& caption, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TfmSmartTest"));
    setWindowTitle(caption);
    setWindowIcon(Picture(QStringLiteral("kelvora")));
    resize(Px(529), Px(248));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    btStop = new QToolButton(bar);
    btStop->setObjectName(QStringLiteral("btStop"));
    btStop->setText(QStringLiteral("   Stop"));
    btStop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btStop->setIcon(Picture(QStringLiteral("stop")));
    connect(btStop, &QToolButton::clicked, this, &TfmSmartTest::btStopClick);
    bar->addWidget(btStop);
    v->addWidget(bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(Px(16), Px(12), Px(16), Px(12));
    lbDescription = new QLabel(this);
    lbDescription->setObjectName(QStringLiteral("lbDescription"));
    QFont big = lbDescription->font();
    big.setPixelSize(Px(16));
    big.setBold(true);
    lbDescription->setFont(big);
    lbTest = new QLabel(this);
    lbTest->setObjectName(QStringLiteral("lbTest"));
    lbTest->setWordWrap(true);
    body->addWidget(lbDescription);
    body->addSpacing(Px(10));
    body->addWidget(lbTest);
    // The stretch takes the spare height, which keeps both labels at the top when the window
    // grows.
    body->addStretch(1);
    v->addLayout(body, 1);

    SmTestGauge = new QProgressBar(this);
    SmTestGauge->setObjectName(QStringLiteral("SmTestGauge"));
    // One step is a tenth of the test, and the format below turns it into a percentage: 3 shows as
    // 30%.
    SmTestGauge->setRange(0, 10);
    SmTestGauge->setValue(0);
    SmTestGauge->setFormat(QStringLiteral("%p%"));
    v->addWidget(SmTestGauge);
    sStatusBar1 = new QStatusBar(this);
    sStatusBar1->setObjectName(QStringLiteral("sStatusBar1"));
    sStatusBar1->setSizeGripEnabled(false);
    v->addWidget(sStatusBar1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmSmartTest::SetDescription(const std::string& text) {
    RunOnGui(this, [this, text] { lbDescription->setText(QString::fromStdString(text)); });
}

void TfmSmartTest::SetTestText(const std::string& text) {
    RunOnGui(this, [this, text] { lbTest->setText(QString::fromStdString(text)); });
}

void TfmSmartTest::SetGauge(int tenths) {
    // QProgressBar ignores a value outside its range, so anything below 0 or above 10 leaves the
    // gauge as it was.
    RunOnGui(this, [this, tenths] { SmTestGauge->setValue(tenths); });
}

// Only leaves a mark and returns at once, without waiting for the test to end. Nothing sets fStop
// back to 0, so a stopped window stays stopped and a second press changes nothing.
void TfmSmartTest::btStopClick() { fStop.store(kAbort); }

void TfmSmartTest::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open as far as Qt is concerned. The task list's
    // ShowDetails can then bring it back with its texts and gauge up to date.
    event->ignore();
    hide();
}

}  // namespace kv::app
