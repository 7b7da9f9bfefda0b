// Feature and layer drawing over the drawing layer. Culling is by feature box (by position for
// points) against the visible extent before any pixel is computed; the style cache carries over
// from one feature to the next, so a layer whose features share a style creates one pen and brush.
#include "view/feature_drawing.h"

#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "view/drawing_layer.h"
#include "view/gdi_wrappers.h"
#include "view/image_layers.h"
#include "view/labels.h"
#include "view/map_view_state.h"
#include "view/mask_layers.h"
#include "view/view3d.h"

#include <cmath>
#include <limits>
#include <vector>

namespace view {

namespace {

using model::ShpFeature;
using model::ShpPart;
using model::ShpPoint;

// Pictures of 200000 pixels or more either way are not stretched.
constexpr double kMaxStretchPixels = 200000;
// Features no bigger than this (pixels, both ways) are not drawn as geometry.
constexpr double kTinyPixels = 0.1;

// Gives the unrounded column; rounding waits for PixelLong so that a marker's half-size is added
// first. With Left 1000 and 2 units per pixel, x = 1011 gives 5.5. The division needs
// UnitsPerPixel above zero, which the public drawing functions check before they come here.
double columnOf(double x) {
    return (x - MapViewState.MapWindowExtent.Left) / MapViewState.UnitsPerPixel;
}
// Map Y grows upwards and rows grow downwards, hence Top minus y. With Top 500 and 2 units per
// pixel, y = 480 gives row 10, and a point above the window gives a negative row.
double rowOf(double y) {
    return (MapViewState.MapWindowExtent.Top - y) / MapViewState.UnitsPerPixel;
}

// The edges belong to the extent. A coordinate that is not a number fails these comparisons, so
// such a point counts as not visible.
bool inVisibleExtent(const ShpPoint& p) {
    const VisibleExtentRecord& v = MapViewState.VisibleExtent;
    return v.XMin <= p.X && p.X <= v.XMax && v.YMin <= p.Y && p.Y <= v.YMax;
}

// Boxes that merely touch count as overlapping: with a visible X range of 0 to 100, a box from 100
// to 120 passes. Mind the argument order, both minima before both maxima.
bool boxOverlaps(double xMin, double yMin, double xMax, double yMax) {
    const VisibleExtentRecord& v = MapViewState.VisibleExtent;
    return xMax >= v.XMin && xMin <= v.XMax && yMax >= v.YMin && yMin <= v.YMax;
}

bool boxOverlaps(const ShpFeature& f) {
    return boxOverlaps(f.Xmin, f.Ymin, f.Xmax, f.Ymax);
}

bool isTiny(const ShpFeature& f) {
    const double upp = MapViewState.UnitsPerPixel;
    return (f.Xmax - f.Xmin) / upp <= kTinyPixels && (f.Ymax - f.Ymin) / upp <= kTinyPixels;
}

// ScaleMode 0 switches the limits off. Otherwise both limits are included: with 1000 to 50000 the
// layer shows at 50000 but not at 50001.
bool inScaleRange(const model::LayerRecord& rec) {
    if (rec.ScaleMode == 0) return true;
    const double s = MapViewState.MapScale;
    return rec.MinScale <= s && s <= rec.MaxScale;
}

// The first point of part 0, when there is one.
const ShpPoint* firstPoint(const ShpFeature& f) {
    if (f.Parts.empty() || f.Parts[0].Points.empty()) return nullptr;
    return &f.Parts[0].Points[0];
}

// The live parts a feature owns (NumParts, as far as the array holds them).
std::size_t partCount(const ShpFeature& f) {
    // A negative count has to go before the cast, which would turn it into a huge unsigned number.
    // After that the smaller figure wins: NumParts 5 over an array of 3 gives 3.
    if (f.NumParts <= 0) return 0;
    return std::min(static_cast<std::size_t>(f.NumParts), f.Parts.size());
}

// The box of half-size h around a point's pixel.
struct PixelBox {
    std::int32_t x1, y1, x2, y2;
};
// The half-size is added before rounding, corner by corner: column 10.4 with h = 2 gives 8.4 and
// 12.4, so pixels 8 and 12.
PixelBox boxAround(const ShpPoint& p, double h) {
    const double c = columnOf(p.X), r = rowOf(p.Y);
    return {PixelLong(c - h), PixelLong(r - h), PixelLong(c + h), PixelLong(r + h)};
}

// A class index outside the layer's table yields 0 instead of a read past the array; the point's
// box then shrinks to a single position.
int classPenWidth(const model::LayerRecord& rec, long c) {
    if (c < 0 || static_cast<std::size_t>(c) >= rec.ClassPenWidth.size()) return 0;
    return rec.ClassPenWidth[static_cast<std::size_t>(c)];
}

// The class index c counts only for unselected points; callers pass 0 for selected ones.
void pointBox(long layer, const ShpPoint& p, double h, bool selected, long c) {
    const PixelBox b = boxAround(p, h);
    if (selected)
        GrphSelectedPointBox(b.x1, b.y1, b.x2, b.y2, layer);
    else
        GrphClassPointBox(b.x1, b.y1, b.x2, b.y2, layer, c);
}

// Takes no layer or style: the rectangle comes out in whatever style was selected last, so the
// caller must select one first.
void rectangleAround(const ShpPoint& p, double h) {
    const PixelBox b = boxAround(p, h);
    GrphRectangle(b.x1, b.y1, b.x2, b.y2);
}

enum class Family { None, Point, Line, Polygon, PointSet, Mask };

Family familyOf(long t) {
    if (model::IsPointShapeType(t)) return Family::Point;
    // A raster image shares the line path, so its feature is drawn as an outline through its
    // vertices, without a fill.
    if (model::IsPolyLineShapeType(t) || t == model::ShapeTypeCode::RasterImage) return Family::Line;
    if (model::IsPolygonShapeType(t)) return Family::Polygon;
    if (model::IsMultiPointShapeType(t)) return Family::PointSet;
    if (t == model::ShapeTypeCode::MaskLayer) return Family::Mask;
    return Family::None;
}

// The feature r of a layer, when 0 <= r <= count and its type is 1..100.
ShpFeature* drawableFeature(long layer, long r) {
    ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || f->ShapeType < 1 || f->ShapeType > 100) return nullptr;
    return f;
}

void drawLine(long layer, long r, const ShpFeature& f, bool selected) {
    // Leaves out the geometry alone; drawFeature still goes on to the label and the vertex marks.
    if (isTiny(f)) return;
    if (selected)
        SelectSelectedStyle(layer);
    else
        SelectClassStyle(layer, GetUniqueClassIndex(layer, r));
    // Each part is one line through its vertices.
    std::vector<platform::POINT> points;
    for (std::size_t k = 0; k < partCount(f); ++k) {
        const ShpPart& part = f.Parts[k];
        const std::size_t n = model::LiveVertexCount(part);
        if (n < 2) continue;
        // The one buffer serves the parts in turn and is cut to exactly n, the count handed to the
        // polyline call.
        points.resize(n);
        for (std::size_t j = 0; j < n; ++j)
            points[j] = {PixelLong(columnOf(part.Points[j].X)), PixelLong(rowOf(part.Points[j].Y))};
        GrphPolyline(points, static_cast<long>(n));
    }
}

void drawPolygon(long layer, long r, const ShpFeature& f, bool selected) {
    if (isTiny(f)) return;
    const long c = selected ? 0 : GetUniqueClassIndex(layer, r);
    // The parts are filled together as one path (odd-even), so a lake inside its land stays open.
    // Kept between features (drawing runs on one thread), so a redraw allocates once.
    static std::vector<platform::POINT> points;
    static std::vector<int> counts;
    // The static lists still hold the previous feature's rings. Clearing empties them but keeps
    // their memory for this one.
    points.clear();
    counts.clear();
    for (std::size_t k = 0; k < partCount(f); ++k) {
        const ShpPart& part = f.Parts[k];
        const std::size_t n = model::LiveVertexCount(part);
        if (n < 2) continue;
        for (std::size_t j = 0; j < n; ++j)
            points.push_back({PixelLong(columnOf(part.Points[j].X)), PixelLong(rowOf(part.Points[j].Y))});
        // Points of the parts lie back to back and the counts tell them apart: rings of 5 and 4
        // vertices give 9 points and the counts 5, 4. A skipped part adds to neither list, which
        // keeps the two in step.
        counts.push_back(static_cast<int>(n));
    }
    if (selected)
        GrphSelectedRings(points, counts, layer);
    else
        GrphClassRings(points, counts, layer, c);
}

void drawPointSet(long layer, long r, const ShpFeature& f, bool selected) {
    if (f.Parts.empty()) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    // The class gives the colours and styles; the box keeps the half-size of class 0.
    const long c = selected ? 0 : GetUniqueClassIndex(layer, r);
    const double h = selected ? rec.SelPenWidth : classPenWidth(rec, 0);
    const ShpPart& part = f.Parts[0];
    const std::size_t n = model::LiveVertexCount(part);
    // Visibility was tested for the whole set's box, not for single points, so points outside the
    // window are passed on too.
    for (std::size_t j = 0; j < n; ++j)
        pointBox(layer, part.Points[j], h, selected, c);
}

void drawFeature(long layer, long r) {
    ShpFeature* f = drawableFeature(layer, r);
    if (!f) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    const bool selected = model::IsFeatureSelected(layer, r);
    switch (familyOf(f->ShapeType)) {
    case Family::Point: {
        const ShpPoint* p = firstPoint(*f);
        // Leaving here also drops the label and the vertex marks of a point outside the visible
        // extent.
        if (!p || !inVisibleExtent(*p)) return;
        const ShpPoint at = *p;
        if (selected)
            pointBox(layer, at, rec.SelPenWidth, true, 0);
        else {
            const long c = GetUniqueClassIndex(layer, r);
            pointBox(layer, at, classPenWidth(rec, c), false, c);
        }
        // The label follows the symbol so that it lies on top of it.
        DrawPointLabels(layer, r);
        break;
    }
    case Family::Line:
        if (!boxOverlaps(*f)) return;
        drawLine(layer, r, *f, selected);
        DrawLineLabels(layer, r);
        break;
    case Family::Polygon:
        if (!boxOverlaps(*f)) return;
        drawPolygon(layer, r, *f, selected);
        DrawPolygonLabels(layer, r);
        break;
    case Family::PointSet:
        if (!boxOverlaps(*f)) return;
        drawPointSet(layer, r, *f, selected);
        DrawPolygonLabels(layer, r);
        break;
    case Family::Mask:
        if (!boxOverlaps(*f) || isTiny(*f) || f->Parts.empty() || f->Parts[0].NumPoints < 2) return;
        DrawMaskFeature(layer, r);
        // Returns instead of breaking, so a mask item does not reach the vertex marks below,
        // whatever ShowVertices says.
        return;
    case Family::None:
        return;
    }
    if (model::LayerTable[layer].ShowVertices) DrawVertexMarks(layer, r);
}

} // namespace

