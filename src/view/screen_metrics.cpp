/*
 * Keeps the process-wide screen measures in one slot that screenMetrics reads and setScreenMetrics
 * replaces.
 */
#include "view/screen_metrics.h"

#include "platform/service_slot.h"

namespace view {

// A dpi of zero or less becomes 96, because twips per pixel are found by dividing by it.
FixedScreenMetrics::FixedScreenMetrics(double dpiX, double dpiY, long width, long height)
    : dpiX_(dpiX > 0 ? dpiX : 96.0), dpiY_(dpiY > 0 ? dpiY : 96.0), width_(width), height_(height) {}

namespace {
platform::ServiceSlot<const ScreenMetrics, const FixedScreenMetrics> metricsSlot;
} // namespace

const ScreenMetrics& screenMetrics() {
    return metricsSlot.get();
}

const ScreenMetrics* setScreenMetrics(const ScreenMetrics* metrics) {
    return metricsSlot.install(metrics);
}

} // namespace view
