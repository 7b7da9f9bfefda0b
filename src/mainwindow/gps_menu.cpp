// Tools > GPS Settings (also layer toolbar button 18 "GPSSettings", and with no layer open): the GPS
// window, made once at start-up; and the GPS timer the window switches on and off.
#include "coords/frmGPS.h"
#include "mainwindow/frmMap.h"

#include <QTimer>

namespace mainwindow {

void frmMap::wireGpsMenu() {
    toolWindowCreators["frmGPS"] = [](QWidget* owner) { return new coords::frmGPS(owner); };
    wireToolsMenu();
}

void frmMap::SetGPSTimerEnabled(bool enabled) {
    if (enabled)
        GPSTimer->start();
    else
        GPSTimer->stop();
}

} // namespace mainwindow