void DrawLayer(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    try {
        // The cached style belongs to whatever was drawn before; with the cache emptied, the
        // layer's first feature selects its own.
        ResetGrphStyleCache();
        // Written as a negated comparison so that a value that is not a number is turned away
        // along with zero and negatives.
        if (!(MapViewState.UnitsPerPixel > 0)) return;
        if (!inScaleRange(model::LayerTable[layer])) return;
        const long count = model::LayerTable[layer].Shape.FeatureCount;
        // Starts at 1 because feature 0 is the frame that DrawImageLayer draws. DrawFeature
        // catches its own exceptions, so one bad feature does not end this loop.
        for (long r = 1; r <= count; ++r)
            DrawFeature(layer, r);
        // The shortest-path route over the layer.
        const model::LayerNetState& net = model::LayerTable[layer].Net;
        // Comes after the features so that the route lies over them.
        SelectNetworkStyle(layer);
        for (long k = 1; k <= net.PieceCount && static_cast<std::size_t>(k) < net.Pieces.size(); ++k) {
            const model::RoutePiece& piece = net.Pieces[static_cast<std::size_t>(k)];
            for (long j = 1; j <= piece.LastPoint && static_cast<std::size_t>(j) < piece.Points.size(); ++j) {
                const ShpPoint& a = piece.Points[static_cast<std::size_t>(j - 1)];
                const ShpPoint& b = piece.Points[static_cast<std::size_t>(j)];
                GrphLine(PixelLong(columnOf(a.X)), PixelLong(rowOf(a.Y)), PixelLong(columnOf(b.X)),
                         PixelLong(rowOf(b.Y)));
            }
        }
    } catch (...) {
        // A layer whose arrays are inconsistent ends here; the pass goes on with the next layer.
    }
}

