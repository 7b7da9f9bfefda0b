/*
 * Turns view requests into the map window, its units per pixel, the pick box, the scale and the
 * status text, all kept in MapViewState. A request enters ComputeMapWindow, which changes the
 * window or the pick box, refreshes the scale where the zoom may have changed, writes the window
 * back to the caller's target fields and derives the visible extent last. SetMapScale works the
 * other way round: it only prepares target fields, which a later fit request turns into a window.
 * Rows grow downwards while map Y grows upwards, so rows are subtracted from the top edge.
 */
#include "view/view_window.h"

#include "model/layer_table.h"
#include "platform/vb_runtime.h"
#include "view/box_union.h"
#include "view/gps_state.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace view {

namespace {

// Below this many map units per metre of screen (a tenth of a millimetre per metre) a zoom is
// refused and a fit is clamped to 0.00015.
constexpr double ZoomLimit = 0.0001;
// Lies above ZoomLimit so that a clamped view still passes the zoom test: centring there gives
// 0.00015 and is accepted, while a click to zoom in gives 0.000075 and is refused.
constexpr double ZoomClamp = 0.00015;

using Extent = MapBox;

// The action numbers that set the pick box. 10 and 12 are not among them; an action that is
// neither listed here nor a case of the switch in ComputeMapWindow leaves window and pick box
// alone.
bool isPickAction(int action) {
    switch (action) {
    case 7:
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
        return true;
    default:
        return false;
    }
}

// The extent of the visible layers with something to show, widened from the GPS position while
// the trace shows it.
Extent visibleLayersExtent() {
    Extent e;
    bool started = false;
    if (GpsTraceShowsPosition()) {
        e = {GPSPosition.X, GPSPosition.Y, GPSPosition.X, GPSPosition.Y};
        started = true;
    }
    for (long i = 1; i <= model::LayerCount; ++i) {
        const model::LayerRecord& layer = model::LayerTable[i];
        if (!layer.Visible || layer.LoadState <= model::LayerNotLoaded) continue;
        // An image layer has no features to count, so it is let through on its load state alone.
        if (layer.Shape.FeatureCount <= 0 && layer.LoadState != model::LayerImageLoaded) continue;
        // The header box taken corner-safe: a box stored with swapped corners still counts.
        const model::ShpFileHeader& h = layer.Shape.ShpHeader;
        AddToBoxUnion(e, started,
                      {std::min(h.Xmin, h.Xmax), std::max(h.Ymin, h.Ymax), std::max(h.Xmin, h.Xmax),
                       std::min(h.Ymin, h.Ymax)});
    }
    return e;
}

// Fit and full-extent requests are held at the zoom limit rather than refused.
double clampToZoomLimit(double u) {
    const double ppm = MapViewState.ScreenPixelsPerMetre;
    // Without a known screen resolution there is no limit to compare with, and dividing by it
    // would fail, so the value passes unchanged.
    if (ppm > 0 && u * ppm <= ZoomLimit) u = ZoomClamp / ppm;
    return u;
}

// The window of u units per pixel centred on the extent.
void centreWindow(double u, double w, double h, const Extent& e) {
    // The difference between the window's size and the extent's is split evenly over both sides.
    // With an extent of 0 to 100 and 200 pixels at 1 unit each, Right is (200 - 100) / 2 + 100 =
    // 150 and Left is -50. A negative difference trims both sides equally.
    MapWindowExtentRecord& win = MapViewState.MapWindowExtent;
    MapViewState.UnitsPerPixel = u;
    win.Right = (w * u + e.XMin - e.XMax) / 2 + e.XMax;
    win.Left = e.XMin - (w * u + e.XMin - e.XMax) / 2;
    win.Bottom = (e.YMax - h * u - e.YMin) / 2 + e.YMin;
    win.Top = e.YMax - (e.YMax - h * u - e.YMin) / 2;
}

// Finds the part of the map the picture can show. In the tilted view this is larger than the
// window: the picture's corners go back through the inverse transform and their bounding box is
// taken. With AngleX at 60 degrees and the centre at row 300 of 600, row 0 comes from row -300 and
// row 600 from row 900. It needs the window and UnitsPerPixel of the current pass, so it has to
// run after both are set.
void updateVisibleExtent(long pixelsWide, long pixelsHigh) {
    MapViewStateRecord& s = MapViewState;
    const MapWindowExtentRecord& win = s.MapWindowExtent;
    if (View3DState.View3DOn == 0) {
        s.VisibleExtent = {win.Left, win.Right, win.Top, win.Bottom};
        return;
    }
    const std::int32_t w = static_cast<std::int32_t>(pixelsWide), h = static_cast<std::int32_t>(pixelsHigh);
    const std::int32_t corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::int32_t minCol = 0, maxCol = 0, minRow = 0, maxRow = 0;
    for (int k = 0; k < 4; ++k) {
        std::int32_t col = corners[k][0], row = corners[k][1];
        Unrotate3DPoint(col, row);
        // The first corner sets all four bounds; starting from the zeros instead would wrongly
        // keep pixel 0 inside the box.
        if (k == 0 || col < minCol) minCol = col;
        if (k == 0 || col > maxCol) maxCol = col;
        if (k == 0 || row < minRow) minRow = row;
        if (k == 0 || row > maxRow) maxRow = row;
    }
    s.VisibleExtent.XMin = minCol * s.UnitsPerPixel + win.Left;
    s.VisibleExtent.YMax = win.Top - minRow * s.UnitsPerPixel;
    s.VisibleExtent.XMax = maxCol * s.UnitsPerPixel + win.Left;
    s.VisibleExtent.YMin = win.Top - maxRow * s.UnitsPerPixel;
}

} // namespace

