// The style selectors of the drawing layer and the primitives that select a style themselves. The
// pen-and-brush pair is created only when the requested style differs from the cached key, so a
// layer whose features share one style costs one comparison per feature.
#include "model/layer_table.h"
#include "view/drawing_layer.h"
#include "view/view3d.h"

#include <algorithm>

namespace view {

namespace {

struct StyleValues {
    long penColour = 0, brushColour = 0;
    int penStyle = 0, penWidth = 1, fillStyle = 0;
};

bool classStyle(const model::LayerRecord& r, long c, StyleValues& v) {
    auto fits = [c](const auto& array) { return c >= 0 && static_cast<std::size_t>(c) < array.size(); };
    if (!fits(r.ClassPenColor) || !fits(r.ClassFillColor) || !fits(r.ClassPenStyle) ||
        !fits(r.ClassPenWidth) || !fits(r.ClassFillStyle))
        return false;
    const auto i = static_cast<std::size_t>(c);
    v = StyleValues{r.ClassPenColor[i], r.ClassFillColor[i], r.ClassPenStyle[i], r.ClassPenWidth[i],
                    r.ClassFillStyle[i]};
    return true;
}

// The values of style kind 1..10 for the layer (and class); false when the layer or class names
// nothing, in which case nothing is selected.
bool styleValues(std::uint8_t kind, long layer, long classIndex, StyleValues& v) {
    if (!model::IsLayerSlot(layer)) return false;
    const model::LayerRecord& r = model::LayerTable[layer];
    switch (kind) {
    case 1:
    case 9:
        return classStyle(r, classIndex, v);
    case 6:
        if (!classStyle(r, classIndex, v)) return false;
        v.penWidth = 1;
        return true;
    case 2:
    case 10:
        v = StyleValues{r.SelPenColor, r.SelFillColor, r.SelPenStyle, r.SelPenWidth, r.SelFillStyle};
        return true;
    case 7:
        v = StyleValues{r.SelPenColor, r.SelFillColor, r.SelPenStyle, 1, r.SelFillStyle};
        return true;
    case 3:
    case 8:
        v = StyleValues{r.EditPenColor, r.EditFillColor, r.EditPenStyle, r.EditPenWidth, r.EditFillStyle};
        return true;
    case 4:
        v = StyleValues{r.EditFillColor, r.EditPenColor, r.EditPenStyle, r.EditPenWidth, r.EditFillStyle};
        return true;
    case 5:
        v = StyleValues{r.NetPenColor, r.NetFillColor, r.NetPenStyle, r.NetPenWidth, r.NetFillStyle};
        return true;
    default:
        return false;
    }
}

// Kinds 1, 6 and 9 compare the class as well; the others leave the key's class as it was.
void selectStyle(std::uint8_t kind, long layer, long classIndex) {
    const bool byClass = kind == 1 || kind == 6 || kind == 9;
    if (GrphStyleKey.Kind == kind && GrphStyleKey.Layer == layer &&
        (!byClass || GrphStyleKey.Class == classIndex))
        return;
    StyleValues v;
    if (!styleValues(kind, layer, classIndex, v)) return;
    ReleaseGrphPenBrush();
    SelectGrphPenBrush(static_cast<platform::COLORREF>(v.penColour),
                       static_cast<platform::COLORREF>(v.brushColour), v.penStyle, v.penWidth, v.fillStyle);
    GrphStyleKey.Kind = kind;
    GrphStyleKey.Layer = static_cast<std::int32_t>(layer);
    if (byClass) GrphStyleKey.Class = static_cast<std::int32_t>(classIndex);
}

void pointBox(std::uint8_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              long layer, long classIndex) {
    if (View3DState.View3DOn) Rotate3DLine(x1, y1, x2, y2);
    selectStyle(kind, layer, classIndex);
    platform::Rectangle(GrphDrawTarget(), x1, y1, x2, y2);
}

void polygon(std::uint8_t kind, std::vector<platform::POINT>& points, long count, long layer,
             long classIndex) {
    if (View3DState.View3DOn) Rotate3DPointArray(points);
    selectStyle(kind, layer, classIndex);
    const long n = std::min<long>(count, static_cast<long>(points.size()));
    if (n > 0) platform::Polygon(GrphDrawTarget(), points.data(), static_cast<int>(n));
}

// Rings of one feature filled together odd-even, so an inner ring shows as a hole; one ring is the
// plain polygon.
void rings(std::uint8_t kind, std::vector<platform::POINT>& points, const std::vector<int>& counts,
           long layer, long classIndex) {
    if (counts.size() == 1) {
        polygon(kind, points, counts[0], layer, classIndex);
        return;
    }
    if (counts.empty()) return;
    if (View3DState.View3DOn) Rotate3DPointArray(points);
    selectStyle(kind, layer, classIndex);
    platform::PolyPolygon(GrphDrawTarget(), points.data(), counts.data(), static_cast<int>(counts.size()));
}

} // namespace

void SelectClassStyle(long layer, long classIndex) {
    selectStyle(1, layer, classIndex);
}
void SelectSelectedStyle(long layer) {
    selectStyle(2, layer, 0);
}
void SelectEditStyle(long layer) {
    selectStyle(3, layer, 0);
}
void SelectEditStyleSwapped(long layer) {
    selectStyle(4, layer, 0);
}
void SelectNetworkStyle(long layer) {
    selectStyle(5, layer, 0);
}

void GrphClassPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer,
                       long classIndex) {
    pointBox(6, x1, y1, x2, y2, layer, classIndex);
}
void GrphSelectedPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer) {
    pointBox(7, x1, y1, x2, y2, layer, 0);
}
void GrphEditPointBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, long layer) {
    pointBox(8, x1, y1, x2, y2, layer, 0);
}

void GrphClassPolygon(std::vector<platform::POINT>& points, long count, long layer, long classIndex) {
    polygon(9, points, count, layer, classIndex);
}
void GrphSelectedPolygon(std::vector<platform::POINT>& points, long count, long layer) {
    polygon(10, points, count, layer, 0);
}
void GrphClassRings(std::vector<platform::POINT>& points, const std::vector<int>& counts, long layer,
                    long classIndex) {
    rings(9, points, counts, layer, classIndex);
}
void GrphSelectedRings(std::vector<platform::POINT>& points, const std::vector<int>& counts, long layer) {
    rings(10, points, counts, layer, 0);
}

} // namespace view
