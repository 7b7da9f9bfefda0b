#include "editing/convert_feature.h"

#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/shape_store.h"
#include "model/shapefile_format.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace editing {

namespace {

enum class Family { None, Point, Line, MultiPoint };

Family familyOf(long type) {
    if (model::IsPointShapeType(type)) return Family::Point;
    if (model::IsMultiPointShapeType(type)) return Family::MultiPoint;
    if (model::IsPolyLineShapeType(type) || model::IsPolygonShapeType(type) ||
        type == model::ShapeTypeCode::RasterImage || type == model::ShapeTypeCode::MaskLayer)
        return Family::Line;
    return Family::None;
}

// One source vertex with the M and Z the source layer's type gives it.
struct Vertex {
    double x, y, m, z;
};

Vertex vertexOf(const model::ShpPart& p, std::size_t k, long sourceType) {
    // A source without M values gives "no data", never a measured 0.
    Vertex v{p.Points[k].X, p.Points[k].Y, model::NoMeasure, 0};
    if (model::HasMValues(sourceType) && k < p.M.size()) v.m = p.M[k];
    if (model::HasZValues(sourceType) && k < p.Z.size()) v.z = p.Z[k];
    return v;
}

// The live vertices of a part (a deleted part has none).
std::size_t liveCount(const model::ShpPart& p) {
    const auto n = static_cast<std::size_t>(p.NumPoints > 0 ? p.NumPoints : 0);
    return n < p.Points.size() ? n : p.Points.size();
}

long lastPart(long dst, long d) {
    return model::LayerTable[dst].Shape.Features[static_cast<std::size_t>(d)].NumParts - 1;
}

long pointCount(long dst, long d) {
    return model::LayerTable[dst].Shape.Features[static_cast<std::size_t>(d)].NumPoints;
}

void append(long dst, long d, long part, const Vertex& v) {
    model::AppendVertex(dst, d, part, v.x, v.y, v.m, v.z);
}

// Part 0 of a point or multipoint feature holds all its vertices; a new feature has it prepared
// but not yet counted.
void ensurePartZero(long dst, long d) {
    if (model::LayerTable[dst].Shape.Features[static_cast<std::size_t>(d)].NumParts == 0)
        model::AddPart(dst, d);
}

// Rows of the destination that name a feature: the table's rows, or the features of a layer
// without a table.
long destinationRows(long dst) {
    const model::LayerRecord& rec = model::LayerTable[dst];
    return rec.Table.TableLoaded ? rec.Table.RecordCount : rec.Shape.FeatureCount;
}

// A new last feature of dst with a blank row; its number.
long appendFeature(long dst) {
    model::AddNewFeature(dst);
    const long d = model::LayerTable[dst].Shape.FeatureCount;
    model::AppendBlankRecord(dst, d - 1);
    return d;
}

void copyAttributes(long src, long r, long dst, long d, int mode, bool byPosition) {
    const int fieldMode = byPosition ? -1 : 0;
    if (mode == ConvertCopyAttributes)
        model::CopyRecordByNames(src, r - 1, dst, d - 1, fieldMode);
    else if (mode == ConvertAddAttributes)
        model::CopyRecordAddNumbers(src, r - 1, dst, d - 1, fieldMode);
}

} // namespace

void NewConvertRecord(long src, long r, long dst, long& d, bool byPosition) {
    if (pointCount(dst, d) >= 1) {
        d = appendFeature(dst);
        copyAttributes(src, r, dst, d, ConvertCopyAttributes, byPosition);
    }
    ensurePartZero(dst, d);
}

void ConvertFeature(long src, long r, long dst, long d, bool oneRecord, bool refresh, int mode,
                    bool byPosition) {
    if (!model::IsLayerSlot(src) || !model::IsLayerSlot(dst)) return;
    const model::LayerShpState& source = model::LayerTable[src].Shape;
    if (r < 1 || r > source.FeatureCount || static_cast<std::size_t>(r) >= source.Features.size()) return;

    if (d == -1 || d > destinationRows(dst) || d > model::LayerTable[dst].Shape.FeatureCount || d < 1) {
        d = appendFeature(dst);
    } else {
        model::ReadDbfRecord(dst, d - 1);
    }
    copyAttributes(src, r, dst, d, mode, byPosition);

    const long sourceType = model::LayerTable[src].Shape.WorkShapeType;
    const Family from = familyOf(sourceType);
    const Family to = familyOf(model::LayerTable[dst].Shape.WorkShapeType);
    // Within one layer new features may move the array: the source feature is then copied first.
    std::optional<model::ShpFeature> copy;
    if (src == dst) copy = model::LayerTable[src].Shape.Features[static_cast<std::size_t>(r)];
    const model::ShpFeature& f =
        copy ? *copy : model::LayerTable[src].Shape.Features[static_cast<std::size_t>(r)];
    const std::size_t parts = std::min(static_cast<std::size_t>(std::max(f.NumParts, 0L)), f.Parts.size());

    if (from != Family::None && to != Family::None) {
        if (from == Family::Point) {
            // A point contributes its one vertex.
            if (!f.Parts.empty() && liveCount(f.Parts[0]) >= 1) {
                const Vertex v = vertexOf(f.Parts[0], 0, sourceType);
                if (to == Family::Point) {
                    if (!oneRecord) NewConvertRecord(src, r, dst, d, byPosition);
                    ensurePartZero(dst, d);
                    append(dst, d, 0, v);
                } else if (to == Family::Line) {
                    if (model::LayerTable[dst].Shape.Features[static_cast<std::size_t>(d)].NumParts == 0)
                        model::AddPart(dst, d);
                    append(dst, d, lastPart(dst, d), v);
                } else {
                    ensurePartZero(dst, d);
                    append(dst, d, 0, v);
                }
            }
        } else {
            // Multipoints keep all their vertices in part 0; lines and polygons visit every part.
            const std::size_t visited =
                from == Family::MultiPoint ? std::min<std::size_t>(f.Parts.size(), 1) : parts;
            for (std::size_t p = 0; p < visited; ++p) {
                const model::ShpPart& part = f.Parts[p];
                const std::size_t n = liveCount(part);
                if (to == Family::Line) {
                    model::AddPart(dst, d);
                    const long last = lastPart(dst, d);
                    for (std::size_t k = 0; k < n; ++k)
                        append(dst, d, last, vertexOf(part, k, sourceType));
                } else if (to == Family::MultiPoint) {
                    ensurePartZero(dst, d);
                    for (std::size_t k = 0; k < n; ++k)
                        append(dst, d, 0, vertexOf(part, k, sourceType));
                } else {
                    for (std::size_t k = 0; k < n; ++k) {
                        if (!oneRecord) NewConvertRecord(src, r, dst, d, byPosition);
                        ensurePartZero(dst, d);
                        append(dst, d, 0, vertexOf(part, k, sourceType));
                    }
                }
            }
        }
    }

    model::LayerTable[dst].Shape.ShapesModified = true;
    if (refresh) model::RecalcLayerExtent(dst);
}

void MoveFeatureToLayer(long src, long r, long dst, long d, bool oneRecord, bool refresh, int mode,
                        bool byPosition) {
    ConvertFeature(src, r, dst, d, oneRecord, refresh, mode, byPosition);
    model::DeleteFeature(src, r, refresh);
}

} // namespace editing
