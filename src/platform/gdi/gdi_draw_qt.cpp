// Lines, outlines, fills and text of the GDI stand-in (see gdi.h for the semantics it keeps).
#include "platform/gdi/gdi_device_qt.h"
#include "platform/text_codec_qt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

using namespace gdi_detail;

namespace {

// The pen as Qt draws it; widthOut gets the GDI width (at least 1).
QPen qtPen(HPEN h, int rop, int* widthOut = nullptr) {
    const GdiObject* o = object(h);
    int style = o ? o->style : PS_SOLID;
    int width = o ? std::max(o->width, 1) : 1;
    if (widthOut) *widthOut = width;
    if (style == PS_NULL) return QPen(Qt::NoPen);
    QColor colour = toQColor(o ? o->colour : 0);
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
    if (!o || o->style == static_cast<int>(BS_NULL)) return QBrush(Qt::NoBrush);
    QColor colour = toQColor(o->colour);
    if (rop == R2_BLACK) colour = Qt::black;
    if (rop == R2_WHITE) colour = Qt::white;
    if (o->style != static_cast<int>(BS_HATCHED)) return QBrush(colour);
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    int hatch = std::clamp(o->hatch, 0, 5);
    return QBrush(colour, hatches[hatch]);
}

QFont qtFont(const LOGFONTA& lf, const QPaintDevice* device) {
    QFont font(QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, 32))));
    // A positive height is the cell height (ascent + descent), a negative one the character height.
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    if (height < 0) {
        font.setPixelSize(std::max(1, -height));
    } else {
        QFont probe(font);
        probe.setPixelSize(100);
        QFontMetricsF m(probe, device);
        double cell = m.ascent() + m.descent();
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(height * 100.0 / (cell > 0 ? cell : 100)))));
    }
    if (lf.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

const LOGFONTA& logFontOf(const DeviceContext& d) {
    static const LOGFONTA none;
    const GdiObject* o = object(d.font);
    return o ? o->font : none;
}

// Pixel-centred stroke: wide pens are centred on the pixel the coordinate names.
QPolygonF strokePoints(const POINT* points, int count, int width) {
    QPolygonF poly;
    double shift = width > 1 ? 0.5 : 0.0;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x + shift, points[i].y + shift);
    return poly;
}

// The pen's raster operation on one 24-bit pixel (R2_BLACK..R2_WHITE).
QRgb applyRop(int rop, QRgb pen, QRgb dest) {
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
    const std::vector<int>& pattern =
        style >= PS_DASH && style <= PS_DASHDOTDOT ? patterns[style] : patterns[0];
    int period = 0;
    for (int n : pattern)
        period += n;
    long step = 0;
    // Pixels are written straight into the surface, which is detached once for the whole path.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width(), height = image.height();
    auto plot = [&](int x, int y) {
        bool on = true;
        if (period > 0) {
            int phase = static_cast<int>(step % period), k = 0;
            while (phase >= pattern[static_cast<std::size_t>(k)])
                phase -= pattern[static_cast<std::size_t>(k++)];
            on = k % 2 == 0;
        }
        ++step;
        if (x < 0 || y < 0 || x >= width || y >= height || (!on && d.bkMode != OPAQUE)) return;
        QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * stride)[x];
        pixel = applyRop(d.rop, on ? colour : background, pixel);
    };
    const int segments = closed ? count : count - 1;
    // Segments reaching far beyond the surface (a zoomed-in map) are stepped only where they can touch
    // it: the part inside the surface grown by a margin, the dash pattern advanced over the rest.
    const double margin = 64;
    const double xMin = -margin, yMin = -margin, xMax = image.width() + margin,
                 yMax = image.height() + margin;
    auto inside = [&](const POINT& p) { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; };
    auto chebyshev = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        return std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    };
    for (int i = 0; i < segments; ++i) {
        const POINT a = points[i], b = points[(i + 1) % count];
        std::int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        const std::int64_t length = chebyshev(x0, y0, x1, y1);
        const long firstStep = step;
        if (!inside(a) || !inside(b)) {
            // Liang-Barsky: the parameter range [t0, t1] of the segment inside the grown surface.
            double t0 = 0, t1 = 1;
            const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
            bool visible = true;
            for (int k = 0; k < 4 && visible; ++k) {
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
                step = firstStep + length;
                continue;
            }
            const std::int64_t cx0 = x0 + std::llround(t0 * dx), cy0 = y0 + std::llround(t0 * dy);
            if (t1 < 1) x1 = x0 + std::llround(t1 * dx), y1 = y0 + std::llround(t1 * dy);
            step = firstStep + chebyshev(x0, y0, cx0, cy0);
            x0 = cx0, y0 = cy0;
        }
        const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        std::int64_t err = dx + dy, x = x0, y = y0;
        while (x != x1 || y != y1) {
            plot(static_cast<int>(x), static_cast<int>(y));
            const std::int64_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
        }
        step = firstStep + length;
    }
}