void DrawFeature(long layer, long r) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    if (!(MapViewState.UnitsPerPixel > 0)) return;
    // The record opened here is closed after the try block. Since the handler swallows the
    // exception, the closing call is reached even when drawing throws.
    beginFeatureRecord(layer, r);
    try {
        drawFeature(layer, r);
    } catch (...) {
        // The feature ends silently.
    }
    endFeatureRecord();
}

void DrawVertexMarks(long layer, long r) {
    // Refuses feature 0, so the frame of an image layer gets no vertex marks.
    if (r < 1 || !(MapViewState.UnitsPerPixel > 0)) return;
    ShpFeature* f = drawableFeature(layer, r);
    if (!f) return;
    const double h = model::LayerTable[layer].VertexSize;
    const bool selected = model::IsFeatureSelected(layer, r);
    switch (familyOf(f->ShapeType)) {
    case Family::Point: {
        const ShpPoint* p = firstPoint(*f);
        if (p && inVisibleExtent(*p)) pointBox(layer, *p, h, selected, 0);
        break;
    }
    case Family::Line:
    case Family::Polygon:
    case Family::Mask:
        if (!boxOverlaps(*f)) return;
        for (std::size_t k = 0; k < partCount(*f); ++k) {
            if (selected)
                SelectSelectedStyle(layer);
            else
                SelectClassStyle(layer, 0);
            const ShpPart& part = f->Parts[k];
            for (std::size_t j = 0; j < model::LiveVertexCount(part); ++j)
                rectangleAround(part.Points[j], h);
        }
        break;
    case Family::PointSet:
        if (!boxOverlaps(*f) || f->Parts.empty()) return;
        for (std::size_t j = 0; j < model::LiveVertexCount(f->Parts[0]); ++j)
            pointBox(layer, f->Parts[0].Points[j], h, selected, 0);
        break;
    case Family::None:
        break;
    }
}

