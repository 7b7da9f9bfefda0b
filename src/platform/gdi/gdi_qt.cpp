// GDI stand-in over QImage and QPainter (see gdi.h for the semantics it keeps).
#include "platform/gdi/gdi_qt.h"

#include "platform/text_codec_qt.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace platform {

namespace {

// Emulates GDI drawing calls on top of Qt images. Objects and device contexts are plain integer
// handles looked up in one process-wide set of tables, and a new DC starts with the stock objects
// selected. Create calls add objects, SelectObject moves selection counts between them, and
// DeleteObject refuses whatever is still selected. A shape, text, fill or blit call resolves its
// DC to a QImage, opens a painter with the DC's attributes and draws, while lines of one-pixel
// pens and the DIB and single-pixel calls write pixels directly. A DC without a surface makes
// those calls fail.
enum class Kind { Pen, Brush, Font, Bitmap };

struct GdiObject {
    Kind kind = Kind::Pen;
    bool stock = false;
    // Raised by addDC and SelectObject, lowered by SelectObject and DeleteDC. The two sides must
    // stay balanced: a count left too high makes the object undeletable, one too low lets
    // DeleteObject erase an object a DC still names.
    int selections = 0; // DCs holding it selected
    int style = 0;      // pen style or brush style
    int width = 1;      // pen width
    int hatch = 0;      // brush hatch
    COLORREF colour = 0;
    LOGFONTA font;
    QImage image; // bitmaps
};

enum class DcKind { Screen, Memory, Image };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    // Used by Image DCs alone and not owned: DeleteDC drops the pointer without freeing the image,
    // so the caller's image must outlive the DC.
    QImage* external = nullptr;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int rop = R2_COPYPEN;
    QPoint brushOrigin{0, 0};
    QPoint position{0, 0};
};

// The handle tables of the stand-in (the operating system's, in the original setting).
struct Tables {
    std::map<HGDIOBJ, GdiObject> objects;
    std::map<HDC, DeviceContext> dcs;
    // newHandle increments before returning, so the first handle is 0x101 and 0 stays free to mean
    // "no handle".
    std::int32_t next = 0x100;
    HPEN stockPen = 0;
    HBRUSH stockBrush = 0;
    HFONT stockFont = 0;
    HBITMAP stockBitmap = 0;
    GdiCounters counters;
};

// The tables are built on first use and live until the process ends. Access takes no lock, so
// calls must not run on several threads at once.
Tables& tables() {
    static Tables t;
    return t;
}

// Objects and DCs draw from the same counter, so one number cannot name both an object and a DC.
// The counter moves upward and a deleted handle is not handed out again.
std::int32_t newHandle() {
    return ++tables().next;
}

HGDIOBJ addObject(GdiObject object) {
    HGDIOBJ h = newHandle();
    tables().objects.emplace(h, std::move(object));
    return h;
}

// Stock objects go in through addObject rather than create, which keeps them out of the creation
// counters and avoids a recursion, since create calls this function.
void ensureStockObjects() {
    Tables& t = tables();
    // The pen handle doubles as the "already done" flag, because the four objects are made
    // together.
    if (t.stockPen) return;
    GdiObject pen;
    pen.kind = Kind::Pen;
    pen.stock = true;
    t.stockPen = addObject(pen);
    GdiObject brush;
    brush.kind = Kind::Brush;
    brush.stock = true;
    brush.style = BS_SOLID;
    brush.colour = 0xFFFFFF;
    t.stockBrush = addObject(brush);
    GdiObject font;
    font.kind = Kind::Font;
    font.stock = true;
    t.stockFont = addObject(font);
    GdiObject bitmap;
    bitmap.kind = Kind::Bitmap;
    bitmap.stock = true;
    // A memory DC starts with this 1x1 bitmap, so it has a surface before the caller selects a
    // bitmap, though one of a single pixel.
    bitmap.image = QImage(1, 1, QImage::Format_RGB32);
    bitmap.image.fill(Qt::black);
    t.stockBitmap = addObject(bitmap);
}

// The result points into a std::map, whose nodes do not move on insertion, so it stays valid while
// other objects are added and until this one is erased. An unknown handle, 0 included, gives
// nullptr.
GdiObject* object(HGDIOBJ h) {
    auto& objects = tables().objects;
    auto it = objects.find(h);
    return it == objects.end() ? nullptr : &it->second;
}

DeviceContext* dc(HDC h) {
    auto& dcs = tables().dcs;
    auto it = dcs.find(h);
    return it == dcs.end() ? nullptr : &it->second;
}

// Memory DCs alone get a bitmap; the others carry handle 0 in that slot, which object() does not
// find, so the counting loop passes over it.
HDC addDC(DcKind kind, QImage* external) {
    ensureStockObjects();
    Tables& t = tables();
    DeviceContext d;
    d.kind = kind;
    d.external = external;
    d.pen = t.stockPen;
    d.brush = t.stockBrush;
    d.font = t.stockFont;
    d.bitmap = kind == DcKind::Memory ? t.stockBitmap : 0;
    for (HGDIOBJ h : {d.pen, d.brush, d.font, d.bitmap})
        if (GdiObject* o = object(h)) ++o->selections;
    HDC h = newHandle();
    t.dcs.emplace(h, d);
    return h;
}

// Resolves the image to draw on at each call instead of caching it, so selecting another bitmap
// takes effect at once. Screen DCs, a missing external image and a null image all give nullptr,
// which callers treat as "cannot draw".
QImage* surface(DeviceContext& d) {
    QImage* image = nullptr;
    if (d.kind == DcKind::Image)
        image = d.external;
    else if (d.kind == DcKind::Memory) {
        if (GdiObject* b = object(d.bitmap)) image = &b->image;
    }
    if (!image || image->isNull()) return nullptr;
    return image;
}