void ComputeMapWindow(int action, double& pUnitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& pTargetXMin, double& pTargetYMax, double& pTargetXMax, double& pTargetYMin,
                      double mouseX1, double mouseY1, double mouseX2, double mouseY2) {
    if (action == ViewRedrawOnly) return;
    const bool dividesBySize = action == ViewFit || action == ViewZoomIn || action == ViewZoomOut ||
                               action == ViewFullExtent || action == ViewCentre;
    // A picture without width or height has no units per pixel; the window stays as it was.
    if (dividesBySize && (pixelsWide < 1 || pixelsHigh < 1)) return;

    // State changes from here on, so a request turned away above also leaves LastPickMode and
    // MapPixelSize as they were.
    MapViewStateRecord& s = MapViewState;
    MapWindowExtentRecord& win = s.MapWindowExtent;
    s.LastPickMode = static_cast<std::uint8_t>(action);
    s.MapPixelSize = {static_cast<std::int32_t>(pixelsWide), static_cast<std::int32_t>(pixelsHigh)};
    const double w = static_cast<double>(pixelsWide);
    const double h = static_cast<double>(pixelsHigh);

    Extent request{pTargetXMin, pTargetYMax, pTargetXMax, pTargetYMin};
    // An all-zero target means that the caller names no extent, and the visible layers supply one.
    if (request.allZero()) {
        request = visibleLayersExtent();
        if (request.allZero()) {
            // Nothing to show: a square of the picture's width on both axes.
            request = {0, w, w, 0};
            s.UnitsPerPixel = 1;
        }
    }

    bool updateScale = false;
    double x1 = mouseX1, y1 = mouseY1, x2 = mouseX2, y2 = mouseY2;
    switch (action) {
    case ViewFullExtent: {
        const double u =
            std::max((request.XMax - request.XMin) * 1.25 / w, (request.YMax - request.YMin) * 1.25 / h);
        centreWindow(clampToZoomLimit(u), w, h, request);
        updateScale = true;
        break;
    }
    case ViewFit: {
        const double uh = (request.XMax - request.XMin) / w;
        const double uv = (request.YMax - request.YMin) / h;
        // Image and printer targets keep the scale that SetMapScale gave them: the vertical one.
        const double u = s.ViewRecord.OutputTarget == OutputScreen ? std::max(uh, uv) : uv;
        centreWindow(clampToZoomLimit(u), w, h, request);
        updateScale = true;
        break;
    }
    case ViewZoomIn:
    case ViewZoomOut:
    case ViewCentre: {
        double growX = 0, growY = 0;
        if (action == ViewZoomIn) {
            // On a picture 800 wide a click at column 400 becomes columns 200 to 600, half the
            // width, which halves the units per pixel. A dragged box is used as drawn.
            if (x1 == x2 && y1 == y2) growX = w / 4, growY = h / 4; // a click zooms in by 2
        } else if (action == ViewZoomOut) {
            // A full picture size on each side makes a click's rectangle twice the picture, so the
            // units per pixel double.
            growX = w, growY = h;
        } else {
            // Half a picture on each side of a click gives exactly one picture, so the zoom stays
            // and only the middle moves.
            growX = w / 2, growY = h / 2;
        }
        x1 -= growX, x2 += growX, y1 -= growY, y2 += growY;
        const Extent rect{win.Left + x1 * s.UnitsPerPixel, win.Top - y1 * s.UnitsPerPixel,
                          win.Left + x2 * s.UnitsPerPixel, win.Top - y2 * s.UnitsPerPixel};
        const double u = std::max((rect.XMax - rect.XMin) / w, (rect.YMax - rect.YMin) / h);
        // A refused zoom keeps the old window, yet the steps after the switch still run and hand
        // that window back.
        if (u * s.ScreenPixelsPerMetre > ZoomLimit) centreWindow(u, w, h, rect);
        updateScale = true;
        break;
    }
    case ViewPan:
        // The mouse values are the new window's corners in pixels of the old one: -50 and 750 on a
        // picture 800 wide move the window 50 pixels to the left. UnitsPerPixel is not recomputed,
        // so x2 - x1 and y2 - y1 have to equal the picture's size.
        win.Left = pTargetXMin + x1 * s.UnitsPerPixel;
        win.Right = pTargetXMin + x2 * s.UnitsPerPixel;
        win.Top = pTargetYMax - y1 * s.UnitsPerPixel;
        win.Bottom = pTargetYMax - y2 * s.UnitsPerPixel;
        break;
    default:
        if (isPickAction(action)) {
            // A click has no area, so it is widened by 2 pixels each way: column 100 becomes 98 to
            // 102.
            if (x1 == x2 && y1 == y2 && s.UnitsPerPixel != 0) x1 -= 2, y1 -= 2, x2 += 2, y2 += 2;
            s.PickBox.XMax = pTargetXMin + x2 * s.UnitsPerPixel;
            s.PickBox.XMin = pTargetXMin + x1 * s.UnitsPerPixel;
            s.PickBox.YMin = pTargetYMax - y2 * s.UnitsPerPixel;
            s.PickBox.YMax = pTargetYMax - y1 * s.UnitsPerPixel;
            s.PickCentre = {(s.PickBox.XMin + s.PickBox.XMax) / 2, (s.PickBox.YMin + s.PickBox.YMax) / 2};
        }
        break;
    }

    // Has to follow the switch, since the scale is measured from the finished window.
    if (updateScale) UpdateMapScale(pixelsWide, pixelsHigh, win.Left, win.Top, win.Right, win.Bottom);

    pTargetXMin = win.Left;
    pTargetYMax = win.Top;
    pTargetXMax = win.Right;
    pTargetYMin = win.Bottom;
    pUnitsPerPixel = s.UnitsPerPixel;

    updateVisibleExtent(pixelsWide, pixelsHigh);
}

