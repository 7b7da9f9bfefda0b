/*
 * Draws short-lived graphics on the canvas above the map, taking lines and rectangles from the
 * shared RubberStyles slots and the GPS box from the GPS state. Each drawing turns AutoRedraw off,
 * clears the canvas, draws, and turns AutoRedraw on again. A feature overlay spreads these steps
 * over three calls that must come in order: BeginCanvasOverlay, DrawFeatureOnCanvas,
 * EndCanvasOverlay. Between the last two, the drawing target is the canvas, and drawingOnCanvas
 * remembers that it has to be switched back.
 */
#include "view/rubber_band.h"

#include "view/draw_picture_dc.h"
#include "view/drawing_layer.h"
#include "view/drawing_pass.h"
#include "view/feature_drawing.h"
#include "view/gdi_wrappers.h"
#include "view/gps_state.h"
#include "view/map_view_state.h"
#include "view/view3d.h"

#include <cmath>
#include <cstddef>

namespace view {

namespace {

platform::COLORREF colourOf(long c) {
    return static_cast<platform::COLORREF>(c);
}

// Gives nullptr for a negative index or one past the end, so callers can treat a missing slot like
// an inactive one.
template <class Slots> auto* slotOf(Slots& slots, long i) {
    return i >= 0 && static_cast<std::size_t>(i) < slots.size() ? &slots[static_cast<std::size_t>(i)]
                                                                : nullptr;
}

// Coordinates and Active are left as they are, so a shown band stays shown in its new colours.
// With no slots yet, i = 3 creates four: 0 to 2 keep the record's defaults and stay inactive, and
// only slot 3 gets the colours. A negative i is ignored.
template <class Slots> void initSlot(Slots& slots, long i, long foreColor, long fillColor) {
    if (i < 0) return;
    if (slots.size() <= static_cast<std::size_t>(i)) slots.resize(static_cast<std::size_t>(i) + 1);
    auto& s = slots[static_cast<std::size_t>(i)];
    s.ForeColor = foreColor;
    s.FillColor = fillColor;
    s.DrawMode = 13;
    s.DrawStyle = 1;
    s.DrawWidth = 1;
    s.FillStyle = 0;
}

// Draws with the slot's pen (and fill colour) on the canvas overlay.
template <class Slot, class Draw> void drawWithPen(const Slot& slot, Draw draw) {
    platform::HDC hdc = mapPictures().EditPicHdc();
    platform::HPEN pen = 0, previousPen = 0;
    platform::HBRUSH brush = 0, previousBrush = 0;
    GdiSelectPen(hdc, pen, previousPen, slot.DrawStyle, slot.DrawWidth, colourOf(slot.ForeColor));
    GdiSelectBrush(hdc, brush, previousBrush, slot.FillStyle, colourOf(slot.FillColor));
    draw(hdc);
    // The old brush and pen go back in the reverse order of their selection, after draw has
    // finished with the new ones.
    GdiRestoreObject(hdc, brush, previousBrush);
    GdiRestoreObject(hdc, pen, previousPen);
}

// The drawing picture's device context while a feature is drawn onto the canvas instead.
bool drawingOnCanvas = false;

} // namespace

void ClearRubberStyles() {
    RubberStyles = RubberStylesRecord{};
}

void InitRubberLine(long i, long foreColor, long fillColor) {
    initSlot(RubberStyles.RubberLines, i, foreColor, fillColor);
}

void InitRubberRect(long i, long foreColor, long fillColor) {
    initSlot(RubberStyles.RubberRects, i, foreColor, fillColor);
}

// The ends are stored in map units and turned into pixels at each call, so the line follows the
// current map window. Map y grows upwards and pixel y downwards, hence top - Y: with Left 1000,
// Top 500 and 2 units per pixel, the point (1100, 440) lands on pixel (50, 30).
void RubberLine(long i) {
    MapPictures& canvas = mapPictures();
    canvas.SetEditPicAutoRedraw(false);
    const RubberLineRecord* slot = slotOf(RubberStyles.RubberLines, i);
    if (slot && slot->Active) {
        const MapViewStateRecord& s = MapViewState;
        const double left = s.MapWindowExtent.Left, top = s.MapWindowExtent.Top, u = s.UnitsPerPixel;
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Without a scale the division is impossible, and both ends stay at pixel (0, 0).
        if (u != 0) {
            x1 = PixelLong((slot->X1 - left) / u), y1 = PixelLong((top - slot->Y1) / u);
            x2 = PixelLong((slot->X2 - left) / u), y2 = PixelLong((top - slot->Y2) / u);
        }
        if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
        canvas.EditPicCls();
        drawWithPen(*slot, [&](platform::HDC hdc) { GdiLine(hdc, x1, y1, x2, y2); });
    } else {
        canvas.EditPicCls();
    }
    canvas.SetEditPicAutoRedraw(true);
}

void RubberRect(long i) {
    MapPictures& canvas = mapPictures();
    canvas.SetEditPicAutoRedraw(false);
    const RubberRectRecord* slot = slotOf(RubberStyles.RubberRects, i);
    if (slot && slot->Active) {
        // These corners are canvas pixels already, so no map scale is applied; in the 3D view the
        // two corners are turned and the rectangle is drawn between the results.
        std::int32_t x1 = slot->X1, y1 = slot->Y1, x2 = slot->X2, y2 = slot->Y2;
        if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
        canvas.EditPicCls();
        drawWithPen(*slot, [&](platform::HDC hdc) { GdiRectOutline(hdc, x1, y1, x2, y2); });
    } else {
        canvas.EditPicCls();
    }
    canvas.SetEditPicAutoRedraw(true);
}

void DrawGpsBox() {
    const MapViewStateRecord& s = MapViewState;
    const VisibleExtentRecord& v = s.VisibleExtent;
    const double x = GPSPosition.X, y = GPSPosition.Y;
    // This test comes before the canvas is touched, so leaving here keeps the overlay as it is.
    if (!(v.XMin <= x && x <= v.XMax && v.YMin <= y && y <= v.YMax) || s.UnitsPerPixel == 0) return;
    const double w = GPSTraceStyle.Width;
    const double px = (x - s.MapWindowExtent.Left) / s.UnitsPerPixel;
    const double py = (s.MapWindowExtent.Top - y) / s.UnitsPerPixel;
    // Width is the distance from the centre to each side, not the full side: a centre at pixel 100
    // with Width 4 gives 96 to 104.
    std::int32_t x1 = PixelLong(px - w), y1 = PixelLong(py - w), x2 = PixelLong(px + w),
                 y2 = PixelLong(py + w);
    if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
    MapPictures& canvas = mapPictures();
    canvas.SetEditPicAutoRedraw(false);
    canvas.EditPicCls();
    RubberRectRecord box;
    box.ForeColor = box.FillColor = GPSTraceStyle.Color;
    // Replaces the record's dashed default with a solid pen.
    box.DrawStyle = 0;
    drawWithPen(box, [&](platform::HDC hdc) { platform::Rectangle(hdc, x1, y1, x2, y2); });
    canvas.SetEditPicAutoRedraw(true);
}

void BeginCanvasOverlay() {
    mapPictures().SetEditPicAutoRedraw(false);
    mapPictures().EditPicCls();
}

void DrawFeatureOnCanvas(long layer, long feature) {
    // The target is switched only for the first feature after BeginCanvasOverlay, so further
    // features can join the same overlay without another switch or cache reset.
    if (!drawingOnCanvas) {
        SetDrawingOnCanvasOverlay(true);
        drawingOnCanvas = true;
        // The cached pen and brush were selected into the drawing picture, not the canvas.
        ResetGrphStyleCache();
    }
    DrawFeature(layer, feature);
}

void EndCanvasOverlay(long layer, long feature) {
    // The vertex marks must come before the switch back, or they would land in the drawing picture
    // instead of the overlay.
    DrawFeatureVertices(layer, feature);
    if (drawingOnCanvas) {
        SetDrawingOnCanvasOverlay(false);
        drawingOnCanvas = false;
        // The cached pen and brush now belong to the canvas, so the next drawing has to select its
        // own again.
        ResetGrphStyleCache();
    }
    mapPictures().SetEditPicAutoRedraw(true);
}

} // namespace view