// COLORREF keeps red in the lowest byte, while QRgb keeps blue there, so the channels must be
// taken apart. 0x102030 becomes red 0x30, green 0x20, blue 0x10.
QColor toQColor(COLORREF c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
COLORREF fromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Maps a raster operation to Qt's equivalent for the shapes Qt draws; applyRop holds the same
// table for pixels written by hand, so a change to one needs the matching change in the other.
QPainter::CompositionMode compositionFor(int rop) {
    switch (rop) {
    case R2_BLACK:
        return QPainter::CompositionMode_Clear;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    // R2_COPYPEN and R2_WHITE land here. White works as a plain copy because qtPen and qtBrush
    // have already replaced the colour with white.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Runs draw with a painter set up from the DC's attributes; false when the DC has no surface.
// withRop: the pen's raster operation applies (lines, shapes), not for text, blits and FillRect.
template <class F> bool paint(HDC h, bool withRop, F draw) {
    DeviceContext* d = dc(h);
    if (!d) return false;
    QImage* image = surface(*d);
    if (!image) return false;
    // R2_NOP leaves the surface untouched yet counts as success. It must be caught here, since
    // compositionFor has no case for it and would draw the pen's colour.
    if (withRop && d->rop == R2_NOP) return true;
    QPainter p(image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (withRop) p.setCompositionMode(compositionFor(d->rop));
    p.setBackgroundMode(d->bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(toQColor(d->bkColour));
    // Anchors hatch patterns to the DC's brush origin, so neighbouring shapes filled with the same
    // hatch can line up.
    p.setBrushOrigin(d->brushOrigin);
    draw(p, *d, *image);
    return true;
}

// The pen as Qt draws it; widthOut gets the GDI width (at least 1).
QPen qtPen(HPEN h, int rop, int* widthOut = nullptr) {
    // An unknown handle falls back to a solid black pen of width 1; cosmeticPath and cosmeticPen
    // apply the same fallback.
    const GdiObject* o = object(h);
    int style = o ? o->style : PS_SOLID;
    int width = o ? std::max(o->width, 1) : 1;
    if (widthOut) *widthOut = width;
    if (style == PS_NULL) return QPen(Qt::NoPen);
    QColor colour = toQColor(o ? o->colour : 0);
    // These two operations ignore the pen's own colour. The painter is in copy mode for R2_WHITE,
    // so the colour itself has to carry the result.
    if (rop == R2_BLACK) colour = Qt::black;
    if (rop == R2_WHITE) colour = Qt::white;
    QPen pen(colour);
    if (width <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        // GDI leaves out the last pixel of a line.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // Cosmetic pens dash in GDI's pixel patterns; wider pens ignore the dash style.
        switch (style) {
        case PS_DASH:
            pen.setDashPattern({18, 6});
            break;
        case PS_DOT:
            pen.setDashPattern({3, 3});
            break;
        case PS_DASHDOT:
            pen.setDashPattern({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            pen.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
        }
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush qtBrush(HBRUSH h, int rop) {
    const GdiObject* o = object(h);
    // NoBrush makes the later fill draw nothing, so callers need no separate test for a null
    // brush.
    if (!o || o->style == static_cast<int>(BS_NULL)) return QBrush(Qt::NoBrush);
    QColor colour = toQColor(o->colour);
    if (rop == R2_BLACK) colour = Qt::black;
    if (rop == R2_WHITE) colour = Qt::white;
    if (o->style != static_cast<int>(BS_HATCHED)) return QBrush(colour);
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The clamp keeps an out-of-range hatch inside the six-entry table, so -3 uses entry 0 and 9
    // uses entry 5.
    int hatch = std::clamp(o->hatch, 0, 5);
    return QBrush(colour, hatches[hatch]);
}

QFont qtFont(const LOGFONTA& lf, const QPaintDevice* device) {
    QFont font(QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, 32))));
    // A positive height is the cell height (ascent + descent), a negative one the character height.
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    if (height < 0) {
        // The character height maps straight to Qt's pixel size; -12 gives 12 pixels.
        font.setPixelSize(std::max(1, -height));
    } else {
        // Qt has no way to ask for a cell height, so the font is measured at 100 pixels and
        // scaled. If ascent plus descent is 125 there, a height of 20 gives 20 * 100 / 125 = 16
        // pixels. The floor of 1 matters because Qt rejects a pixel size of 0.
        QFont probe(font);
        probe.setPixelSize(100);
        QFontMetricsF m(probe, device);
        double cell = m.ascent() + m.descent();
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(height * 100.0 / (cell > 0 ? cell : 100)))));
    }
    // A weight of 0 means "don't care" and leaves Qt's default; other positive weights are limited
    // to 1..1000, the range Qt 6 accepts.
    if (lf.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Returns a reference into the object table, or to a static default when the font handle is
// unknown, so it must not be kept past the deletion of the font.
const LOGFONTA& logFontOf(const DeviceContext& d) {
    static const LOGFONTA none;
    const GdiObject* o = object(d.font);
    return o ? o->font : none;
}

// Pixel-centred stroke: wide pens are centred on the pixel the coordinate names.
QPolygonF strokePoints(const POINT* points, int count, int width) {
    QPolygonF poly;
    // A pixel n covers n to n+1 in Qt's coordinates, so its centre is at n + 0.5.
    double shift = width > 1 ? 0.5 : 0.0;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x + shift, points[i].y + shift);
    return poly;
}

// The pen's raster operation on one 24-bit pixel (R2_BLACK..R2_WHITE).
QRgb applyRop(int rop, QRgb pen, QRgb dest) {
    // Alpha is stripped first so that the operations work on the colour bits alone.
    const std::uint32_t P = pen & 0xFFFFFF, D = dest & 0xFFFFFF;
    std::uint32_t r = P;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(P | D);
        break;
    case R2_MASKNOTPEN:
        r = ~P & D;
        break;
    case R2_NOTCOPYPEN:
        r = ~P;
        break;
    case R2_MASKPENNOT:
        r = P & ~D;
        break;
    case R2_NOT:
        r = ~D;
        break;
    case R2_XORPEN:
        r = P ^ D;
        break;
    case R2_NOTMASKPEN:
        r = ~(P & D);
        break;
    case R2_MASKPEN:
        r = P & D;
        break;
    case R2_NOTXORPEN:
        r = ~(P ^ D);
        break;
    case R2_NOP:
        r = D;
        break;
    case R2_MERGENOTPEN:
        r = ~P | D;
        break;
    case R2_MERGEPENNOT:
        r = P | ~D;
        break;
    case R2_MERGEPEN:
        r = P | D;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        break;
    }
    // The inverting cases also set the top byte, so it is masked off and replaced by full alpha.
    // For R2_NOT on 0xFF0000, ~D is 0xFF00FFFF, the mask leaves 0x00FFFF, and the pixel stored is
    // 0xFF00FFFF.
    return 0xFF000000u | (r & 0xFFFFFF);
}

// One-pixel pens are drawn here rather than by Qt, pixel for pixel as GDI does: Bresenham steps
// from the first point, the last point of each segment left out (the next segment or a closed
// figure's first segment draws it), the dash pattern running on across the segments, and the raster
// operation applied per pixel. Gaps of a dashed pen take the background colour in opaque mode.
void cosmeticPath(QImage& image, const DeviceContext& d, const POINT* points, int count, bool closed) {
    const GdiObject* o = object(d.pen);
    const int style = o ? o->style : PS_SOLID;
    const QRgb colour = toQColor(o ? o->colour : 0).rgb();
    const QRgb background = toQColor(d.bkColour).rgb();
    static const std::vector<int> patterns[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    // The style value is used directly as the index, so the table must keep the order of the PS_
    // constants: solid, dash, dot, dash-dot, dash-dot-dot. Other styles take the empty pattern and
    // are drawn solid.
    const std::vector<int>& pattern =
        style >= PS_DASH && style <= PS_DASHDOTDOT ? patterns[style] : patterns[0];
    int period = 0;
    for (int n : pattern)
        period += n;
    // Counts the pixels travelled along the whole figure, visible or not. It is not reset between
    // segments, which lets the dashes run on around corners.
    long step = 0;
    auto plot = [&](int x, int y) {
        bool on = true;
        if (period > 0) {
            // Finds which run of the pattern the step falls in; even runs are dashes and odd ones
            // gaps. With {9, 6, 3, 6} the period is 24: step 16 loses 9, then 6, leaving phase 1
            // in run 2, which is a dash.
            int phase = static_cast<int>(step % period), k = 0;
            while (phase >= pattern[static_cast<std::size_t>(k)])
                phase -= pattern[static_cast<std::size_t>(k++)];
            on = k % 2 == 0;
        }
        ++step;
        // The step has already been counted above, so pixels that are off the surface or in a
        // transparent gap still advance the dash pattern.
        if (!image.valid(x, y) || (!on && d.bkMode != OPAQUE)) return;
        QRgb& pixel = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        pixel = applyRop(d.rop, on ? colour : background, pixel);
    };
    // A closed figure has one more segment, from the last point back to the first; the modulo
    // below supplies its end point.
    const int segments = closed ? count : count - 1;
    // Segments reaching far beyond the surface (a zoomed-in map) are stepped only where they can touch
    // it: the part inside the surface grown by a margin, the dash pattern advanced over the rest.
    const double margin = 64;
    const double xMin = -margin, yMin = -margin, xMax = image.width() + margin,
                 yMax = image.height() + margin;
    auto inside = [&](const POINT& p) { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; };
    // The Bresenham loop moves one pixel along the longer axis per step, so the larger of the two
    // distances is exactly the number of pixels it plots. 64-bit arguments keep the difference of
    // two int coordinates from overflowing.
    auto chebyshev = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        return std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    };
    for (int i = 0; i < segments; ++i) {
        const POINT a = points[i], b = points[(i + 1) % count];
        std::int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        const std::int64_t length = chebyshev(x0, y0, x1, y1);
        // Kept so that the step after the segment can be set from its full length, whatever part
        // of it was walked.
        const long firstStep = step;
        if (!inside(a) || !inside(b)) {
            // Liang-Barsky: the parameter range [t0, t1] of the segment inside the grown surface.
            double t0 = 0, t1 = 1;
            // The four p/q pairs stand for the left, right, top and bottom edges. A negative p
            // means the segment enters across that edge and raises t0; a positive one means it
            // leaves and lowers t1.
            const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
            bool visible = true;
            for (int k = 0; k < 4 && visible; ++k) {
                // The segment runs parallel to this edge, so it is either inside it for its whole
                // length or invisible; dividing by p would be a division by zero.
                if (p[k] == 0) {
                    visible = q[k] >= 0;
                } else {
                    const double r = q[k] / p[k];
                    if (p[k] < 0)
                        t0 = std::max(t0, r);
                    else
                        t1 = std::min(t1, r);
                    visible = t0 <= t1;
                }
            }
            if (!visible) {
                // A skipped segment still uses up its share of the dash pattern, so the next
                // visible one starts at the right phase.
                step = firstStep + length;
                continue;
            }
            // From (-1000, 10) to (1000, 10) on a surface 200 wide, the grown area spans -64..264,
            // so t0 is 936/2000 and t1 is 1264/2000. The walk covers x from -64 to 264 and the
            // dash pattern is moved on by 936 steps first.
            const std::int64_t cx0 = x0 + std::llround(t0 * dx), cy0 = y0 + std::llround(t0 * dy);
            if (t1 < 1) x1 = x0 + std::llround(t1 * dx), y1 = y0 + std::llround(t1 * dy);
            step = firstStep + chebyshev(x0, y0, cx0, cy0);
            // The start is replaced last because the lines above still measure from the original
            // start point.
            x0 = cx0, y0 = cy0;
        }
        // dy is held negative so that one error term serves both axes. From (0, 0) to (3, 1), err
        // starts at 2 and the pixels plotted are (0, 0), (1, 0) and (2, 1); the loop stops on
        // reaching (3, 1) without drawing it.
        const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        std::int64_t err = dx + dy, x = x0, y = y0;
        while (x != x1 || y != y1) {
            plot(static_cast<int>(x), static_cast<int>(y));
            const std::int64_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
        }
        // Overrides the count reached by the loop, which falls short when the far end was clipped
        // away.
        step = firstStep + length;
    }
}

// True when the DC's pen is one pixel wide (drawn by cosmeticPath).
bool cosmeticPen(const DeviceContext& d) {
    // A null pen of width 1 also passes this test, so callers have to rule out null pens first.
    const GdiObject* o = object(d.pen);
    return !o || o->width <= 1;
}

bool nullPen(const DeviceContext& d) {
    const GdiObject* o = object(d.pen);
    return o && o->style == PS_NULL;
}

// Coordinates handed to Qt stay within +-kSafe: beyond it Qt's fixed-point rasterizer and int
// rectangle arithmetic overflow. Anything out there lies far off every surface (at most 32767 wide).
constexpr int kSafe = 1 << 20;

// Takes 64 bits so that the value can be compared before it is narrowed to int.
int clampSafe(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -kSafe, kSafe));
}

// Decides between Qt's ordinary drawing and the clipped variants. The coordinates are widened
// first because the absolute value of the smallest int does not fit in an int.
bool farAway(const POINT* points, int count) {
    for (int i = 0; i < count; ++i)
        if (std::abs(static_cast<std::int64_t>(points[i].x)) > kSafe ||
            std::abs(static_cast<std::int64_t>(points[i].y)) > kSafe)
            return true;
    return false;
}

// The polygon clipped to the square +-kSafe (Sutherland-Hodgman). Clipping to a convex window keeps
// the crossing count of every point inside it, so the odd-even fill on the surface is unchanged.
QPolygonF clipPolygon(const POINT* points, int count) {
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    const double limit = kSafe;
    // Edges 0 and 1 bound x from below and above, edges 2 and 3 do the same for y. Each pass works
    // on the output of the one before.
    for (int edge = 0; edge < 4; ++edge) {
        auto value = [edge](const QPointF& p) { return edge < 2 ? p.x() : p.y(); };
        auto keep = [&](const QPointF& p) { return edge % 2 == 0 ? value(p) >= -limit : value(p) <= limit; };
        const double bound = edge % 2 == 0 ? -limit : limit;
        QPolygonF out;
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            if (keep(a)) out << a;
            // Adds the crossing point where a side passes through the bound. The side from (0, 0)
            // to (2097152, 100) meets x = 1048576 at factor 0.5, giving (1048576, 50). The
            // division is sound because the two ends lie on different sides of the bound and so
            // differ in value.
            if (keep(a) != keep(b)) out << a + (b - a) * ((bound - value(a)) / (value(b) - value(a)));
        }
        poly = out;
        // Stops once nothing is left, which means the polygon lies wholly outside the square.
        if (poly.isEmpty()) break;
    }
    return poly;
}

