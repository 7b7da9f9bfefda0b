#include "view/drawing_layer.h"

#include "view/draw_picture_dc.h"
#include "view/gdi_wrappers.h"
#include "view/map_view_state.h"
#include "view/view3d.h"

#include <algorithm>
#include <cstring>

namespace view {

using namespace platform;

namespace {

// The record GrphFont was made from, while the font is kept for the next text.
LOGFONTA keptFontRecord;
bool fontKept = false;
// Style and width of the pen SelectGrphPenBrush made.
int grphPenStyle = PS_SOLID, grphPenWidth = 1;

bool sameFontRecord(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

// Stops keeping GrphFont; a font still selected is deleted at its release instead.
void dropKeptFont() {
    fontKept = false;
    if (GrphInUse.Font) return;
    if (GrphFont) DeleteObject(GrphFont);
    GrphFont = 0;
}

// True where drawing a line as one call would not give the pixels of its segments drawn one by one:
// a dashed one-pixel pen starts its pattern afresh at every segment drawn on its own, and a wide pen
// caps every segment, caps that overlap where a raster operation such as XOR shows it. Unknown pens
// (none selected by the drawing layer) keep the segments too.
bool linesPerSegment() {
    if (!GrphInUse.PenBrush) return true;
    if (grphPenWidth > 1) return true;
    return grphPenStyle >= PS_DASH && grphPenStyle <= PS_DASHDOTDOT;
}

} // namespace

void ClearDrawingLayer() {
    ReleaseGrphFont();
    dropKeptFont();
    ReleaseGrphPenBrush();
    FreeGrphCanvas();
    CanvasPicture = Picture();
    GrphCanvasInfo = BITMAP{};
    GrphStyleKey = GrphStyleKind{};
}

HDC GrphDrawTarget() {
    const int target = MapViewState.DrawTarget;
    if (target == OutputScreen || target == OutputPrinter) return DrawPictureHdc();
    return GrphCanvasDC;
}

void SelectGrphFont(const LOGFONTA& font) {
    ReleaseGrphFont();
    const HDC hdc = GrphDrawTarget();
    if (fontKept && GrphFont && sameFontRecord(font, keptFontRecord)) {
        // Labels of one layer at one scale share a font record: the kept font serves them all.
        GrphOldFont = SelectObject(hdc, GrphFont);
    } else {
        dropKeptFont();
        GdiSelectFont(hdc, GrphFont, GrphOldFont, font);
        keptFontRecord = font;
        fontKept = true;
    }
    GrphInUse.Font = true;
}

void ReleaseGrphFont() {
    if (!GrphInUse.Font) return;
    // Deselected, so no font stays selected after a text; kept for the next one unless dropped.
    SelectObject(GrphDrawTarget(), GrphOldFont);
    GrphInUse.Font = false;
    if (!fontKept) {
        DeleteObject(GrphFont);
        GrphFont = 0;
    }
}

void GrphTextOut(std::int32_t x, std::int32_t y, std::string_view text, COLORREF colour, int backgroundMode) {
    HDC hdc = GrphDrawTarget();
    SetTextColor(hdc, colour);
    SetBkMode(hdc, backgroundMode);
    TextOutA(hdc, x, y, text);
}

SIZE GrphTextExtent(std::string_view text) {
    SIZE size;
    GetTextExtentPoint32A(GrphDrawTarget(), text, size);
    return size;
}

void SelectGrphPenBrush(COLORREF penColour, COLORREF brushColour, int penStyle, int penWidth, int fillStyle) {
    HDC hdc = GrphDrawTarget();
    GdiSelectPen(hdc, GrphPen, GrphOldPen, penStyle, penWidth, penColour);
    grphPenStyle = penStyle;
    grphPenWidth = penWidth;
    GdiSelectBrush(hdc, GrphBrush, GrphOldBrush, fillStyle, brushColour);
    GrphInUse.PenBrush = true;
}

void ReleaseGrphPenBrush() {
    if (!GrphInUse.PenBrush) return;
    HDC hdc = GrphDrawTarget();
    GdiRestoreObject(hdc, GrphBrush, GrphOldBrush);
    GdiRestoreObject(hdc, GrphPen, GrphOldPen);
    GrphInUse.PenBrush = false;
}

void CreateGrphCanvas(std::int32_t width, std::int32_t height) {
    // A canvas left from an earlier image is freed first, so its memory context is not lost.
    FreeGrphCanvas();
    GdiNewPicture(CanvasPicture, width, height);
    if (CanvasPicture.Handle() == 0) return;
    GdiSelectIntoMemDC(CanvasPicture.Handle(), GrphCanvasDC, GrphCanvasOldBitmap, GrphCanvasInfo);
    GdiClearRect(GrphCanvasDC, 0, 0, GrphCanvasInfo.bmWidth, GrphCanvasInfo.bmHeight, 0xFFFFFF);
    GrphInUse.Canvas = true;
}

void FreeGrphCanvas() {
    if (!GrphInUse.Canvas) return;
    // A pen and brush selected into the canvas go back before the context is deleted.
    if (GrphDrawTarget() == GrphCanvasDC) ReleaseGrphPenBrush();
    GdiReleaseMemDC(GrphCanvasDC, GrphCanvasOldBitmap);
    GrphCanvasDC = 0;
    GrphCanvasOldBitmap = 0;
    GrphInUse.Canvas = false;
}

void ResetGrphStyleCache() {
    GrphStyleKey = GrphStyleKind{};
    dropKeptFont();
}

void Rotate3DLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) {
    Rotate3DPoint(x1, y1);
    Rotate3DPoint(x2, y2);
}

void Rotate3DPointArray(std::vector<POINT>& points) {
    for (POINT& p : points)
        Rotate3DPoint(p.x, p.y);
}

void GrphLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
    GdiLine(GrphDrawTarget(), x1, y1, x2, y2);
}

void GrphPolyline(std::vector<POINT>& points, long count) {
    const long n = std::min<long>(count, static_cast<long>(points.size()));
    if (n < 2) return;
    if (View3DState.View3DOn) Rotate3DPointArray(points);
    const HDC hdc = GrphDrawTarget();
    if (linesPerSegment()) {
        for (long j = 1; j < n; ++j)
            GdiLine(hdc, points[j - 1].x, points[j - 1].y, points[j].x, points[j].y);
        return;
    }
    // One call: each pixel of the line is written once, its last point left out as by the segments.
    Polyline(hdc, points.data(), static_cast<int>(n));
}

void GrphRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // Only the two corners move: the rectangle stays axis-parallel in the 3D view.
    if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
    Rectangle(GrphDrawTarget(), x1, y1, x2, y2);
}

void GrphQuad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (!View3DState.View3DOn) {
        Rectangle(GrphDrawTarget(), x1, y1, x2, y2);
        return;
    }
    std::vector<POINT> corners{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    Rotate3DPointArray(corners);
    Polygon(GrphDrawTarget(), corners.data(), 4);
}

} // namespace view
