// vexil: starts the Qt application. Until the main window arrives, a plain window stands in.
//
// The Qt implementations of the platform services are installed here and nowhere else: below this
// point every service falls back to a do-nothing or refusing implementation, never to Qt.
#include "platform/dialogs_qt.h"
#include "platform/do_events_qt.h"
#include "platform/shell_qt.h"
#include "view/screen_metrics_qt.h"
#include "view/view_model_host.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quellorn Vexil GIS");
    // Numbers in files and command lines are written by the program's own services, never by the
    // C library's locale.
    std::setlocale(LC_NUMERIC, "C");
    platform::bindDoEventsToQtEventLoop();
    platform::setShell(&platform::qtShell());
    platform::setDialogs(&platform::qtDialogs());
    static const view::QtScreenMetrics screen;
    view::setScreenMetrics(&screen);
    view::InstallViewModelHost();

    QMainWindow window;
    window.setObjectName("frmMap");
    window.setWindowTitle("Quellorn Vexil GIS");
    window.setCentralWidget(new QLabel("Quellorn Vexil GIS"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