// A wide pen's segments, each clipped to the square +-kSafe (its round caps make the joins).
void strokeFarSegments(QPainter& p, const POINT* points, int count, bool closed) {
    const int segments = closed ? count : count - 1;
    const double limit = kSafe;
    for (int i = 0; i < segments; ++i) {
        QPointF a(points[i].x + 0.5, points[i].y + 0.5),
            b(points[(i + 1) % count].x + 0.5, points[(i + 1) % count].y + 0.5);
        // The same parametric clipping as in cosmeticPath, but without any step counting, since
        // wide pens are drawn without dashes.
        double t0 = 0, t1 = 1;
        const QPointF d = b - a;
        const double pk[4] = {-d.x(), d.x(), -d.y(), d.y()};
        const double qk[4] = {a.x() + limit, limit - a.x(), a.y() + limit, limit - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (pk[k] == 0) {
                visible = qk[k] >= 0;
            } else if (pk[k] < 0) {
                t0 = std::max(t0, qk[k] / pk[k]);
            } else {
                t1 = std::min(t1, qk[k] / pk[k]);
            }
            visible = visible && t0 <= t1;
        }
        if (visible) p.drawLine(a + d * t0, a + d * t1);
    }
}

// Returns a reference so that create can increment the matching counter in place; bitmaps take the
// default branch.
long& countFor(Kind kind) {
    GdiCounters& c = tables().counters;
    switch (kind) {
    case Kind::Pen:
        return c.pensCreated;
    case Kind::Brush:
        return c.brushesCreated;
    case Kind::Font:
        return c.fontsCreated;
    default:
        return c.bitmapsCreated;
    }
}

