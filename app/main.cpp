// Program entry: the splash window, the windows, then the message loop.
#include <QGuiApplication>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "app/BootUp.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/PopupPanels.h"
#include "disk/Startup.h"

int main(int argc, char** argv) {
    using namespace kv::app;
    TAppOptions options = ParseAppOptions(argc, argv);
    // The program runs as root to reach the disks (pkexec starts it with a clean
    // environment), and the report windows' web engine aborts as root with its sandbox on.
    if (kv::IsLocalAdministrator() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The report windows' web views share the GUI's graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TKelvoraApplication app(argc, argv);
    const QString platform = QGuiApplication::platformName();
    options.commandLineBoxes = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    try {
        auto splash = std::make_unique<TfmBootUp>();
        QApplication::setApplicationName(QStringLiteral("KELVORA"));
        kv::SetStartupStatusView(splash.get());
        kv::SetPendingMessagesHandler([] { QCoreApplication::processEvents(); });
        // With a command line nothing is shown; the statuses still run.
        if (options.args.empty()) {
            splash->show();
            splash->repaint();
            QCoreApplication::processEvents();
        }
        // The panels and the boxes exist before the main window, which uses them from its first drive change.
        TfmPopupTests popupTests;
        TfmPopupTools popupTools;
        TfmError errorBox;
        TfmMain mainWindow(options, &popupTests, &popupTools, &errorBox);
        kv::SetStartupStatusView(nullptr);
        kv::SetPendingMessagesHandler({});
        splash.reset();
        if (mainWindow.TerminateRequested()) return 0;
        // A window left open after a script's command is of no use: the program ends with the result.
        if (mainWindow.CommandLine) return mainWindow.CommandLineExitCode();
        mainWindow.show();
        app.SetMainWindowShown();
        return app.exec();
    } catch (const std::exception& e) {
        kv::SetStartupStatusView(nullptr);
        TKelvoraApplication::ShowInitError(e);
        return 1;
    }
}