void PickBoxFromPixel(double column, double row) {
    MapViewStateRecord& s = MapViewState;
    const MapWindowExtentRecord& win = s.MapWindowExtent;
    // At 10 units per pixel with Left at 1000, column 30 gives 1280 to 1320 and a centre of 1300.
    s.PickBox.XMin = win.Left + (column - 2) * s.UnitsPerPixel;
    s.PickBox.YMax = win.Top - (row - 2) * s.UnitsPerPixel;
    s.PickBox.XMax = win.Left + (column + 2) * s.UnitsPerPixel;
    s.PickBox.YMin = win.Top - (row + 2) * s.UnitsPerPixel;
    s.PickCentre = {(s.PickBox.XMin + s.PickBox.XMax) / 2, (s.PickBox.YMin + s.PickBox.YMax) / 2};
}

void UpdateMapScale(long pixelsWide, long pixelsHigh, double left, double top, double right, double bottom) {
    MapViewStateRecord& s = MapViewState;
    if (model::LayerCount < 1) {
        s.MapScale = 0;
    } else {
        double dx = std::fabs(right - left);
        double dy = std::fabs(top - bottom);
        if (s.MapProjectionSettings.MapUnit != s.MapProjectionSettings.MeasureUnit) {
            // One factor serves both axes at any latitude, so 0.01 degrees counts as 1110 metres
            // either way. SetMapScale divides by the same factor, which keeps the two functions
            // inverse to each other.
            dx *= MetresPerDegree;
            dy *= MetresPerDegree;
        }
        // The scale is taken along the picture's shorter axis of the window; the picture's size in
        // metres is pixels * twips per pixel / twips per metre.
        const ScreenMetrics& m = screenMetrics();
        const double metres = dx >= dy ? m.TwipsPerPixelY() * static_cast<double>(pixelsHigh) / TwipsPerMetre
                                       : m.TwipsPerPixelX() * static_cast<double>(pixelsWide) / TwipsPerMetre;
        // A window 2000 by 1000 metres on a picture 0.2 metres high gives 1000 / 0.2 = 5000. A
        // picture without size gives 0 instead of a division by zero.
        const double n = metres > 0 ? (dx >= dy ? dy : dx) / metres : 0;
        s.MapScale = platform::FormatReadBack(n, "0");
    }
    // The text includes the scale, so it is rebuilt for the last pointer position once MapScale
    // holds its new value.
    if (OutputIsScreen()) MainForm().SetStatusBarText(StatusTextAtPoint(s.PointerXY.X, s.PointerXY.Y));
}

