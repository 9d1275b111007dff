/*
 * Gives the GUI tests a temporary program folder, a started main window and helpers that keep
 * events running. Modal windows block the code that opens them, so two timer-driven pollers deal
 * with them from inside the running event loop: RightsWarningWatch takes the start-up warning,
 * ModalAnswerer everything else. Both record a window through Describe before closing it.
 */
#include "tests/app/AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QTreeWidget>

#include <fstream>

#include "app/TaskList.h"
#include "app/UiScale.h"
#include "disk/ProgramFolders.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/IniFile.h"

namespace kv::app::test {

// The res folder must exist first, because opening an ofstream does not create folders.
ProgramFolder::ProgramFolder() { QDir(fDir.path()).mkpath(QStringLiteral("res")); }

std::string ProgramFolder::dir() const { return fDir.path().toStdString() + "/"; }
QString ProgramFolder::res() const { return fDir.path() + QStringLiteral("/res/"); }
std::string ProgramFolder::settingsPath() const { return folders::SettingsPath(dir()); }

void ProgramFolder::WriteSettings(const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // the function returns.
    std::ofstream(settingsPath(), std::ios::trunc) << text;
}

std::string ProgramFolder::ReadSetting(const std::string& key) const {
    platform::IniFile ini(settingsPath());
    return ini.ReadString(settings::kMain, key, "");
}

std::string ProgramFolder::WriteSim(const std::string& text, uint64_t imageBytes) const {
    const std::string path = dir() + "drives.ini";
    std::ofstream(path, std::ios::trunc) << text;
    // Multiline mode lets ^ match at each line, so every drive section's image is found. "image =
    // a.img" captures "a.img"; a name ends at the first white space.
    static const QRegularExpression image(QStringLiteral("^\\s*image\\s*=\\s*(\\S+)"),
                                          QRegularExpression::MultilineOption);
    auto it = image.globalMatch(QString::fromStdString(text));
    while (it.hasNext()) {
        QFile f(QString::fromStdString(dir()) + it.next().captured(1));
        f.open(QIODevice::WriteOnly);
        f.resize(qint64(imageBytes));
    }
    return path;
}

ModalAnswerer::ModalAnswerer() {
    fTimer.setInterval(10);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
    fTimer.start();
}

ModalAnswerer::~ModalAnswerer() { fTimer.stop(); }

ModalSeen Describe(QWidget* modal) {
    ModalSeen s;
    s.className = QString::fromLatin1(modal->metaObject()->className());
    s.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        s.text = box->text();
        s.icon = box->icon();
    }
    // The program's own error window is no QMessageBox and keeps its text in a label.
    if (auto* box = qobject_cast<TfmError*>(modal)) s.text = box->sLabelFX1->text();
    return s;
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || RightsWarningWatch::IsRightsWarning(modal)) return;
    fSeen.push_back(Describe(modal));
    if (fAnswers.empty()) {
        // Nothing planned: close it so the test cannot hang.
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        return;
    }
    // The answer leaves the queue before it runs, so each is used once. One that does not close
    // the window leaves it to the next poll, which records it again and takes the next answer.
    Answer a = std::move(fAnswers.front());
    fAnswers.erase(fAnswers.begin());
    a(modal);
}

ModalAnswerer::Answer ModalAnswerer::Click(const char* buttonName) {
    // The name is copied into the closure, as the answer runs later. Without a matching button
    // nothing is clicked.
    return [name = QString::fromLatin1(buttonName)](QWidget* modal) {
        if (auto* b = modal->findChild<QAbstractButton*>(name)) b->click();
    };
}

ModalAnswerer::Answer ModalAnswerer::Accept() {
    return [](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) box->buttons().front()->click();
    };
}

RightsWarningWatch::RightsWarningWatch() {
    fTimer.setInterval(10);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
    fTimer.start();
}

RightsWarningWatch::~RightsWarningWatch() { fTimer.stop(); }

bool RightsWarningWatch::IsRightsWarning(const QWidget* modal) {
    return qobject_cast<const QMessageBox*>(modal) && modal->windowTitle() == QStringLiteral("Not Enough Privilegies");
}

void RightsWarningWatch::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !IsRightsWarning(modal)) return;
    fSeen.push_back(Describe(modal));
    // IsRightsWarning has already established the type.
    static_cast<QMessageBox*>(modal)->buttons().front()->click();
}

Program::Program(const TAppOptions& options) {
    // The windows passed by address are members declared before main, so they exist before it and
    // outlive it.
    main = std::make_unique<TfmMain>(options, &popupTests, &popupTools, &errorBox);
}

Program::~Program() {
    if (main && main->isVisible()) main->close();
    main.reset();
    // The scale is shared by the whole process, so the next test must find it back on automatic.
    UiScale::instance().setMode(smAuto);
}

// pred runs at least twice and must bear repetition. The last call counts a condition that came
// true just as the time ran out.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return pred();
}

std::string CurrentVersionSettings(const std::string& extra) {
    ReadProgramVersion();
    // extra continues the [MAIN] section, so plain "key=value" lines belong to it.
    return "[MAIN]\nVersion=" + ProgramVersionText() + "\n" + extra;
}

QString RowText(TfmMain& w, int row, int column) {
    // A row that does not exist gives an empty text, which lets a wait poll for a row still to
    // come.
    const QTreeWidgetItem* item = w.TestList->topLevelItem(row);
    return item ? item->text(column) : QString();
}

QString ScreenshotFolder() {
    const QString dir = QStringLiteral(KELVORA_BINARY_DIR "/screenshots/");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace kv::app::test
