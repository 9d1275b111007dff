// The application object: an exception that reaches the message loop ends the
// program, with the start-up error box before the main window has been shown
// and with a plain error box afterwards.
#pragma once

#include <QApplication>

#include <exception>

namespace kv::app {

inline constexpr const char* kInitErrorPrefix = "Kelvora Init error: ";

class TKelvoraApplication : public QApplication {
    Q_OBJECT
public:
    TKelvoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void SetMainWindowShown() { fMainShown = true; }

    // The start-up error box: caption the exception's type, text the prefix and its message.
    static void ShowInitError(const std::exception& e);

private:
    bool fMainShown = false;
};

}  // namespace kv::app
