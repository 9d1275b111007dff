/*
 * Builds the drive feature controls and turns clicks on them into drive commands that run in the
 * calling thread. On the feature page a handler gets the selected disk from a callback, sends one
 * setting, reads the identity sector again and refills the controls from it, so the page shows the
 * drive's answer and not the request. The spindle group only sends its command and restores its
 * look. processEvents lets the window repaint between steps. Each switch's Tag is 1 only while a
 * toggle should reach the drive, and 0 while code fills the page.
 */
#include "app/ATA_Features.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <array>

#include "app/FeatureWidgets.h"
#include "app/UiScale.h"
#include "disk/DriveFeatures.h"
#include "disk/AtaSector.h"
#include "disk/ResultText.h"

namespace kv::app {

namespace {

using ata::Sector;

// A value box read as an integer; text that is not one counts as 254.
int BoxValue(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 254;
}

// Blocks the calling thread, so nothing repaints until it returns. A change that must be visible
// during the wait needs LetMessagesRun first.
void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// Delivers waiting events in the middle of a handler. Clicks can be among them, so a handler that
// calls this may be entered again before it has finished.
void LetMessagesRun() { QCoreApplication::processEvents(); }

}  // namespace

// The box is modal and holds the caller until it is closed, so both callers put their controls
// back in order before they call this.
void ShowCommandFailure(QWidget* parent, const QString& what, uint32_t result) {
    QMessageBox box(
        QMessageBox::NoIcon, what,
        QStringLiteral("The drive did not take the command.\n") + QString::fromStdString(ResultText(result)),
        QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("CommandFailure"));
    box.exec();
}

TSpindleGroup::TSpindleGroup(const QString& suffix, SelectedDiskFn selectedDisk, QWidget* parent)
    : QGroupBox(QStringLiteral("Spindle Control"), parent), fSelectedDisk(std::move(selectedDisk)) {
    setObjectName(QStringLiteral("gbSpindle") + suffix);
    auto* v = new QVBoxLayout(this);
    SpindleShape = new TLight(TLight::Rectangle, this);
    SpindleShape->setObjectName(QStringLiteral("SpindleShape") + suffix);
    SpindleShape->SetColor(QColor(0xE8, 0xEC, 0xF0));
    auto* inside = new QHBoxLayout(SpindleShape);
    lbSpindle = new QLabel(QStringLiteral("Idle"), SpindleShape);
    lbSpindle->setObjectName(QStringLiteral("lbSpindle") + suffix);
    lbSpindle->setAlignment(Qt::AlignCenter);
    inside->addWidget(lbSpindle);
    v->addWidget(SpindleShape);
    auto* h = new QHBoxLayout;
    btStopSpindle = new QPushButton(QStringLiteral("Spindown"), this);
    btStopSpindle->setObjectName(QStringLiteral("btStopSpindle") + suffix);
    btStartSpindle = new QPushButton(QStringLiteral("Spinup"), this);
    btStartSpindle->setObjectName(QStringLiteral("btStartSpindle") + suffix);
    h->addWidget(btStopSpindle);
    h->addWidget(btStartSpindle);
    v->addLayout(h);
    // One handler serves both buttons and tells them apart by pointer, so the lambda passes the
    // button along.
    for (QPushButton* b : {btStopSpindle, btStartSpindle})
        connect(b, &QPushButton::clicked, this, [this, b] { btStopSpindleClick(b); });
}

// Runs one spindle command from start to end inside the click. Without a selected disk, or when
// the command is refused, it returns before the light or the text has changed.
void TSpindleGroup::btStopSpindleClick(QObject* sender) {
    const DiskRef disk = fSelectedDisk();
    if (!disk) return;
    // Stays alive until the method returns, so it spans the event processing below and the failure
    // box as well.
    const TWaitingCommand command;
    if (command.Refused()) return;
    const bool down = sender == btStopSpindle;
    // The colour is remembered instead of assumed, so the light returns to whatever it showed
    // before the click.
    const QColor before = SpindleShape->Color();
    LetMessagesRun();
    SpindleShape->SetColor(kSpindleBusy);
    LetMessagesRun();
    lbSpindle->setText(down ? QStringLiteral("Spinning Down...") : QStringLiteral("Spinning Up..."));
    // The busy text has to be painted now, because the pauses and the drive call below block the
    // thread.
    LetMessagesRun();
    Pause(100);
    const uint32_t rc = down ? disk->SpinDown() : disk->SpinUp();
    // Keeps the busy look up for at least half a second, even when the drive answers at once.
    Pause(500);
    lbSpindle->setText(QStringLiteral("Idle"));
    SpindleShape->SetColor(before);
    LetMessagesRun();
    // A spindle the drive would not move is said, not passed over.
    if (rc != 0) ShowCommandFailure(this, title(), rc);
}

// Creates the four groups with their controls disabled; LoadFeaturesPage later enables what the
// drive supports. The signals are connected last, after the start values and ranges have been set,
// so setting them calls no handler.
TFeaturesPage::TFeaturesPage(SelectedDiskFn selectedDisk, QWidget* parent)
    : QWidget(parent), fSelectedDisk(std::move(selectedDisk)) {
    setObjectName(QStringLiteral("FeaturesBody"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(Px(10));

    auto* aam = new QGroupBox(QStringLiteral("Automatic Acoustic Management"), this);
    aam->setObjectName(QStringLiteral("gbAAM"));
    lbAAM = Named(new QLabel(QStringLiteral("Not Supported "), aam), "lbAAM");
    AAMShape = new TLight(TLight::Circle, aam);
    AAMShape->setObjectName(QStringLiteral("AAMShape"));
    AAMCur = new QSpinBox(aam);
    AAMCur->setObjectName(QStringLiteral("AAMCur"));
    // The range also limits values set by code: a 0 from LoadFeaturesPage becomes 128 here, and 1
    // in APMCur.
    AAMCur->setRange(128, 254);
    AAMCur->setValue(128);
    AAMVendor = new QLineEdit(QStringLiteral("0"), aam);
    AAMVendor->setObjectName(QStringLiteral("AAMVendor"));
    btAAMSet = Named(new QPushButton(QStringLiteral("Set"), aam), "btAAMSet");
    slAAM = new TSwitch(aam);
    slAAM->setObjectName(QStringLiteral("slAAM"));
    {
        auto* v = new QVBoxLayout(aam);
        v->addLayout(StatusRow(lbAAM, AAMShape));
        auto* h = new QHBoxLayout;
        h->addWidget(Captioned(QStringLiteral("Current"), AAMCur, aam));
        h->addWidget(Captioned(QStringLiteral("Recommended"), AAMVendor, aam));
        v->addLayout(h);
        auto* b = new QHBoxLayout;
        b->addWidget(slAAM);
        b->addStretch();
        b->addWidget(btAAMSet);
        v->addLayout(b);
    }

    auto* apm = new QGroupBox(QStringLiteral("Advanced Power Management"), this);
    apm->setObjectName(QStringLiteral("gbAPM"));
    lbAPM = Named(new QLabel(QStringLiteral("Not Supported "), apm), "lbAPM");
    APMShape = new TLight(TLight::Circle, apm);
    APMShape->setObjectName(QStringLiteral("APMShape"));
    APMCur = new QSpinBox(apm);
    APMCur->setObjectName(QStringLiteral("APMCur"));
    APMCur->setRange(1, 254);
    APMCur->setValue(128);
    btAPMSet = Named(new QPushButton(QStringLiteral("Set"), apm), "btAPMSet");
    slAPM = new TSwitch(apm);
    slAPM->setObjectName(QStringLiteral("slAPM"));
    {
        auto* v = new QVBoxLayout(apm);
        v->addLayout(StatusRow(lbAPM, APMShape));
        v->addWidget(Captioned(QStringLiteral("Current"), APMCur, apm));
        auto* b = new QHBoxLayout;
        b->addWidget(slAPM);
        b->addStretch();
        b->addWidget(btAPMSet);
        v->addLayout(b);
    }

    auto* pm = new QGroupBox(QStringLiteral("Power Management"), this);
    pm->setObjectName(QStringLiteral("gbPM"));
    lbPM = Named(new QLabel(QStringLiteral("Not Supported "), pm), "lbPM");
    PMShape = new TLight(TLight::Circle, pm);
    PMShape->setObjectName(QStringLiteral("PMShape"));
    PMBar = new QSlider(Qt::Horizontal, pm);
    PMBar->setObjectName(QStringLiteral("PMBar"));
    PMBar->setRange(0, features::kStandbyTimerMax);
    PMCur = new QLineEdit(QStringLiteral("0"), pm);
    PMCur->setObjectName(QStringLiteral("PMCur"));
    PMCur->setReadOnly(true);
    btPMSet = Named(new QPushButton(QStringLiteral("Set"), pm), "btPMSet");
    {
        auto* v = new QVBoxLayout(pm);
        v->addLayout(StatusRow(lbPM, PMShape));
        v->addWidget(PMBar);
        auto* b = new QHBoxLayout;
        b->addWidget(Captioned(QStringLiteral("Idle Timer"), PMCur, pm));
        b->addStretch();
        b->addWidget(btPMSet, 0, Qt::AlignBottom);
        v->addLayout(b);
    }

    // Takes a copy of the member. The parameter selectedDisk was moved from in the initializer
    // list and must not be used here.
    Spindle = new TSpindleGroup(QString(), fSelectedDisk, this);
    grid->addWidget(aam, 0, 0);
    grid->addWidget(apm, 0, 1);
    grid->addWidget(pm, 1, 0);
    grid->addWidget(Spindle, 1, 1);
    grid->setRowStretch(2, 1);

    for (QWidget* w : std::initializer_list<QWidget*>{AAMCur, AAMVendor, btAAMSet, slAAM, APMCur, btAPMSet, slAPM,
                                                      PMBar, PMCur, btPMSet})
        w->setEnabled(false);
    for (TLight* l : {AAMShape, APMShape, PMShape}) l->SetColor(kLightNotSupported);

    for (QPushButton* b : {btAAMSet, btAPMSet, btPMSet})
        connect(b, &QPushButton::clicked, this, [this, b] { btAAMSetClick(b); });
    // The switches go through their own slots, which check Tag first; the buttons need no such
    // check because code does not click them.
    connect(slAAM, &TSwitch::toggled, this, &TFeaturesPage::slAAMSliderChange);
    connect(slAPM, &TSwitch::toggled, this, &TFeaturesPage::slAPMSliderChange);
    connect(PMBar, &QSlider::valueChanged, this, &TFeaturesPage::PMBarChange);
}

// Reads the identity sector before touching any control, so a failed read leaves the page as it
// was. Each feature is then either filled from the sector or disabled and marked as not supported.
uint32_t TFeaturesPage::LoadFeaturesPage(const DiskRef& disk) {
    Sector id{};
    if (const uint32_t rc = disk->GetID(id.data())) return rc;
    const features::TFeatureState s = features::ReadFeatureState(id.data());

    AAMCur->setValue(0);
    AAMVendor->setText(QStringLiteral("0"));
    // Disarms the switch while the page is filled. For a drive without the feature it stays 0;
    // otherwise ShowAAM sets it back to 1.
    slAAM->Tag = 0;
    APMCur->setValue(0);
    slAPM->Tag = 0;
    PMCur->setText(QStringLiteral("0"));

    if (disk->AAMSupport()) {
        ShowAAM(id.data());
        // The switch is enabled even when the feature is off, since it is the way to turn it on.
        // ShowAAM enables the other controls only while the feature is on.
        slAAM->setEnabled(true);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{btAAMSet, slAAM, AAMCur, AAMVendor}) w->setEnabled(false);
        ShowFeatureStatus(lbAAM, AAMShape, TFeatureStatus::NotSupported);
        slAAM->SetQuietly(false);
    }

    if (disk->APSupport()) {
        ShowAPM(id.data());
        slAPM->setEnabled(true);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{btAPMSet, slAPM, APMCur}) w->setEnabled(false);
        ShowFeatureStatus(lbAPM, APMShape, TFeatureStatus::NotSupported);
        slAPM->SetQuietly(false);
    }

    // The standby timer is usable only while the power-management feature set is enabled.
    const bool timer = disk->PMSupport() && s.standbyTimerUsable;
    if (disk->PMSupport()) PMBar->setValue(0);
    // Called directly because setValue emits no signal when the bar already stands at 0. Without
    // this call PMCur would keep the plain "0" written above instead of the timer text.
    PMBarChange();
    for (QWidget* w : std::initializer_list<QWidget*>{btPMSet, PMBar, PMCur}) w->setEnabled(timer);
    ShowFeatureStatus(lbPM, PMShape, timer ? TFeatureStatus::Supported : TFeatureStatus::NotSupported);
    return 0;
}

// Fills the acoustic group from an identity sector. Tag is 0 while setChecked runs, so the toggled
// signal it may emit is not taken for a user's request; the last line arms the switch again.
void TFeaturesPage::ShowAAM(const uint8_t* sector) {
    const features::TFeatureState s = features::ReadFeatureState(sector);
    slAAM->Tag = 0;
    AAMVendor->setText(QString::number(s.aamRecommended));
    AAMCur->setValue(s.aamCurrent);
    ShowFeatureStatus(lbAAM, AAMShape, s.aamOn ? TFeatureStatus::On : TFeatureStatus::Off);
    slAAM->setChecked(s.aamOn);
    for (QWidget* w : std::initializer_list<QWidget*>{btAAMSet, AAMCur, AAMVendor}) w->setEnabled(s.aamOn);
    slAAM->Tag = 1;
}

// Works like ShowAAM, with the same Tag order, but has no recommended value to show.
void TFeaturesPage::ShowAPM(const uint8_t* sector) {
    const features::TFeatureState s = features::ReadFeatureState(sector);
    slAPM->Tag = 0;
    APMCur->setValue(s.apmCurrent);
    ShowFeatureStatus(lbAPM, APMShape, s.apmOn ? TFeatureStatus::On : TFeatureStatus::Off);
    slAPM->setChecked(s.apmOn);
    for (QWidget* w : std::initializer_list<QWidget*>{btAPMSet, APMCur}) w->setEnabled(s.apmOn);
    slAPM->Tag = 1;
}

// The sector buffer must hold at least 512 bytes. The result of the first read is dropped and only
// the second one counts; the pauses between them add up to 200 ms.
uint32_t TFeaturesPage::ReadIdentityAfterSet(const DiskRef& disk, uint8_t* sector) {
    // The drive may take a moment before its identity data shows the new setting.
    disk->GetID(sector);
    Pause(100);
    LetMessagesRun();
    Pause(100);
    // Clears what the first read left, so old data cannot pass for the result of the second.
    std::fill_n(sector, 512, 0);
    return disk->GetID(sector);
}

// Stops at the first step that fails. A nonzero result can therefore also come from the second
// identity read, after SetFeature has already succeeded.
uint32_t TFeaturesPage::ApplyAAM(const DiskRef& disk, uint8_t value, bool disable) {
    if (const uint32_t rc = disk->SetFeature(features::AamWord(value, disable))) return rc;
    Sector id{};
    if (const uint32_t rc = ReadIdentityAfterSet(disk, id.data())) return rc;
    ShowAAM(id.data());
    return 0;
}

uint32_t TFeaturesPage::ApplyAPM(const DiskRef& disk, uint8_t value, bool disable) {
    if (const uint32_t rc = disk->SetFeature(features::ApmWord(value, disable))) return rc;
    Sector id{};
    if (const uint32_t rc = ReadIdentityAfterSet(disk, id.data())) return rc;
    ShowAPM(id.data());
    return 0;
}

uint32_t TFeaturesPage::ApplyStandbyTimer(const DiskRef& disk, uint8_t value) {
    if (const uint32_t rc = disk->SetFeature(features::StandbyTimerWord(value))) return rc;
    Sector id{};
    if (const uint32_t rc = ReadIdentityAfterSet(disk, id.data())) return rc;
    const bool usable = features::ReadFeatureState(id.data()).standbyTimerUsable;
    // Only the usability of the timer is taken from the sector. The bar is not moved and keeps the
    // position that was just sent.
    for (QWidget* w : std::initializer_list<QWidget*>{btPMSet, PMBar, PMCur}) w->setEnabled(usable);
    ShowFeatureStatus(lbPM, PMShape, usable ? TFeatureStatus::Supported : TFeatureStatus::NotSupported);
    return 0;
}

// Handles the three Set buttons and both switches. The sender selects the command and the caption
// of a possible failure box; an unknown sender sends nothing and leaves rc at 0.
void TFeaturesPage::btAAMSetClick(QObject* sender) {
    const DiskRef disk = fSelectedDisk();
    if (!disk) return;
    const TWaitingCommand command;
    if (command.Refused()) return;
    // Nothing on the page answers while the drive is asked; the page comes back as it was.
    QWidget* page = parentWidget() ? parentWidget() : this;
    // Needed because ReadIdentityAfterSet runs the event loop, which could otherwise deliver
    // clicks to these controls in the middle of a command.
    page->setEnabled(false);
    uint32_t rc = 0;
    QString what;
    if (sender == slAAM) {
        what = QStringLiteral("Automatic Acoustic Management");
        // The switch has already flipped when its signal arrives, so isChecked is the wanted
        // state. Turning it on sends the recommended value: a text of "128" sends 128, and
        // unreadable text sends 254.
        rc = slAAM->isChecked() ? ApplyAAM(disk, uint8_t(BoxValue(AAMVendor->text())), false) : ApplyAAM(disk, 0, true);
        // Tag may still be 1 after a failure, so the switch is put back with SetQuietly; a toggled
        // signal here would enter this method again.
        if (rc) slAAM->SetQuietly(!slAAM->isChecked());
    } else if (sender == btAAMSet) {
        what = QStringLiteral("Automatic Acoustic Management");
        rc = ApplyAAM(disk, uint8_t(BoxValue(AAMCur->text())), false);
    } else if (sender == slAPM) {
        what = QStringLiteral("Advanced Power Management");
        // There is no recommended level for this feature, so switching it on sends 254, the top of
        // APMCur's range.
        rc = slAPM->isChecked() ? ApplyAPM(disk, 254, false) : ApplyAPM(disk, 0, true);
        if (rc) slAPM->SetQuietly(!slAPM->isChecked());
    } else if (sender == btAPMSet) {
        what = QStringLiteral("Advanced Power Management");
        rc = ApplyAPM(disk, uint8_t(BoxValue(APMCur->text())), false);
    } else if (sender == btPMSet) {
        what = QStringLiteral("Power Management");
        rc = ApplyStandbyTimer(disk, uint8_t(PMBar->value()));
    }
    // Gives back the page as a whole. Controls that were disabled one by one while the result was
    // shown stay disabled, because Qt keeps an explicit disable apart from the parent's.
    page->setEnabled(true);
    if (rc) ShowCommandFailure(this, what, rc);
}

// Tag is 1 only after ShowAAM has finished, so toggles made during filling end here.
void TFeaturesPage::slAAMSliderChange() {
    if (slAAM->Tag == 1) btAAMSetClick(slAAM);
}

void TFeaturesPage::slAPMSliderChange() {
    if (slAPM->Tag == 1) btAAMSetClick(slAPM);
}

// Only translates the bar's position into text. Nothing goes to the drive until btPMSet is
// clicked.
void TFeaturesPage::PMBarChange() {
    PMCur->setText(QString::fromStdString(features::StandbyTimerText(PMBar->value())));
}

}  // namespace kv::app
