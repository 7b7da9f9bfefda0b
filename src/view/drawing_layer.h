#pragma once
// The drawing layer through which all vector drawing of the map goes: features, vertex marks, route
// lines, mask layouts and map text. It picks the device context (the map's drawing picture for the
// screen and the printer, the off-screen canvas for an image), creates and selects the pen, brush and
// font, keeps the last pen-and-brush pair in a one-entry cache keyed by style kind, layer and class,
// keeps the last font after it is released for the next text of the same font record, and passes
// every primitive through the oblique 3D transform while that view is on.
#include "platform/gdi/gdi.h"
#include "view/picture.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace view {

// Key of the pen-and-brush pair now selected; Kind 0 = nothing cached. Kinds: 1 class, 2 selected,
// 3 edit, 4 edit swapped, 5 network, 6 class point box, 7 selected point box, 8 edit point box,
// 9 class polygon, 10 selected polygon.
struct GrphStyleKind {
    std::uint8_t Kind = 0;
    std::int32_t Layer = 0;
    std::int32_t Class = 0;
};

// Flags of what the layer has selected or created, in this order.
struct GrphInUseFlags {
    bool Font = false;
    bool PenBrush = false;
    bool Canvas = false;
};

inline platform::HDC GrphCanvasDC = 0;
inline platform::HGDIOBJ GrphCanvasOldBitmap = 0;
inline platform::BITMAP GrphCanvasInfo{};
inline Picture CanvasPicture; // owns the canvas bitmap; Save Image writes it out
inline platform::HPEN GrphPen = 0, GrphOldPen = 0;
inline platform::HBRUSH GrphBrush = 0, GrphOldBrush = 0;
// GrphFont stays alive after ReleaseGrphFont (deselected) until a text of another font record, the
// style cache's reset or ClearDrawingLayer.
inline platform::HFONT GrphFont = 0, GrphOldFont = 0;
inline GrphInUseFlags GrphInUse;
inline GrphStyleKind GrphStyleKey;

// Releases the font, pen and brush, frees the canvas and its picture and forgets the cached style and
// font (start-up state).
void ClearDrawingLayer();

// The drawing device context: DrawPicture's for the screen and the printer, the canvas's otherwise.
platform::HDC GrphDrawTarget();

void SelectGrphFont(const platform::LOGFONTA& font);
void ReleaseGrphFont();
// backgroundMode 1 transparent, 2 opaque; (x, y) is the text's top-left corner, rotated with the
// font's escapement. Colour and mode stay set on the device context.
void GrphTextOut(std::int32_t x, std::int32_t y, std::string_view text, platform::COLORREF colour,
                 int backgroundMode);
platform::SIZE GrphTextExtent(std::string_view text);

void SelectGrphPenBrush(platform::COLORREF penColour, platform::COLORREF brushColour, int penStyle,
                        int penWidth, int fillStyle);
void ReleaseGrphPenBrush();

// The off-screen canvas of an image of width x height, white; a second call frees the first canvas.
void CreateGrphCanvas(std::int32_t width, std::int32_t height);
void FreeGrphCanvas();
// Forgets the cached pen-and-brush key and the kept font (deleted once it is no longer selected).
void ResetGrphStyleCache();

// Style selectors (kinds 1 to 5): nothing is created while the cached key already matches.
void SelectClassStyle(long layer, long classIndex);
void SelectSelectedStyle(long layer);
void SelectEditStyle(long layer);
void SelectEditStyleSwapped(long layer);
void SelectNetworkStyle(long layer);

// Primitives in pixels, with the current pen and brush.
void GrphLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The line through the first count points, as GrphLine of each pair of neighbours draws it (one call
// on the device where that gives the same pixels). With the 3D view on the caller's points are
// transformed in place.
void GrphPolyline(std::vector<platform::POINT>& points, long count);
void GrphRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// A rectangle that follows the 3D view (a four-corner polygon while it is on).
void GrphQuad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Point boxes select kinds 6, 7, 8 and draw a Rectangle; the class and selected boxes use pen width 1.
void GrphClassPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer,
                       long classIndex);
void GrphSelectedPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer);
void GrphEditPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer);
// Polygons of the first count points (kinds 9, 10); with the 3D view on the caller's points are
// transformed in place.
void GrphClassPolygon(std::vector<platform::POINT>& points, long count, long layer, long classIndex);
void GrphSelectedPolygon(std::vector<platform::POINT>& points, long count, long layer);
// The rings of one feature (ring k of counts[k] points, each at least 2, one after another in points)
// filled as one path by the odd-even rule, so a ring inside another is a hole; each ring outlined.
void GrphClassRings(std::vector<platform::POINT>& points, const std::vector<int>& counts, long layer,
                    long classIndex);
void GrphSelectedRings(std::vector<platform::POINT>& points, const std::vector<int>& counts, long layer);

// The oblique transform of two points and of a point array (Rotate3DPoint of each, rounded).
void Rotate3DLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2);
void Rotate3DPointArray(std::vector<platform::POINT>& points);

} // namespace view
