#include "view/drawing_layer.h"

#include "view/draw_picture_dc.h"
#include "view/gdi_wrappers.h"
#include "view/map_view_state.h"
#include "view/view3d.h"

namespace view {

using namespace platform;

void ClearDrawingLayer() {
    ReleaseGrphFont();
    ReleaseGrphPenBrush();
    FreeGrphCanvas();
    CanvasPicture = Picture();
    GrphCanvasInfo = BITMAP{};
    GrphStyleKey = GrphStyleKind{};
}

HDC GrphDrawTarget() {
    const int target = MapViewState.DrawTarget;
    if (target == OutputScreen || target == OutputPrinter) return DrawPictureHdc ? DrawPictureHdc() : 0;
    return GrphCanvasDC;
}

void SelectGrphFont(const LOGFONTA& font) {
    GdiSelectFont(GrphDrawTarget(), GrphFont, GrphOldFont, font);
    GrphInUse.Font = true;
}

void ReleaseGrphFont() {
    if (!GrphInUse.Font) return;
    GdiRestoreObject(GrphDrawTarget(), GrphFont, GrphOldFont);
    GrphInUse.Font = false;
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
