// What the GUI tests share: a program folder with its res folder, simulated
// drive files, a started main window, an answerer for modal boxes, and waits
// that keep the event loop running.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/PopupPanels.h"

class QTreeWidgetItem;

namespace kv::app::test {

// A throw-away program folder ("<dir>/", settings in "<dir>/res/main.ini").
class ProgramFolder {
public:
    ProgramFolder();
    std::string dir() const;  // with a trailing separator
    QString res() const;      // "<dir>/res/"
    std::string settingsPath() const;
    void WriteSettings(const std::string& text) const;
    std::string ReadSetting(const std::string& key) const;  // "" when absent
    // A simulated drive set; every "image = NAME" gets a zero-filled file of its sectors.
    std::string WriteSim(const std::string& text, uint64_t imageBytes = 0) const;

private:
    QTemporaryDir fDir;
};

// What a modal window said.
struct ModalSeen {
    QString className;
    QString title;
    QString text;
    int icon = 0;  // QMessageBox::Icon, for message boxes
};
ModalSeen Describe(QWidget* modal);

// Answers modal windows as they open, in order; records what each one said.
// The start-up's rights warning is left to the RightsWarningWatch.
class ModalAnswerer {
public:
    // An answer gets the modal window and closes it (for example by clicking a button).
    using Answer = std::function<void(QWidget*)>;
    ModalAnswerer();
    ~ModalAnswerer();
    void Push(Answer answer) { fAnswers.push_back(std::move(answer)); }
    const std::vector<ModalSeen>& seen() const { return fSeen; }
    // Clicks the child button with this object name.
    static Answer Click(const char* buttonName);
    // Accepts a message box (its first button).
    static Answer Accept();

private:
    void Poll();
    QTimer fTimer;
    std::vector<Answer> fAnswers;
    std::vector<ModalSeen> fSeen;
};

// Closes the start-up's warning about missing administrator rights, which
// every user without root gets, so that no test waits on it; keeps what each
// one said for the tests of that warning.
class RightsWarningWatch {
public:
    RightsWarningWatch();
    ~RightsWarningWatch();
    const std::vector<ModalSeen>& seen() const { return fSeen; }
    static bool IsRightsWarning(const QWidget* modal);

private:
    void Poll();
    QTimer fTimer;
    std::vector<ModalSeen> fSeen;
};

// The program's windows, started like the program entry does (without the splash).
struct Program {
    RightsWarningWatch rightsWarnings;  // first: the warning comes while main is made
    TfmPopupTests popupTests;
    TfmPopupTools popupTools;
    TfmError errorBox;
    std::unique_ptr<TfmMain> main;
    explicit Program(const TAppOptions& options);
    ~Program();
};

// Keeps the event loop running until pred holds or timeoutMs passed; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs);

// Settings of a started program, with the current version recorded (no agreement).
std::string CurrentVersionSettings(const std::string& extra = "");

// Row texts of the task list.
QString RowText(TfmMain& w, int row, int column);

// The build folder's screenshots folder.
QString ScreenshotFolder();

}  // namespace kv::app::test
