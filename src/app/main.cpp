// vexil: the main window is the start-up object; its load handler starts everything and executes
// the command line (which may close the program again before the window is ever shown).
//
// The Qt implementations of the platform services are installed here and nowhere else: below this
// point every service falls back to a do-nothing or refusing implementation, never to Qt.
#include "mainwindow/command_language_batch.h"
#include "mainwindow/frmMap.h"
#include "platform/clipboard_qt.h"
#include "platform/dialogs_qt.h"
#include "platform/do_events_qt.h"
#include "platform/printing_qt.h"
#include "platform/serial_port_qt.h"
#include "platform/shell_qt.h"
#include "platform/url_fetch_qt.h"
#include "view/screen_metrics.h"
#include "view/screen_metrics_qt.h"

#include <QApplication>
#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quellorn Vexil GIS");
    // Numbers in files and command lines are written by the program's own services, never by the
    // C library's locale.
    std::setlocale(LC_NUMERIC, "C");
    platform::bindDoEventsToQtEventLoop();
    platform::setShell(&platform::qtShell());
    platform::setDialogs(&platform::qtDialogs());
    platform::showEveryLabelAsPlainText(app);
    platform::setUrlFetch(&platform::qtUrlFetch());
    platform::setClipboard(&platform::qtClipboard());
    platform::setSerialPorts(&platform::qtSerialPorts());
    // The printer lives within the application's lifetime, as every Qt object must.
    platform::QtPrinting printer;
    platform::setPrinting(&printer);
    view::QtScreenMetrics screen;
    view::setScreenMetrics(&screen);

    int status = 0;
    {
        mainwindow::frmMap window;
        window.setCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        window.Form_Load();
        if (window.Unloaded()) {
            // A batch run: its log went to standard error, and its status says whether all went well.
            status = mainwindow::BatchExitStatus();
        } else {
            window.show();
            status = app.exec();
        }
    }
    view::setScreenMetrics(nullptr);
    platform::setPrinting(nullptr);
    return status;
}
