/*
 * Catches standard exceptions that escape from event handling, shows them in a box and ends the
 * program with code 1. Whether the main window has been shown decides which box appears and how
 * the program ends.
 */
#include "app/Application.h"

#include <QMessageBox>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace kv::app {

namespace {

QString TypeName(const std::exception& e) {
    const char* raw = typeid(e).name();
#if defined(__GNUG__)
    int status = 0;
    // The demangled name is allocated with malloc, so the pointer releases it with std::free.
    std::unique_ptr<char, void (*)(void*)> nice(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    if (status == 0 && nice) return QString::fromLatin1(nice.get());
#endif
    return QString::fromLatin1(raw);
}

}  // namespace

TKelvoraApplication::TKelvoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TKelvoraApplication::ShowInitError(const std::exception& e) {
    QMessageBox box(QMessageBox::Critical, TypeName(e), QLatin1String(kInitErrorPrefix) + QString::fromUtf8(e.what()));
    box.exec();
}

bool TKelvoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (!fMainShown) {
            ShowInitError(e);
            std::exit(1);
        }
        QMessageBox::critical(nullptr, QStringLiteral("KELVORA v4.0"), QString::fromUtf8(e.what()));
        // Inside this class the name means QCoreApplication::exit, which only asks the event loop
        // to stop, so control goes on to the return below; std::exit above ends the process at
        // once.
        exit(1);
    }
    return false;
}

}  // namespace kv::app
