// The console program: creates the main window and runs the message loop.

#include "console/formmain.h"
#include "console/settings_qt.h"
#include "platform/qt/qt_dispatcher.h"
#include "tools/console_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

// Sets the organization, name and version Qt uses for the application, then builds the dispatcher,
// settings store and dialogs the main window takes, shows the window and returns the event loop's
// exit code. An exception thrown while building or running is shown in a critical message box, and
// the program then returns 0.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Omberly"));
    QApplication::setApplicationName(QStringLiteral("Vorpanel"));
    QApplication::setApplicationVersion(QStringLiteral("4.1"));
    try {
        vorpanel::QtDispatcher dispatcher;
        vorpanel::QtSettingsStore settings;
        vorpanel::StandardConsoleDialogs dialogs;
        vorpanel::TfMain fMain(dispatcher, settings, dialogs);
        fMain.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Vorpanel"),
                              QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