// The common path of the public Create functions. They validate first and call this last, so a
// refused request does not change the counters.
HGDIOBJ create(GdiObject o) {
    ensureStockObjects();
    ++countFor(o.kind);
    return addObject(std::move(o));
}

// Text in the ANSI code page as the one codec reads file bytes (UTF-8 when valid, else Windows-1252).
QString ansiText(std::string_view text) {
    return displayTextFromFileBytes(std::string(text));
}

constexpr std::int64_t kMaxBitmapBytes = 512LL * 1024 * 1024;

} // namespace

// Window 0 is the one value accepted. The DC it yields has no surface, so it serves for calls such
// as text measuring, while drawing on it fails.
HDC GetDC(std::int32_t window) {
    return window == 0 ? addDC(DcKind::Screen, nullptr) : 0;
}

// Refuses DCs that did not come from GetDC; memory and image DCs must be ended with DeleteDC.
int ReleaseDC(std::int32_t window, HDC hdc) {
    (void)window;
    DeviceContext* d = dc(hdc);
    if (!d || d->kind != DcKind::Screen) return 0;
    return DeleteDC(hdc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC hdc) {
    (void)hdc;
    return addDC(DcKind::Memory, nullptr);
}

HDC CreateDCForImage(QImage* image) {
    if (!image) return 0;
    // The direct pixel writers read each scan line as an array of QRgb, so the surface must be 32
    // bits per pixel. The caller's image is converted in place and has to keep that format while
    // the DC is in use.
    if (!image->isNull() && image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_RGB32);
    return addDC(DcKind::Image, image);
}

bool DeleteDC(HDC hdc) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    // Gives up the DC's hold on its objects before the entry goes. The objects themselves stay in
    // the table, and their creator can then delete them.
    for (HGDIOBJ h : {d->pen, d->brush, d->font, d->bitmap})
        if (GdiObject* o = object(h)) --o->selections;
    tables().dcs.erase(hdc);
    return true;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    GdiObject o;
    o.kind = Kind::Pen;
    // A style outside the known range becomes solid. The width is stored as given; a value below 1
    // is treated as 1 when the pen is used.
    o.style = (style >= PS_SOLID && style <= PS_INSIDEFRAME) ? style : PS_SOLID;
    o.width = width;
    o.colour = colour;
    return create(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& brush) {
    GdiObject o;
    o.kind = Kind::Brush;
    // Styles beyond BS_HATCHED have no counterpart here and are drawn as solid brushes in the
    // given colour.
    o.style = brush.lbStyle <= BS_HATCHED ? static_cast<int>(brush.lbStyle) : static_cast<int>(BS_SOLID);
    o.colour = brush.lbColor;
    o.hatch = brush.lbHatch;
    return create(o);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return CreateBrushIndirect(LOGBRUSH{BS_SOLID, colour, 0});
}

HFONT CreateFontIndirectA(const LOGFONTA& font) {
    GdiObject o;
    o.kind = Kind::Font;
    o.font = font;
    // Forces a terminator into the copy, whatever the caller left in the 32-byte name.
    o.font.lfFaceName[31] = '\0';
    return create(o);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    (void)hdc;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    // The product is formed in 64 bits because 32767 * 32767 * 4 exceeds an int. A bitmap of
    // exactly the limit, such as 16384 x 8192 at 4 bytes a pixel, is still accepted.
    if (static_cast<std::int64_t>(width) * height * 4 > kMaxBitmapBytes) return 0;
    GdiObject o;
    o.kind = Kind::Bitmap;
    o.image = QImage(width, height, QImage::Format_RGB32);
    if (o.image.isNull()) return 0;
    // QImage leaves its pixels uninitialised on construction, so they are set before anyone can
    // read them.
    o.image.fill(Qt::black);
    return create(std::move(o));
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull()) return 0;
    GdiObject o;
    o.kind = Kind::Bitmap;
    o.image = image.convertToFormat(QImage::Format_RGB32);
    return create(std::move(o));
}

