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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Every layer keeps its table open while it is loaded: the soft limit of open files a session starts
// with (often 1,024) would end a map at some five hundred layers, well below the hard limit the
// system grants. The soft limit is raised to the hard one.
void raiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// True when Qt has no screen to open: no platform chosen and neither an X nor a Wayland display.
// Qt would abort at start-up; a batch needs no screen, so the offscreen platform is taken instead.
bool chooseOffscreenWithoutDisplay() {
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return false;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}

QtMessageHandler qtHandler = nullptr;

bool offscreen = false;

// The offscreen platform warns about each window call it ignores (raise, size hints), and Qt about a
// runtime folder it made up when the session names none (a batch run as root from cron): a batch's
// standard error is the program's own log, which those lines are not part of.
void quietQtNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (offscreen && message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (qtHandler) qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    raiseOpenFileLimit();
    const bool noScreen = chooseOffscreenWithoutDisplay();
    qtHandler = qInstallMessageHandler(quietQtNotices);
    QApplication app(argc, argv);
    offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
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
        } else if (noScreen) {
            // The run did not end by itself, and nobody could see or close the window.
            std::fputs(" *** No display to show the window on: set DISPLAY, or end the command line with "
                       "EXIT to run it as a batch *** \n",
                       stderr);
            status = 1;
        } else {
            window.show();
            status = app.exec();
        }
    }
    view::setScreenMetrics(nullptr);
    platform::setPrinting(nullptr);
    return status;
}