void SetMapScale(double n) {
    // A scale of 0 or below would give an empty or turned-over window, which breaks every later
    // pixel computation: the view stays as it is.
    if (model::LayerCount <= 0 || !(n > 0)) return;
    MapViewStateRecord& s = MapViewState;
    ViewRecord& rec = s.ViewRecord;
    const ScreenMetrics& m = screenMetrics();
    // The picture's size in metres times n is the ground it covers: 0.2 metres at n = 5000 spans
    // 1000 metres.
    double w = static_cast<double>(rec.PixelsWide) * m.TwipsPerPixelX() / TwipsPerMetre * n;
    double h = static_cast<double>(rec.PixelsHigh) * m.TwipsPerPixelY() / TwipsPerMetre * n;
    if (s.MapProjectionSettings.MapUnit != s.MapProjectionSettings.MeasureUnit) {
        w /= MetresPerDegree;
        h /= MetresPerDegree;
    }
    const MapWindowExtentRecord& win = s.MapWindowExtent;
    const double cx = (win.Right - win.Left) / 2 + win.Left;
    const double cy = (win.Top - win.Bottom) / 2 + win.Bottom;
    // The far edges are derived from the near ones, so the target has exactly the computed width
    // and height about the old centre.
    rec.TargetXMin = cx - w / 2;
    rec.TargetYMax = h / 2 + cy;
    rec.TargetXMax = rec.TargetXMin + w;
    rec.TargetYMin = rec.TargetYMax - h;
}

std::string StatusTextAtPixel(double column, double row) {
    // Reads the view record rather than MapWindowExtent, so the position follows the record's
    // target fields and units.
    const ViewRecord& rec = MapViewState.ViewRecord;
    return StatusTextAtPoint(rec.TargetXMin + column * rec.UnitsPerPixel,
                             rec.TargetYMax - row * rec.UnitsPerPixel);
}

std::string StatusTextAtPoint(double x, double y) {
    MapViewState.PointerXY = {x, y};
    static constexpr const char* coordinatePicture = "###,###,###,##0.000000000";
    return "  Map Unit = " + FormatMapUnit() + "\r\n" +
           "  Lon or X  = " + platform::FormatNumber(x, coordinatePicture) + "\r\n" +
           "  Lat or Y   = " + platform::FormatNumber(y, coordinatePicture) + "\r\n" +
           "  Scale      = 1 : " + platform::FormatNumber(MapViewState.MapScale, "#,0");
}

std::string FormatMapUnit() {
    if (model::LayerCount < 1) return {};
    const MapProjectionSettingsRecord& p = MapViewState.MapProjectionSettings;
    // The unit word follows the map setting, but zone and hemisphere follow the measuring
    // settings. Any MapUnit other than 0 reads as Meters.
    return std::string(p.MapUnit == 0 ? "Degrees" : "Meters") + " " + std::to_string(p.MeasureZone) + " " +
           (p.MeasureHemisphere != 0 ? "South" : "North");
}

} // namespace view