// Hands out the bitmap's own image, not a copy: writes through it change the bitmap, and the
// pointer dies when the bitmap is deleted.
QImage* imageOfBitmap(HBITMAP bitmap) {
    GdiObject* o = object(bitmap);
    return o && o->kind == Kind::Bitmap ? &o->image : nullptr;
}

QImage* imageOfDC(HDC hdc) {
    DeviceContext* d = dc(hdc);
    return d ? surface(*d) : nullptr;
}

// The kind of the object picks the slot, and the handle it displaces is returned so that the
// caller can put it back. A 0 result means the DC or object is unknown or the bitmap was refused,
// with nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* d = dc(hdc);
    GdiObject* o = object(h);
    if (!d || !o) return 0;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        slot = &d->pen;
        break;
    case Kind::Brush:
        slot = &d->brush;
        break;
    case Kind::Font:
        slot = &d->font;
        break;
    case Kind::Bitmap:
        if (d->kind != DcKind::Memory) return 0;
        // A bitmap may be selected into one DC at a time. The stock bitmap is exempt, since every
        // memory DC starts with it, and reselecting a bitmap into the DC that already holds it is
        // allowed.
        if (!o->stock && o->selections > 0 && d->bitmap != h) return 0;
        slot = &d->bitmap;
        break;
    }
    HGDIOBJ previous = *slot;
    // Selecting the same object again leaves its count alone.
    if (previous == h) return previous;
    if (GdiObject* old = object(previous)) --old->selections;
    ++o->selections;
    *slot = h;
    return previous;
}

// The object must first be displaced from every DC that holds it, either by selecting something
// else or by deleting the DC; until then this returns false and the object stays alive.
bool DeleteObject(HGDIOBJ h) {
    GdiObject* o = object(h);
    if (!o || o->stock || o->selections > 0) return false;
    tables().objects.erase(h);
    ++tables().counters.objectsDeleted;
    return true;
}

int GetObjectA(HGDIOBJ h, BITMAP& out) {
    GdiObject* o = object(h);
    if (!o || o->kind != Kind::Bitmap) return 0;
    out = BITMAP{};
    out.bmWidth = o->image.width();
    out.bmHeight = o->image.height();
    // Four bytes per pixel, matching the 32-bit format in which bitmaps are stored, so no row
    // padding arises.
    out.bmWidthBytes = o->image.width() * 4;
    out.bmPlanes = 1;
    out.bmBitsPixel = 32;
    return static_cast<int>(sizeof(BITMAP));
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    if (!d) return CLR_INVALID;
    // Stores the new value and returns the old one in one step, letting the caller restore it
    // later. The setters below work alike.
    return std::exchange(d->textColour, colour);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    if (!d) return CLR_INVALID;
    return std::exchange(d->bkColour, colour);
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    // A rejected mode leaves the current one in place; the 0 returned is not a valid mode, so it
    // cannot be mistaken for a previous value.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bkMode, mode);
}

