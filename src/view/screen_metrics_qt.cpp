/*
 * Answers the screen measures from Qt's primary screen, which is looked up again at each call, so
 * a change of primary screen shows in the next answer.
 */
#include "view/screen_metrics_qt.h"

#include <QGuiApplication>
#include <QScreen>

namespace view {

namespace {
// 96 when there is no screen (or it reports nonsense), as a default desktop.
double dpiOr96(double dpi) {
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

double QtScreenMetrics::dpiX() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen counts as 0, which dpiOr96 turns into 96.
    return dpiOr96(screen ? screen->logicalDotsPerInchX() : 0);
}

double QtScreenMetrics::dpiY() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return dpiOr96(screen ? screen->logicalDotsPerInchY() : 0);
}

long QtScreenMetrics::screenWidth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the base class supplies its default, 1920 here and 1080 for the height.
    return screen ? screen->geometry().width() : ScreenMetrics::screenWidth();
}

long QtScreenMetrics::screenHeight() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : ScreenMetrics::screenHeight();
}

} // namespace view