// True when the DC's pen is one pixel wide (drawn by cosmeticPath).
bool cosmeticPen(const DeviceContext& d) {
    const GdiObject* o = object(d.pen);
    return !o || o->width <= 1;
}

bool nullPen(const DeviceContext& d) {
    const GdiObject* o = object(d.pen);
    return o && o->style == PS_NULL;
}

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
    for (int edge = 0; edge < 4; ++edge) {
        auto value = [edge](const QPointF& p) { return edge < 2 ? p.x() : p.y(); };
        auto keep = [&](const QPointF& p) { return edge % 2 == 0 ? value(p) >= -limit : value(p) <= limit; };
        const double bound = edge % 2 == 0 ? -limit : limit;
        QPolygonF out;
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            if (keep(a)) out << a;
            if (keep(a) != keep(b)) out << a + (b - a) * ((bound - value(a)) / (value(b) - value(a)));
        }
        poly = out;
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

// Text in the ANSI code page as the one codec reads file bytes (UTF-8 when valid, else Windows-1252).
QString ansiText(std::string_view text) {
    return displayTextFromFileBytes(std::string(text));
}

} // namespace

bool Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return false;
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    if (nullPen(*d) || cosmeticPen(*d)) {
        // Written straight into the image: no painter is needed.
        QImage* image = surface(*d);
        if (!image) return false;
        if (d->rop != R2_NOP && !nullPen(*d)) cosmeticPath(*image, *d, points, count, false);
        return true;
    }
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage&) {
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
    d->position = QPoint(x, y);
    Polyline(hdc, line, 2);
    return true;
}

namespace {

// The closed outline of one ring with the DC's pen, over a fill already drawn.
void outlineRing(QPainter& p, DeviceContext& d, QImage& image, const POINT* points, int count) {
    if (nullPen(d)) return;
    if (cosmeticPen(d)) {
        cosmeticPath(image, d, points, count, true);
        return;
    }
    int width = 1;
    p.setPen(qtPen(d.pen, d.rop, &width));
    p.setBrush(Qt::NoBrush);
    if (farAway(points, count))
        strokeFarSegments(p, points, count, true);
    else
        p.drawPolygon(strokePoints(points, count, width), Qt::OddEvenFill);
}

QPolygonF fillRing(const POINT* points, int count) {
    if (farAway(points, count)) return clipPolygon(points, count);
    QPolygonF fill;
    for (int i = 0; i < count; ++i)
        fill << QPointF(points[i].x, points[i].y);
    return fill;
}

// No pen and the DC's brush on the painter. The painter is left alone where it has them already: a
// change of its state makes it prepare its fill anew, which would cost more than a small polygon.
void useFill(QPainter& p, const DeviceContext& d) {
    if (p.pen().style() != Qt::NoPen) p.setPen(Qt::NoPen);
    const QBrush brush = qtBrush(d.brush, d.rop);
    if (p.brush() != brush) p.setBrush(brush);
}

} // namespace