int SetStretchBltMode(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    // StretchBlt smooths for HALFTONE alone; the other modes are stored but scale without
    // smoothing there.
    return std::exchange(d->stretchMode, mode);
}

int SetROP2(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(d->rop, mode);
}

bool SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    // The old origin has to be copied out before the next line overwrites it.
    if (previous) *previous = POINT{d->brushOrigin.x(), d->brushOrigin.y()};
    d->brushOrigin = QPoint(x, y);
    return true;
}

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    if (previous) *previous = POINT{d->position.x(), d->position.y()};
    // Sets the start point for LineTo; no other drawing call here reads or moves it.
    d->position = QPoint(x, y);
    return true;
}

bool Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return false;
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        // Tested before cosmeticPen, which would also accept a null pen and have it drawn. Drawing
        // nothing still counts as success.
        if (nullPen(d)) return;
        if (cosmeticPen(d)) {
            p.end(); // the pixels are written directly
            cosmeticPath(image, d, points, count, false);
            return;
        }
        int width = 1;
        p.setPen(qtPen(d.pen, d.rop, &width));
        p.setBrush(Qt::NoBrush);
        if (farAway(points, count))
            strokeFarSegments(p, points, count, false);
        else
            p.drawPolyline(strokePoints(points, count, width));
    });
}

bool LineTo(HDC hdc, int x, int y) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    POINT line[2] = {{d->position.x(), d->position.y()}, {x, y}};
    // The position moves to the end point even if nothing can be drawn. With a one-pixel pen the
    // end pixel is left out, so in a chain of LineTo calls the next line draws it once, which
    // matters for operations such as XOR.
    d->position = QPoint(x, y);
    Polyline(hdc, line, 2);
    return true;
}

bool Polygon(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return false;
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        // Interior first (odd-even rule, ALTERNATE), then the outline over it, as GDI does.
        const bool far = farAway(points, count);
        // Without this the fill would also stroke an outline with the painter's default pen.
        p.setPen(Qt::NoPen);
        p.setBrush(qtBrush(d.brush, d.rop));
        if (far) {
            p.drawPolygon(clipPolygon(points, count), Qt::OddEvenFill);
        } else {
            // Integer points without the half-pixel shift: the fill follows the pixel corners,
            // while the wide outline below is centred on pixels.
            QPolygon fill;
            for (int i = 0; i < count; ++i)
                fill << QPoint(points[i].x, points[i].y);
            p.drawPolygon(fill, Qt::OddEvenFill);
        }
        if (nullPen(d)) return;
        if (cosmeticPen(d)) {
            p.end(); // the pixels are written directly
            cosmeticPath(image, d, points, count, true);
            return;
        }
        int width = 1;
        p.setPen(qtPen(d.pen, d.rop, &width));
        p.setBrush(Qt::NoBrush);
        if (far)
            strokeFarSegments(p, points, count, true);
        else
            p.drawPolygon(strokePoints(points, count, width), Qt::OddEvenFill);
    });
}

bool Rectangle(HDC hdc, int leftIn, int topIn, int rightIn, int bottomIn) {
    // Clamping moves only edges that lie far off the surface.
    int left = clampSafe(leftIn), top = clampSafe(topIn), right = clampSafe(rightIn),
        bottom = clampSafe(bottomIn);
    // Swapped corners are accepted and put in order, so the code below can rely on left <= right
    // and top <= bottom.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        const GdiObject* po = object(d.pen);
        int style = po ? po->style : PS_SOLID;
        int width = 1;
        // Also fetches the effective width, which selects among the outline variants further down.
        QPen pen = qtPen(d.pen, d.rop, &width);
        QBrush brush = qtBrush(d.brush, d.rop);
        if (pen.style() == Qt::NoPen) {
            // Without a pen the filled area is one pixel smaller each way.
            if (right - left > 1 && bottom - top > 1)
                p.fillRect(QRect(left, top, right - left - 1, bottom - top - 1), brush);
            return;
        }
        if (right - left < 1 || bottom - top < 1) return;
        // The right and bottom edges are exclusive: (10, 10, 20, 15) covers columns 10 to 19 and
        // rows 10 to 14, and the outline then overwrites the border pixels.
        p.fillRect(QRect(left, top, right - left, bottom - top), brush);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        if (width <= 1) {
            // The corners name the last pixels inside the rectangle, hence the -1. As a closed
            // figure each side omits its final pixel and the next one draws it, so no corner is
            // hit twice.
            const POINT frame[] = {
                {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
            p.end(); // the pixels are written directly
            cosmeticPath(image, d, frame, 4, true);
        } else if (style == PS_INSIDEFRAME) {
            // The frame lies wholly inside left..right-1, top..bottom-1, its corners square.
            double half = width / 2.0;
            // The path is inset by half the pen so the stroke ends on the rectangle's edge. For
            // left 10, right 30 and width 4 it runs from 12 to 28, and the stroke covers 10 to 30.
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawRect(QRectF(left + half, top + half, right - left - width, bottom - top - width));
        } else {
            // The path passes through the centres of the border pixels, from left + 0.5 to right -
            // 0.5, so a wide pen spills outside the rectangle by about half its width.
            p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        }
    });
}

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    // An unknown brush handle fails before anything is painted.
    if (!object(brush)) return 0;
    bool ok = paint(hdc, false, [&](QPainter& p, DeviceContext&, QImage&) {
        // A QRect built from two points includes its second corner, whereas RECT excludes right
        // and bottom, hence the -1. An empty or reversed rectangle becomes invalid, paints nothing
        // and still reports success.
        QRect r(QPoint(clampSafe(rect.left), clampSafe(rect.top)),
                QPoint(clampSafe(rect.right) - 1, clampSafe(rect.bottom) - 1));
        if (r.isValid()) p.fillRect(r, qtBrush(brush, R2_COPYPEN));
    });
    return ok ? 1 : 0;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    QImage* image = d ? surface(*d) : nullptr;
    if (!image || !image->valid(x, y)) return CLR_INVALID;
    // Writes the colour as it is; the DC's raster operation plays no part here.
    image->setPixel(x, y, toQColor(colour).rgb());
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* d = dc(hdc);
    QImage* image = d ? surface(*d) : nullptr;
    if (!image || !image->valid(x, y)) return CLR_INVALID;
    return fromQRgb(image->pixel(x, y));
}

