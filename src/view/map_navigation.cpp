/*
 * Turns canvas pixels into map points, measures distances between map points and prepares pans,
 * using the shared view record and projection settings. A pan only stores a shifted mouse
 * rectangle there; the window computation must run afterwards to move the map.
 */
#include "view/map_navigation.h"

#include "model/measures.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"

namespace view {

namespace {

constexpr const char* DistancePicture = "###,###,###,##0.#########";

} // namespace

model::MeasureSettings MapMeasureSettings() {
    const MapProjectionSettingsRecord& p = MapViewState.MapProjectionSettings;
    model::MeasureSettings m;
    m.MapUnit = p.MapUnit;
    m.MeasureUnit = p.MeasureUnit;
    m.MeasureCrs = p.MeasureCrs;
    m.MeasureZone = p.MeasureZone;
    m.MeasureHemisphere = p.MeasureHemisphere;
    return m;
}

PointXY MapPointOfPixel(double x, double y) {
    const ViewRecord& r = MapViewState.ViewRecord;
    // Rows grow downward while Y grows upward, hence the subtraction: with TargetYMax 500 and 2
    // units per pixel, row 10 lies at Y 480.
    return {r.TargetXMin + x * r.UnitsPerPixel, r.TargetYMax - y * r.UnitsPerPixel};
}

std::string FreeDistance(double x1, double y1, double x2, double y2, double& metres) {
    const std::string why = model::MapDistanceMetres({x1, y1}, {x2, y2}, MapMeasureSettings(), metres);
    // Rounding through the display picture makes the returned number match the printed one. It
    // runs on a refusal too, so check the returned text before using metres.
    metres = platform::FormatReadBack(metres, DistancePicture);
    return why;
}

std::string FreeDistanceLine(double x1, double y1, double x2, double y2) {
    double metres = 0;
    if (const std::string why = FreeDistance(x1, y1, x2, y2, metres); !why.empty())
        return " *** Free Distance can not be measured: " + why + " *** ";
    return "Free Distance =   " + platform::FormatNumber(metres, DistancePicture) + "  Meter(s)";
}

void SetPanMouseRect(std::int32_t originX, std::int32_t originY, std::int32_t left, std::int32_t top,
                     long width, long height) {
    ViewRecord& r = MapViewState.ViewRecord;
    // The offset is the negated drag: origin 0 and left 30 at width 800 give X from -30 to 770.
    r.MouseX1 = static_cast<double>(originX) - left;
    r.MouseY1 = static_cast<double>(originY) - top;
    r.MouseX2 = static_cast<double>(width) + r.MouseX1;
    r.MouseY2 = static_cast<double>(height) + r.MouseY1;
}

bool SetArrowPanMouseRect(int keyCode, long width, long height) {
    double dx = 0, dy = 0;
    switch (keyCode) {
    case KeyLeftArrow:
        dx = -0.25 * static_cast<double>(width);
        break;
    case KeyUpArrow:
        dy = -0.25 * static_cast<double>(height);
        break;
    case KeyRightArrow:
        dx = 0.25 * static_cast<double>(width);
        break;
    case KeyDownArrow:
        dy = 0.25 * static_cast<double>(height);
        break;
    default:
        return false;
    }
    ViewRecord& r = MapViewState.ViewRecord;
    r.MouseX1 = dx;
    r.MouseY1 = dy;
    // Adding the full size keeps the scale: at width 800 the right arrow gives X from 200 to 1000.
    r.MouseX2 = static_cast<double>(width) + dx;
    r.MouseY2 = static_cast<double>(height) + dy;
    return true;
}

} // namespace view