bool Polygon(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) return false;
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        // Interior first (odd-even rule, ALTERNATE), then the outline over it, as GDI does.
        useFill(p, d);
        if (farAway(points, count)) {
            p.drawPolygon(clipPolygon(points, count), Qt::OddEvenFill);
        } else {
            QPolygon fill;
            fill.reserve(count);
            for (int i = 0; i < count; ++i)
                fill << QPoint(points[i].x, points[i].y);
            p.drawPolygon(fill, Qt::OddEvenFill);
        }
        outlineRing(p, d, image, points, count);
    });
}

bool PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
    if (!points || !counts || polygons < 1) return false;
    for (int k = 0; k < polygons; ++k)
        if (counts[k] < 2) return false;
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        // One path for every ring, so that the odd-even rule runs over all of them together.
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        const POINT* ring = points;
        for (int k = 0; k < polygons; ring += counts[k], ++k) {
            path.addPolygon(fillRing(ring, counts[k]));
            path.closeSubpath();
        }
        useFill(p, d);
        p.drawPath(path);
        ring = points;
        for (int k = 0; k < polygons; ring += counts[k], ++k)
            outlineRing(p, d, image, ring, counts[k]);
    });
}

bool Rectangle(HDC hdc, int leftIn, int topIn, int rightIn, int bottomIn) {
    // Clamping moves only edges that lie far off the surface.
    int left = clampSafe(leftIn), top = clampSafe(topIn), right = clampSafe(rightIn),
        bottom = clampSafe(bottomIn);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return paint(hdc, true, [&](QPainter& p, DeviceContext& d, QImage& image) {
        const GdiObject* po = object(d.pen);
        int style = po ? po->style : PS_SOLID;
        int width = 1;
        QPen pen = qtPen(d.pen, d.rop, &width);
        QBrush brush = qtBrush(d.brush, d.rop);
        if (pen.style() == Qt::NoPen) {
            // Without a pen the filled area is one pixel smaller each way.
            if (right - left > 1 && bottom - top > 1)
                p.fillRect(QRect(left, top, right - left - 1, bottom - top - 1), brush);
            return;
        }
        if (right - left < 1 || bottom - top < 1) return;
        p.fillRect(QRect(left, top, right - left, bottom - top), brush);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        if (width <= 1) {
            const POINT frame[] = {
                {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
            cosmeticPath(image, d, frame, 4, true);
        } else if (style == PS_INSIDEFRAME) {
            // The frame lies wholly inside left..right-1, top..bottom-1, its corners square.
            double half = width / 2.0;
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawRect(QRectF(left + half, top + half, right - left - width, bottom - top - width));
        } else {
            p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        }
    });
}

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    if (!object(brush)) return 0;
    bool ok = paint(hdc, false, [&](QPainter& p, DeviceContext&, QImage&) {
        QRect r(QPoint(clampSafe(rect.left), clampSafe(rect.top)),
                QPoint(clampSafe(rect.right) - 1, clampSafe(rect.bottom) - 1));
        if (r.isValid()) p.fillRect(r, qtBrush(brush, R2_COPYPEN));
    });
    return ok ? 1 : 0;
}

bool TextOutA(HDC hdc, int x, int y, std::string_view text) {
    return paint(hdc, false, [&](QPainter& p, DeviceContext& d, QImage& image) {
        const LOGFONTA& lf = logFontOf(d);
        QFont font = qtFont(lf, &image);
        QFontMetrics m(font, &image);
        QString s = ansiText(text);
        p.setFont(font);
        p.translate(x, y);
        // Escapement turns the baseline counter-clockwise about the top-left reference point.
        p.rotate(-lf.lfEscapement / 10.0);
        if (d.bkMode == OPAQUE)
            p.fillRect(QRect(0, 0, m.horizontalAdvance(s), m.ascent() + m.descent()), toQColor(d.bkColour));
        p.setBackgroundMode(Qt::TransparentMode);
        p.setPen(toQColor(d.textColour));
        p.drawText(QPoint(0, m.ascent()), s);
    });
}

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

} // namespace platform
