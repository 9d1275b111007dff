/*
 * Shows a drive's temperatures in a small fixed-size window and in a tray icon, and holds the
 * alert threshold the user picks. Readings come in through the ISmartMonView setters, which hand
 * their widget work to RunOnGui with the strings captured by value, so the text is still there
 * whenever the lambda runs. The threshold goes the other way: the spin box writes the atomic
 * fThreshold, which AlertThreshold() reads without touching a widget. The tray methods share
 * fTray, which is null until AddTrayIcon and again after DeleteTrayIcon. Closing the window only
 * hides it, so updates still have a target.
 */
#include "app/SmartMonForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSystemTrayIcon>

#include "app/GuiCall.h"
#include "app/Pictures.h"
#include "app/TrayIconPicture.h"
#include "app/UiScale.h"
#include "disk/Settings.h"
#include "platform/IniFile.h"

namespace kv::app {

namespace {

QLabel* BigNumber(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("00"), parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(Px(67));
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TfmSmartMonForm::TfmSmartMonForm(const QString& caption, std::string settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      fSettingsPath(std::move(settingsPath)) {
    setObjectName(QStringLiteral("TfmSmartMonForm"));
    setWindowTitle(caption);
    setWindowIcon(Picture(QStringLiteral("temp")));
    // About 90% opaque. showEvent turns this value back into the slider position 230.
    setWindowOpacity(230.0 / 255.0);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Px(8), Px(4), Px(8), Px(6));
    lbAirTemperature = BigNumber(this, "lbAirTemperature");
    lbHDATemperature = BigNumber(this, "lbHDATemperature");
    int row = 0;
    for (QLabel* number : {lbAirTemperature, lbHDATemperature}) {
        grid->addWidget(number, row, 0);
        auto* unit = new QLabel(QStringLiteral("°C"), this);
        grid->addWidget(unit, row++, 1, Qt::AlignTop);
    }
    lbAirTemperature->setToolTip(QStringLiteral("Air"));
    lbHDATemperature->setToolTip(QStringLiteral("HDA"));

    Trans = new QSlider(Qt::Horizontal, this);
    Trans->setObjectName(QStringLiteral("Trans"));
    Trans->setRange(70, 255);
    // Connected after setRange on purpose: the range lifts the slider from 0 to 70 and emits
    // valueChanged, which would drop the window to 70/255 opacity. The lower limit of 70 also
    // keeps the window from becoming invisible.
    connect(Trans, &QSlider::valueChanged, this, &TfmSmartMonForm::TransChange);
    grid->addWidget(Trans, row++, 0, 1, 2);

    // A desktop alert when the drive gets hotter than this (0: none).
    edAlert = new QSpinBox(this);
    edAlert->setObjectName(QStringLiteral("edAlert"));
    edAlert->setRange(0, 150);
    edAlert->setSuffix(QStringLiteral(" °C"));
    edAlert->setPrefix(QStringLiteral("Alert above "));
    // Qt shows this text in place of the number at the minimum, so 0 reads as "No alert".
    edAlert->setSpecialValueText(QStringLiteral("No alert"));
    edAlert->setToolTip(QStringLiteral("A desktop notification when the drive's temperature goes above this"));
    if (!fSettingsPath.empty()) {
        const platform::IniFile ini(fSettingsPath);
        // A negative number becomes 0 here, and the spin box cuts a large one to its range: a
        // parsed 200 is set as 150.
        edAlert->setValue(
            std::max(0, settings::ParseInt(ini.ReadString(settings::kMain, settings::kTempAlert, "0"), 0)));
    }
    // The signal is not connected yet, so the loaded value has to be copied by hand. Connecting
    // first would make loading the setting write it straight back to the file.
    fThreshold.store(edAlert->value());
    connect(edAlert, &QSpinBox::valueChanged, this, &TfmSmartMonForm::AlertChange);
    grid->addWidget(edAlert, row++, 0, 1, 2);

    // The height is taken from the layout, so this has to follow the last addWidget. Centring in
    // turn needs the final size.
    setFixedSize(Px(162), sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The icon is also a child of this window. Deleting it here takes it off the child list, so
// QWidget does not delete it again, and a null fTray does no harm.
TfmSmartMonForm::~TfmSmartMonForm() { delete fTray; }

void TfmSmartMonForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Adding 0.5 rounds to the nearest step instead of cutting down: 229.99 gives 230, not 229.
    Trans->setValue(int(windowOpacity() * 255 + 0.5));
}

void TfmSmartMonForm::TransChange(int position) { setWindowOpacity(position / 255.0); }

void TfmSmartMonForm::AlertChange(int degrees) {
    // The new threshold is in force at once, even when there is no settings file to keep it in.
    fThreshold.store(degrees);
    if (fSettingsPath.empty()) return;
    platform::IniFile ini(fSettingsPath);
    ini.WriteString(settings::kMain, settings::kTempAlert, std::to_string(degrees));
}

void TfmSmartMonForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void TfmSmartMonForm::SetAirTemperature(const std::string& text) {
    RunOnGui(this, [this, text] { lbAirTemperature->setText(QString::fromStdString(text)); });
}

void TfmSmartMonForm::SetHDATemperature(const std::string& text) {
    RunOnGui(this, [this, text] { lbHDATemperature->setText(QString::fromStdString(text)); });
}

void TfmSmartMonForm::AddTrayIcon(const std::string& text, const std::string& tip) {
    RunOnGui(this, [this, text, tip] {
        // The icon has no actions: it only shows the temperature.
        fTray = new QSystemTrayIcon(this);
        fTray->setObjectName(QStringLiteral("SmartMonTrayIcon"));
        fTray->setToolTip(QString::fromStdString(tip));
        fTrayText = QString::fromStdString(text);
        // The picture is set before show(), since Qt has nothing to display for a tray icon
        // without one. fTrayText keeps the drawn text, which cannot be read back from the picture.
        fTray->setIcon(MakeTrayIcon(fTrayText));
        fTray->show();
    });
}

void TfmSmartMonForm::ModifyTrayIcon(const std::string& text) {
    RunOnGui(this, [this, text] {
        // Tested inside the lambda, so it sees fTray as it is when the lambda runs, after any
        // deletion that ran before it.
        if (!fTray) return;
        fTrayText = QString::fromStdString(text);
        fTray->setIcon(MakeTrayIcon(fTrayText));
    });
}

void TfmSmartMonForm::DeleteTrayIcon() {
    RunOnGui(this, [this] {
        delete fTray;
        // Without the reset, a later ModifyTrayIcon, TemperatureAlert or the destructor would use
        // a deleted icon.
        fTray = nullptr;
    });
}

void TfmSmartMonForm::TemperatureAlert(const std::string& text, int32_t threshold) {
    RunOnGui(this, [this, text, threshold] {
        // The message is kept even when there is no tray icon to show it. The three-argument arg()
        // fills the places in one pass, so a "%2" inside the window title stays as it is. A
        // reading of 52 with a threshold of 50 ends in "52 °C, above 50 °C".
        fLastAlert = QStringLiteral("%1: %2 °C, above %3 °C")
                         .arg(windowTitle(), QString::fromStdString(text), QString::number(threshold));
        if (fTray) fTray->showMessage(QStringLiteral("Drive temperature"), fLastAlert, QSystemTrayIcon::Warning);
    });
}

}  // namespace kv::app