// Text is placed with its cell's top-left corner at (x, y), and the current position is neither
// read nor moved.
bool TextOutA(HDC hdc, int x, int y, std::string_view text) {
    return paint(hdc, false, [&](QPainter& p, DeviceContext& d, QImage& image) {
        const LOGFONTA& lf = logFontOf(d);
        QFont font = qtFont(lf, &image);
        QFontMetrics m(font, &image);
        QString s = ansiText(text);
        p.setFont(font);
        // Moving the origin first makes the rotation turn about (x, y). Escapement is in tenths of
        // a degree and Qt's positive angles turn clockwise, so 900 becomes rotate(-90) and the
        // text runs upwards.
        p.translate(x, y);
        // Escapement turns the baseline counter-clockwise about the top-left reference point.
        p.rotate(-lf.lfEscapement / 10.0);
        if (d.bkMode == OPAQUE)
            p.fillRect(QRect(0, 0, m.horizontalAdvance(s), m.ascent() + m.descent()), toQColor(d.bkColour));
        // The background box has just been filled by hand over the full cell, so Qt must not paint
        // its own behind the glyphs.
        p.setBackgroundMode(Qt::TransparentMode);
        p.setPen(toQColor(d.textColour));
        // Qt positions text by its baseline, so the ascent is added to bring the top of the cell
        // to the origin.
        p.drawText(QPoint(0, m.ascent()), s);
    });
}

// Builds the font and metrics the way TextOutA does, so the size matches the background box drawn
// there. It also works for a DC without a surface, using the default metrics.
bool GetTextExtentPoint32A(HDC hdc, std::string_view text, SIZE& size) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    QImage* image = surface(*d);
    QFont font = qtFont(logFontOf(*d), image);
    QFontMetrics m = image ? QFontMetrics(font, image) : QFontMetrics(font);
    size.cx = m.horizontalAdvance(ansiText(text));
    size.cy = m.ascent() + m.descent();
    return true;
}

bool StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                int wSource, int hSource, std::uint32_t rop) {
    DeviceContext* s = dc(source);
    QImage* from = s ? surface(*s) : nullptr;
    if (!from || wDest == 0 || hDest == 0 || wSource == 0 || hSource == 0) return false;
    QPainter::CompositionMode mode;
    // Four raster codes are supported; any other fails before the destination is touched.
    switch (rop) {
    case SRCCOPY:
        mode = QPainter::CompositionMode_Source;
        break;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    default:
        return false;
    }
    // A negative extent runs from x + w to x; opposite signs mirror the image.
    auto span = [](std::int64_t x, std::int64_t w) { return w > 0 ? std::pair{x, w} : std::pair{x + w, -w}; };
    // After this each extent is positive and its start is the smaller edge: x = 100 with width -40
    // becomes start 60 and width 40. The direction is recovered from the signs in mirrorX and
    // mirrorY.
    const auto [sx, sw] = span(xSource, wSource);
    const auto [sy, sh] = span(ySource, hSource);
    const auto [dx, dw] = span(xDest, wDest);
    const auto [dy, dh] = span(yDest, hDest);
    // Out-of-range rectangles are refused rather than clamped, since moving an edge would change
    // the scale.
    for (std::int64_t v : {sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh})
        if (std::abs(v) > kSafe) return false;
    const bool mirrorX = (wSource < 0) != (wDest < 0), mirrorY = (hSource < 0) != (hDest < 0);
    // Only the part of the source rectangle that lies on the source surface is transferred, to the
    // matching part of the destination.
    const QRectF whole(sx, sy, sw, sh);
    const QRectF part = whole & QRectF(from->rect());
    // A source rectangle wholly off the surface transfers nothing and is reported as success.
    if (part.isEmpty()) return true;
    // Source 50..150 on a surface 100 wide, stretched to 0..200, gives a factor of 2 and the part
    // 50..100. It lands on 0..100, or, when mirrored, on 100..200, because the missing right half
    // then falls on the left.
    const double fx = static_cast<double>(dw) / sw, fy = static_cast<double>(dh) / sh;
    const double left = mirrorX ? dx + (whole.right() - part.right()) * fx : dx + (part.left() - sx) * fx;
    const double top = mirrorY ? dy + (whole.bottom() - part.bottom()) * fy : dy + (part.top() - sy) * fy;
    const QRectF target(left, top, part.width() * fx, part.height() * fy);
    // Drawing a surface onto itself goes through a copy of the part.
    DeviceContext* destDC = dc(dest);
    // Compares the resolved images, not the handles, so two DCs that share one image are
    // recognised too.
    const bool same = destDC && surface(*destDC) == from;
    const QImage copy = same ? from->copy(part.toAlignedRect()) : QImage();
    const QImage& image = same ? copy : *from;
    // The copy starts at the whole-pixel corner of the part, so the source rectangle is shifted by
    // that corner to address the same pixels.
    const QRectF sourceRect =
        same ? QRectF(part.topLeft() - QPointF(part.toAlignedRect().topLeft()), part.size()) : part;
    return paint(dest, false, [&](QPainter& p, DeviceContext& d, QImage&) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, d.stretchMode == HALFTONE);
        p.setCompositionMode(mode);
        // Flips about the centre of the target, so the rectangle keeps its place and its content
        // alone is reversed.
        if (mirrorX || mirrorY) {
            p.translate(target.center());
            p.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
            p.translate(-target.center());
        }
        p.drawImage(target, image, sourceRect);
    });
}

