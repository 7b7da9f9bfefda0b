#include "analysis/spatial_mask.h"

#include "model/feature_access.h"
#include "model/number_services.h"
#include "view/gdi_wrappers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace analysis {

using namespace platform;

namespace {

// Doubles to pixel numbers: to the nearest integer, halves to even, as the platform converts a
// Double to a Long. Only called on values that lie within the bitmap's range.
int toPixel(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// The band pen along a segment between two pixels. A stroke of length 0 draws nothing, so a segment
// whose ends round to one pixel is drawn one pixel long: a dot of the band (more red only ever sends
// a test to the exact geometry).
void drawBand(HDC dc, POINT a, POINT b) {
    if (a.x == b.x && a.y == b.y) b.x += 1;
    view::GdiLine(dc, a.x, a.y, b.x, b.y);
}

void endMask(SpatialMaskState& m) {
    if (m.state != 2) return;
    view::GdiRestoreObject(m.drawingContext, m.brush, m.previousBrush);
    view::GdiRestoreObject(m.drawingContext, m.pen, m.previousPen);
    view::GdiReleaseMemDC(m.drawingContext, m.previousBitmap);
    m.drawingContext = 0;
    m.brush = m.previousBrush = 0;
    m.pen = m.previousPen = 0;
    m.previousBitmap = 0;
    m.state = 1;
}

} // namespace

SpatialMaskRun::SpatialMaskRun() : previous_(CurrentSpatialMask) {
    mask_.state = 1;
    CurrentSpatialMask = &mask_;
}

SpatialMaskRun::~SpatialMaskRun() {
    endMask(mask_);
    mask_.picture.reset();
    mask_.state = 0;
    CurrentSpatialMask = previous_;
}

void BeginSpatialMask(int width, int height, int band) {
    SpatialMaskState* m = CurrentSpatialMask;
    if (!m || m->state != 1) return;
    view::GdiNewPicture(m->picture, width, height);
    if (m->picture.Handle() == 0) return;
    view::GdiSelectIntoMemDC(m->picture.Handle(), m->drawingContext, m->previousBitmap, m->bitmapInfo);
    HBRUSH white = CreateSolidBrush(MaskWhite);
    FillRect(m->drawingContext, RECT{0, 0, m->bitmapInfo.bmWidth, m->bitmapInfo.bmHeight}, white);
    DeleteObject(white);
    view::GdiSelectPen(m->drawingContext, m->pen, m->previousPen, PS_SOLID, band, MaskRed);
    view::GdiSelectBrush(m->drawingContext, m->brush, m->previousBrush, 0, MaskGreen);
    m->state = 2;
}

void EndSpatialMask() {
    if (CurrentSpatialMask) endMask(*CurrentSpatialMask);
}

void DrawSpatialMask(long layer, long feature, double tol) {
    SpatialMaskState* m = CurrentSpatialMask;
    if (!m || m->state == 0) return;
    endMask(*m);
    const model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return;
    const double w = f->Xmax - f->Xmin, h = f->Ymax - f->Ymin;
    const double cell = (w > h ? w : h) / MaskPixels;
    if (!(cell > 0) || !std::isfinite(cell)) return;
    // The band's half-width, 1.5 tol + 2.5 cells, covers every point within tol of the outline
    // together with the rounding of drawing and reading. A band that would have to be capped would
    // leave points within tol reading white: then there is no mask and every test is exact.
    const double bandWidth = (tol > 0 ? tol : 0) / cell * 3 + 5;
    if (!(bandWidth <= MaskPixels)) return;
    const int band = toPixel(bandWidth);
    m->cellSize = cell;
    BeginSpatialMask(toPixel(w / cell), toPixel(h / cell), band);
    if (m->state != 2) return;
    m->layer = layer;
    m->feature = feature;
    m->left = f->Xmin;
    m->top = f->Ymax;
    // A white pixel's centre lies more than band / 2 from the drawn outline; the drawn vertices and
    // the read point each move by up to half a diagonal in rounding, and the rasteriser may shave
    // up to half a pixel off the band.
    m->whiteDistance = (band / 2.0 - 2) * cell;

    auto pixelOf = [&](const model::ShpPoint& q) {
        return POINT{toPixel((q.X - m->left) / cell), toPixel((m->top - q.Y) / cell)};
    };
    const long parts = std::min<long>(f->NumParts, static_cast<long>(f->Parts.size()));
    if (model::IsPolyLineShapeType(f->ShapeType) || f->ShapeType == model::ShapeTypeCode::RasterImage ||
        f->ShapeType == model::ShapeTypeCode::MaskLayer) {
        for (long p = 0; p < parts; ++p) {
            const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
            const std::size_t n = model::LiveVertexCount(part);
            for (std::size_t v = 1; v < n; ++v) {
                const POINT a = pixelOf(part.Points[v - 1]), b = pixelOf(part.Points[v]);
                drawBand(m->drawingContext, a, b);
            }
        }
    } else if (model::IsPolygonShapeType(f->ShapeType)) {
        // Every ring in one odd-even path, as the exact tests count ray crossings over all rings.
        std::vector<POINT> points;
        std::vector<int> counts;
        for (long p = 0; p < parts; ++p) {
            const model::ShpPart& part = f->Parts[static_cast<std::size_t>(p)];
            const std::size_t n = model::LiveVertexCount(part);
            if (n == 0) continue;
            for (std::size_t v = 0; v < n; ++v)
                points.push_back(pixelOf(part.Points[v]));
            if (n == 1) points.push_back(points.back());
            counts.push_back(static_cast<int>(n == 1 ? 2 : n));
        }
        if (!counts.empty())
            PolyPolygon(m->drawingContext, points.data(), counts.data(), static_cast<int>(counts.size()));
        // The band once more edge by edge: a wide pen joined around a ring can leave a pixel at a
        // vertex unpainted, and every point on the outline must read red.
        const POINT* ring = points.data();
        for (int count : counts) {
            for (int v = 0; v < count; ++v)
                drawBand(m->drawingContext, ring[v], ring[v + 1 < count ? v + 1 : 0]);
            ring += count;
        }
    }
}

MaskPixel ReadSpatialMask(long layer, long feature, double x, double y) {
    const SpatialMaskState* m = CurrentSpatialMask;
    if (!m || m->state != 2 || m->layer != layer || m->feature != feature) return MaskPixel::Exact;
    const double col = (x - m->left) / m->cellSize, row = (m->top - y) / m->cellSize;
    if (!model::IsBetweenTol(col, 1, MaskPixels, 0) || !model::IsBetweenTol(row, 1, MaskPixels, 0))
        return MaskPixel::Exact;
    const int c = toPixel(col), r = toPixel(row);
    // A pixel off the bitmap (right of or below it) gives no shortcut.
    if (c >= m->bitmapInfo.bmWidth || r >= m->bitmapInfo.bmHeight) return MaskPixel::Exact;
    const COLORREF colour = GetPixel(m->drawingContext, c, r);
    if (colour == MaskWhite) return MaskPixel::White;
    if (colour == MaskGreen) return MaskPixel::Green;
    return MaskPixel::Exact;
}

} // namespace analysis