void DrawFeatureVertices(long layer, long r) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    if (r < 1 || !(MapViewState.UnitsPerPixel > 0)) return;
    ShpFeature* f = drawableFeature(layer, r);
    if (!f) return;
    // The markers have their own size, EditVertexWidth, apart from the VertexSize of the ordinary
    // marks, and selection plays no part in them.
    const double h = model::LayerTable[layer].EditVertexWidth;
    switch (familyOf(f->ShapeType)) {
    case Family::Point: {
        const ShpPoint* p = firstPoint(*f);
        if (!p || !inVisibleExtent(*p)) return;
        const PixelBox b = boxAround(*p, h);
        GrphEditPointBox(b.x1, b.y1, b.x2, b.y2, layer);
        break;
    }
    case Family::Line:
    case Family::Polygon:
    case Family::Mask:
        if (!boxOverlaps(*f)) return;
        SelectEditStyle(layer);
        for (std::size_t k = 0; k < partCount(*f); ++k) {
            const ShpPart& part = f->Parts[k];
            // Begins at 1 because vertex 0 of each part is left to the second pass. In a closed
            // ring the last vertex lies on the first, so drawing the first ones later keeps their
            // exchanged colours visible. Two passes also need just two style changes.
            for (std::size_t j = 1; j < model::LiveVertexCount(part); ++j)
                rectangleAround(part.Points[j], h);
        }
        // The first vertex of each part shows with the pen and fill colours exchanged.
        SelectEditStyleSwapped(layer);
        for (std::size_t k = 0; k < partCount(*f); ++k)
            if (model::LiveVertexCount(f->Parts[k]) > 0) rectangleAround(f->Parts[k].Points[0], h);
        break;
    case Family::PointSet: {
        if (!boxOverlaps(*f) || f->Parts.empty()) return;
        const ShpPart& part = f->Parts[0];
        const std::size_t n = model::LiveVertexCount(part);
        SelectEditStyle(layer);
        for (std::size_t j = 1; j < n; ++j)
            rectangleAround(part.Points[j], h);
        SelectEditStyleSwapped(layer);
        if (n > 0) rectangleAround(part.Points[0], h);
        break;
    }
    case Family::None:
        break;
    }
}