namespace {
// Rows of 24-bit pixels are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16,
// width 4 needs 12 and takes 12.
int dibStride(int width) {
    return (width * 3 + 3) & ~3;
}
// Admits uncompressed 24-bit DIBs alone, which lets both DIB functions assume 3 bytes a pixel.
// Height may be negative, meaning rows stored from the top down, but not 0.
bool dibUsable(const BITMAPINFO& info) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    return h.biBitCount == 24 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight != 0 &&
           h.biWidth <= 32767 && std::abs(h.biHeight) <= 32767;
}
} // namespace

int GetDIBits(HDC hdc, HBITMAP bitmap, unsigned start, unsigned lines, std::vector<std::uint8_t>& bits,
              BITMAPINFO& info, unsigned usage) {
    (void)hdc, (void)usage;
    QImage* image = imageOfBitmap(bitmap);
    if (!image || !dibUsable(info)) return 0;
    const int width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
    const bool bottomUp = info.bmiHeader.biHeight > 0;
    const std::size_t stride = static_cast<std::size_t>(dibStride(width));
    if (start >= static_cast<unsigned>(height)) return 0;
    // Trims the request to the rows that exist from start on; start is already known to be below
    // the height, so the subtraction cannot wrap.
    lines = std::min<unsigned>(lines, static_cast<unsigned>(height) - start);
    // The buffer is not resized here: the caller must provide at least stride times the trimmed
    // line count.
    if (bits.size() < stride * lines) return 0;
    for (unsigned i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        // Scan 0 of a bottom-up DIB is its lowest row: with height 10, scan 0 reads row 9 and scan
        // 9 reads row 0.
        int row = bottomUp ? height - 1 - scan : scan;
        std::uint8_t* out = bits.data() + stride * i;
        // Clears the padding as well as the pixels the bitmap does not cover, so a DIB larger than
        // the bitmap gets black there.
        std::memset(out, 0, stride);
        if (row < 0 || row >= image->height()) continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(image->constScanLine(row));
        for (int x = 0; x < width && x < image->width(); ++x) {
            // DIB pixels are stored in the order blue, green, red.
            out[x * 3] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[x * 3 + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    return static_cast<int>(lines);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, unsigned width, unsigned height, int xSource,
                      int ySource, unsigned startScan, unsigned lines, const std::vector<std::uint8_t>& bits,
                      const BITMAPINFO& info, unsigned usage) {
    (void)usage;
    QImage* image = imageOfDC(hdc);
    if (!image || !dibUsable(info)) return 0;
    const int dibWidth = info.bmiHeader.biWidth, dibHeight = std::abs(info.bmiHeader.biHeight);
    const bool bottomUp = info.bmiHeader.biHeight > 0;
    const std::size_t stride = static_cast<std::size_t>(dibStride(dibWidth));
    // The buffer holds the given band of scans, not necessarily the whole DIB, so the size is
    // checked against lines.
    if (bits.size() < stride * lines) return 0;
    // Only the rows and columns that land on the surface are visited (64-bit: no wrap-around).
    using I64 = std::int64_t;
    // With yDest = -5 the first five rows fall above the surface, so j starts at 5; columns are
    // limited the same way.
    const I64 firstRow = std::max<I64>(0, -I64{yDest}),
              endRow = std::min<I64>(height, I64{image->height()} - yDest);
    const I64 firstColumn = std::max<I64>(0, -I64{xDest}),
              endColumn = std::min<I64>(width, I64{image->width()} - xDest);
    for (I64 j = firstRow; j < endRow; ++j) {
        const I64 y = yDest + j;
        // Source row counted from the top of the DIB; a bottom-up DIB's source origin is its lower left.
        const I64 row = bottomUp ? I64{dibHeight} - ySource - I64{height} + j : I64{ySource} + j;
        // For a bottom-up DIB of height 10 with ySource 2 and height 4, j = 0 gives row 4 and j =
        // 3 gives row 7, which are scans 5 and 2. Rows outside the DIB leave the destination as it
        // was.
        if (row < 0 || row >= dibHeight) continue;
        const I64 scan = bottomUp ? dibHeight - 1 - row : row;
        // The buffer starts at startScan, so rows outside the band are skipped and the index below
        // is taken relative to it. This lets a caller send one image in several bands with the
        // same destination.
        if (scan < I64{startScan} || scan >= I64{startScan} + I64{lines}) continue;
        const std::uint8_t* in = bits.data() + stride * static_cast<std::size_t>(scan - I64{startScan});
        QRgb* out = reinterpret_cast<QRgb*>(image->scanLine(static_cast<int>(y)));
        for (I64 i = firstColumn; i < endColumn; ++i) {
            const I64 x = xDest + i, sx = xSource + i;
            if (sx < 0 || sx >= dibWidth) continue;
            out[x] = qRgb(in[sx * 3 + 2], in[sx * 3 + 1], in[sx * 3]);
        }
    }
    // Reports the scans supplied, not the number of rows that reached the surface.
    return static_cast<int>(lines);
}

GdiCounters gdiCounters() {
    return tables().counters;
}
// Clears the counts alone; objects and DCs stay as they are, so gdiObjectsAlive is unaffected.
void resetGdiCounters() {
    tables().counters = GdiCounters{};
}
// Counts table entries rather than subtracting counters, so it stays right across a reset. Stock
// objects are left out, and DCs are not included.
long gdiObjectsAlive() {
    long n = 0;
    for (const auto& [h, o] : tables().objects)
        if (!o.stock) ++n;
    return n;
}

} // namespace platform
