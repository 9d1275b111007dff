/*
 * Lets the user choose drive settings and turns them into a shell script that starts the program
 * in command-line mode. LoadCommandPage presets the controls from the drive's identify data and
 * enables only the features the drive supports. Each "Use it" box then unlocks its group and
 * decides whether CommandArguments includes that option. Saving runs from sSpeedButton4Click
 * through SaveCommandFile, which joins those arguments with ProgramPath in ShellScript. The
 * options written here are the ones RunCommandLine reads, so the two must change together.
 */
#include "app/CommandBuilder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

#include "app/FeatureWidgets.h"
#include "app/UiScale.h"
#include "disk/AtaSector.h"
#include "disk/DriveFeatures.h"

namespace kv::app {

namespace {

// Inside single quotes the shell takes every character as it is but the quote
// itself, which closes, is written as an escaped quote, and opens again.
std::string Quoted(const std::string& arg) {
    // For example, it's becomes 'it'\''s', and an empty argument becomes '' so that it still
    // counts as one.
    std::string out = "'";
    for (const char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

std::string ShellScript(const std::string& program, const std::vector<std::string>& args) {
    std::string line = Quoted(program);
    // Each argument is quoted by itself, so the shell splits the line only at the spaces added
    // here.
    for (const std::string& a : args) line += " " + Quoted(a);
    return "#!/bin/sh\n" + line + "\n";
}

// The program path is asked of Qt, so the application object must exist before the page is made.
TCommandPage::TCommandPage(QWidget* parent) : QWidget(parent), ProgramPath(QCoreApplication::applicationFilePath()) {
    setObjectName(QStringLiteral("CommandBody"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(Px(10));

    auto* aam = Named(new QGroupBox(QStringLiteral("Automatic Acoustic Management"), this), "gbAAMCmd");
    lbAAMCmd = Named(new QLabel(QStringLiteral("Not Supported "), aam), "lbAAMCmd");
    AAMCmdShape = Named(new TLight(TLight::Circle, aam), "AAMCmdShape");
    AAMCmdCur = Named(new QSpinBox(aam), "AAMCmdCur");
    // A spin box pulls values into its range, so the setValue(0) in LoadCommandPage shows 128
    // here, and 1 for APMCmdCur. Off is therefore not a number to enter but the position of the
    // switch.
    AAMCmdCur->setRange(128, 254);
    AAMCmdVendor = Named(new QLineEdit(QStringLiteral("0"), aam), "AAMCmdVendor");
    AAMCmdVendor->setReadOnly(true);
    slAAMCmd = Named(new TSwitch(aam), "slAAMCmd");
    cbAAM = Named(new QCheckBox(QStringLiteral("Use it"), aam), "cbAAM");
    {
        auto* v = new QVBoxLayout(aam);
        v->addLayout(StatusRow(lbAAMCmd, AAMCmdShape));
        auto* h = new QHBoxLayout;
        h->addWidget(Captioned(QStringLiteral("Current"), AAMCmdCur, aam));
        h->addWidget(Captioned(QStringLiteral("Recommended"), AAMCmdVendor, aam));
        v->addLayout(h);
        auto* b = new QHBoxLayout;
        b->addWidget(slAAMCmd);
        b->addStretch();
        b->addWidget(cbAAM);
        v->addLayout(b);
    }

    auto* apm = Named(new QGroupBox(QStringLiteral("Advanced Power Management"), this), "gbAPMCmd");
    lbAPMCmd = Named(new QLabel(QStringLiteral("Not Supported "), apm), "lbAPMCmd");
    APMCmdShape = Named(new TLight(TLight::Circle, apm), "APMCmdShape");
    APMCmdCur = Named(new QSpinBox(apm), "APMCmdCur");
    APMCmdCur->setRange(1, 254);
    slAPMCmd = Named(new TSwitch(apm), "slAPMCmd");
    cbAPM = Named(new QCheckBox(QStringLiteral("Use it"), apm), "cbAPM");
    {
        auto* v = new QVBoxLayout(apm);
        v->addLayout(StatusRow(lbAPMCmd, APMCmdShape));
        v->addWidget(Captioned(QStringLiteral("Current"), APMCmdCur, apm));
        auto* b = new QHBoxLayout;
        b->addWidget(slAPMCmd);
        b->addStretch();
        b->addWidget(cbAPM);
        v->addLayout(b);
    }

    auto* pm = Named(new QGroupBox(QStringLiteral("Power Management"), this), "gbPMCmd");
    lbCmdPM = Named(new QLabel(QStringLiteral("Not Supported "), pm), "lbCmdPM");
    PMCmdShape = Named(new TLight(TLight::Circle, pm), "PMCmdShape");
    PMBarCmd = Named(new QSlider(Qt::Horizontal, pm), "PMBarCmd");
    // The slider holds the raw timer value that goes on the command line; PMCmdCur only shows it
    // as readable text.
    PMBarCmd->setRange(0, features::kStandbyTimerMax);
    PMCmdCur = Named(new QLineEdit(QStringLiteral("0"), pm), "PMCmdCur");
    PMCmdCur->setReadOnly(true);
    cbPM = Named(new QCheckBox(QStringLiteral("Use it"), pm), "cbPM");
    {
        auto* v = new QVBoxLayout(pm);
        v->addLayout(StatusRow(lbCmdPM, PMCmdShape));
        v->addWidget(PMBarCmd);
        auto* b = new QHBoxLayout;
        b->addWidget(Captioned(QStringLiteral("Idle Timer"), PMCmdCur, pm));
        b->addStretch();
        b->addWidget(cbPM, 0, Qt::AlignBottom);
        v->addLayout(b);
    }

    auto* spindle = Named(new QGroupBox(QStringLiteral("Spindle Control"), this), "gbSpindleCmd");
    cbSpindle = Named(new QCheckBox(QStringLiteral("Spin Down"), spindle), "cbSpindle");
    {
        auto* v = new QVBoxLayout(spindle);
        v->addWidget(cbSpindle);
    }

    grid->addWidget(aam, 0, 0);
    grid->addWidget(apm, 0, 1);
    grid->addWidget(pm, 1, 0);
    grid->addWidget(spindle, 1, 1);
    grid->setRowStretch(2, 1);

    // The \"Use it\" boxes start disabled too, until LoadCommandPage finds the feature on a drive.
    // cbSpindle is not in this list and can be ticked from the start.
    for (QWidget* w : std::initializer_list<QWidget*>{AAMCmdCur, AAMCmdVendor, slAAMCmd, APMCmdCur, slAPMCmd, PMBarCmd,
                                                      PMCmdCur, cbAAM, cbAPM, cbPM})
        w->setEnabled(false);
    for (TLight* l : {AAMCmdShape, APMCmdShape, PMCmdShape}) l->SetColor(kLightNotSupported);

    // clicked comes only from the user, not from setChecked, so code that changes these boxes has
    // to call cbAAMClick itself, as LoadCommandPage does.
    for (QCheckBox* c : {cbAAM, cbAPM, cbPM}) connect(c, &QCheckBox::clicked, this, [this, c] { cbAAMClick(c); });
    for (TSwitch* s : {slAAMCmd, slAPMCmd}) connect(s, &TSwitch::toggled, this, [this, s] { slAAMCmdSliderChange(s); });
    connect(PMBarCmd, &QSlider::valueChanged, this, &TCommandPage::PMBarCmdChange);
}

// The three feature choices are cleared before the drive is asked, so none made for an earlier
// drive stays ticked if GetID fails.
uint32_t TCommandPage::LoadCommandPage(const DiskRef& disk) {
    AAMCmdCur->setValue(0);
    AAMCmdVendor->setText(QStringLiteral("0"));
    APMCmdCur->setValue(0);
    PMCmdCur->setText(QStringLiteral("0"));
    for (QCheckBox* c : {cbAAM, cbAPM, cbPM}) {
        c->setChecked(false);
        // Locks the group's controls again, since setChecked does not send clicked.
        cbAAMClick(c);
    }

    ata::Sector id{};
    // The features are decoded only from data that was read; on an error the caller gets the code
    // and nothing below runs.
    if (const uint32_t rc = disk->GetID(id.data())) return rc;
    const features::TFeatureState s = features::ReadFeatureState(id.data());

    // This enables only the \"Use it\" box. The value and the switch stay locked until the user
    // ticks it, although they already show the drive's present state.
    cbAAM->setEnabled(disk->AAMSupport());
    if (disk->AAMSupport()) {
        AAMCmdVendor->setText(QString::number(s.aamRecommended));
        AAMCmdCur->setValue(s.aamCurrent);
        slAAMCmd->setChecked(s.aamOn);
        // Called directly so the status is right even if the switch already stood in that position
        // and did not change.
        slAAMCmdSliderChange(slAAMCmd);
    } else {
        // The switch goes first: its change can write the status Off, which the next line must
        // replace with Not Supported.
        slAAMCmd->setChecked(false);
        ShowFeatureStatus(lbAAMCmd, AAMCmdShape, TFeatureStatus::NotSupported);
    }

    cbAPM->setEnabled(disk->APSupport());
    if (disk->APSupport()) {
        APMCmdCur->setValue(s.apmCurrent);
        slAPMCmd->setChecked(s.apmOn);
        slAAMCmdSliderChange(slAPMCmd);
    } else {
        // Same order as for AAM, so that Not Supported is the status that remains.
        slAPMCmd->setChecked(false);
        ShowFeatureStatus(lbAPMCmd, APMCmdShape, TFeatureStatus::NotSupported);
    }

    // The standby timer is usable only while the power-management feature set is enabled.
    const bool timer = disk->PMSupport() && s.standbyTimerUsable;
    cbPM->setEnabled(timer);
    if (timer) {
        PMBarCmd->setValue(0);
        // Setting the slider to 0 sends no valueChanged when it was there already, so the text is
        // refreshed by hand. The timer starts at 0 here, not at a value read from the drive.
        PMBarCmdChange();
    }
    ShowFeatureStatus(lbCmdPM, PMCmdShape, timer ? TFeatureStatus::Supported : TFeatureStatus::NotSupported);
    return 0;
}

void TCommandPage::cbAAMClick(QObject* sender) {
    // The sender picks the group, so one handler serves all three boxes and can also be called
    // from code.
    if (sender == cbAAM)
        for (QWidget* w : std::initializer_list<QWidget*>{AAMCmdCur, AAMCmdVendor, slAAMCmd})
            w->setEnabled(cbAAM->isChecked());
    if (sender == cbAPM)
        for (QWidget* w : std::initializer_list<QWidget*>{APMCmdCur, slAPMCmd}) w->setEnabled(cbAPM->isChecked());
    if (sender == cbPM)
        for (QWidget* w : std::initializer_list<QWidget*>{PMBarCmd, PMCmdCur}) w->setEnabled(cbPM->isChecked());
}

void TCommandPage::slAAMCmdSliderChange(QObject* sender) {
    const auto status = [](const TSwitch* s) { return s->isChecked() ? TFeatureStatus::On : TFeatureStatus::Off; };
    if (sender == slAAMCmd) ShowFeatureStatus(lbAAMCmd, AAMCmdShape, status(slAAMCmd));
    if (sender == slAPMCmd) ShowFeatureStatus(lbAPMCmd, APMCmdShape, status(slAPMCmd));
}

void TCommandPage::PMBarCmdChange() {
    PMCmdCur->setText(QString::fromStdString(features::StandbyTimerText(PMBarCmd->value())));
}

std::vector<std::string> TCommandPage::CommandArguments(const DiskRef& disk) const {
    // The device path comes first because RunCommandLine looks for the drive in args[0]. disk must
    // not be null; sSpeedButton4Click checks that for the save button.
    std::vector<std::string> args{disk->DevID()};
    const auto add = [&](const char* option, const QString& value) {
        args.emplace_back(option);
        args.push_back(value.toStdString());
    };
    // A switch that is off is written as 0, which RunCommandLine takes as turning the feature off.
    // With AAM on at 200 and APM off, both ticked, the arguments after the device are -AAM 200
    // -APM 0.
    if (cbAAM->isChecked()) add("-AAM", slAAMCmd->isChecked() ? AAMCmdCur->text() : QStringLiteral("0"));
    if (cbAPM->isChecked()) add("-APM", slAPMCmd->isChecked() ? APMCmdCur->text() : QStringLiteral("0"));
    if (cbPM->isChecked()) add("-PM", QString::number(PMBarCmd->value()));
    // Options are applied in the order given, so the spin-down follows the settings.
    if (cbSpindle->isChecked()) args.emplace_back("-Z");
    return args;
}

bool TCommandPage::SaveCommandFile(const DiskRef& disk, const QString& fileName, QString& error) const {
    // encodeName gives the path in the bytes the file system uses, which is what the shell needs
    // to find the program.
    const std::string text = ShellScript(QFile::encodeName(ProgramPath).toStdString(), CommandArguments(disk));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing script as it was. A short write counts as a failure too.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    // Set after commit, when the file exists under its final name. Everyone may read and run the
    // script, but only the owner may change it.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

void TCommandPage::sSpeedButton4Click(const DiskRef& disk) {
    if (!disk) return;
    QFileDialog dialog(this, QStringLiteral("Save Command Line"));
    dialog.setObjectName(QStringLiteral("CmdSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("sh"));
    dialog.setNameFilter(QStringLiteral("Shell Script (*.sh)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString error;
    if (!SaveCommandFile(disk, dialog.selectedFiles().first(), error))
        QMessageBox::warning(this, QStringLiteral("Save Command Line"),
                             QStringLiteral("The command line could not be saved.\n") + error);
}

}  // namespace kv::app
