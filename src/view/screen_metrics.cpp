#include "view/screen_metrics.h"

namespace view {

FixedScreenMetrics::FixedScreenMetrics(double dpiX, double dpiY, long width, long height)
    : dpiX_(dpiX > 0 ? dpiX : 96.0), dpiY_(dpiY > 0 ? dpiY : 96.0), width_(width), height_(height) {}

namespace {
const FixedScreenMetrics defaultMetrics;
const ScreenMetrics* installed = &defaultMetrics;
} // namespace

const ScreenMetrics& screenMetrics() {
    return *installed;
}

const ScreenMetrics* setScreenMetrics(const ScreenMetrics* metrics) {
    const ScreenMetrics* previous = installed;
    installed = metrics ? metrics : &defaultMetrics;
    return previous == &defaultMetrics ? nullptr : previous;
}

} // namespace view
