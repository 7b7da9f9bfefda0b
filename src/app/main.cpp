// vexil: starts the Qt application. Until the main window arrives, a plain window stands in.
#include "platform/do_events_qt.h"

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

    QMainWindow window;
    window.setObjectName("frmMap");
    window.setWindowTitle("Quellorn Vexil GIS");
    window.setCentralWidget(new QLabel("Quellorn Vexil GIS"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
