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

// Answers modal windows as they open, in order; records what each one said.
class ModalAnswerer {
public:
    struct Seen {
        QString className;
        QString title;
        QString text;
    };
    // An answer gets the modal window and closes it (for example by clicking a button).
    using Answer = std::function<void(QWidget*)>;
    ModalAnswerer();
    ~ModalAnswerer();
    void Push(Answer answer) { fAnswers.push_back(std::move(answer)); }
    const std::vector<Seen>& seen() const { return fSeen; }
    // Clicks the child button with this object name.
    static Answer Click(const char* buttonName);
    // Accepts a message box (its first button).
    static Answer Accept();

private:
    void Poll();
    QTimer fTimer;
    std::vector<Answer> fAnswers;
    std::vector<Seen> fSeen;
};

// The program's windows, started like the program entry does (without the splash).
struct Program {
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