void DrawImageLayer(long layer) {
    if (View3DState.View3DOn || !model::IsLayerSlot(layer)) return;
    ResetGrphStyleCache();
    if (!(MapViewState.UnitsPerPixel > 0)) return;
    model::LayerRecord& rec = model::LayerTable[layer];
    if (!inScaleRange(rec)) return;
    // Culling and placement use the extent in the file header, not the box of a feature.
    const model::ShpFileHeader& box = rec.Shape.ShpHeader;
    if (!boxOverlaps(box.Xmin, box.Ymin, box.Xmax, box.Ymax)) return;
    const double x1 = columnOf(box.Xmin), x2 = columnOf(box.Xmax);
    // The upper edge of the picture is Ymax, since rows count downwards from Top.
    const double y1 = rowOf(box.Ymax), y2 = rowOf(box.Ymin);
    const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    const Picture* picture = LayerImagePicture(layer);
    const platform::HBITMAP bitmap = picture ? picture->Handle() : 0;
    // The picture must be more than 1 and less than 200000 pixels both ways. An extent of 5000
    // units at 0.02 units per pixel would be 250000 wide, so only its frame is drawn.
    if (bitmap != 0 && w < kMaxStretchPixels && h < kMaxStretchPixels && w > 1 && h > 1) {
        platform::HDC memDC = 0;
        platform::HGDIOBJ previous = 0;
        platform::BITMAP info;
        GdiSelectIntoMemDC(bitmap, memDC, previous, info);
        // Drawing also refreshes the layer record's description of the bitmap.
        rec.Image.BitmapInfo =
            model::BitmapDesc{info.bmType,   info.bmWidth,     info.bmHeight, info.bmWidthBytes,
                              info.bmPlanes, info.bmBitsPixel, info.bmBits};
        const platform::HDC target = GrphDrawTarget();
        // This mode drops surplus rows and columns when shrinking instead of blending them.
        platform::SetStretchBltMode(target, platform::COLORONCOLOR);
        platform::StretchBlt(target, PixelLong(x1), PixelLong(y1), PixelLong(x2 - x1), PixelLong(y2 - y1),
                             memDC, 0, 0, info.bmWidth, info.bmHeight, platform::SRCCOPY);
        // GDI allows a bitmap in one memory context at a time, so this one is let go as soon as
        // the copy is done.
        GdiReleaseMemDC(memDC, previous);
    }
    // The frame is drawn over the picture, also when the picture was too small or too large.
    DrawFeature(layer, 0);
}

} // namespace view
