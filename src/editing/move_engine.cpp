/*
 * Moves vertices, parts, features and whole layers, and keeps feature boxes, centres and image
 * control points in step with the geometry. The functions that take a target turn it into offsets
 * measured from one chosen vertex and then shift rigidly; MoveVertexTo instead sets the
 * coordinates directly. MoveToByScope and MoveByScope pick the function for a move scope from 0 to
 * 6. The movers only flag the layer's own box as pending, so FinishEditCommand has to follow them.
 * The shared state of the move command is reset here too.
 */
#include "editing/move_engine.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/snapping.h"
#include "view/undo_store.h"

#include <cstddef>

namespace editing {

namespace {

using model::ShapeTypeCode::MaskLayer;
using model::ShapeTypeCode::RasterImage;

// The four offsets of a shift, map units (M in its own units); an offset whose flag is not set
// stays 0 and is not used.
struct Offsets {
    double dx = 0, dy = 0, dm = 0, dz = 0;
};

// Types whose vertex moves keep mask rectangles and image control points (X and Y only).
bool isPlainXYType(long t) {
    return t == 1 || t == 3 || t == 5 || t == 8 || t == RasterImage || t == MaskLayer;
}

bool isLoaded(long layer) {
    return model::IsLayerSlot(layer) && model::LayerTable[layer].LoadState != model::LayerNotLoaded;
}

// Leaves the layer's box to FinishEditCommand, so a move of many features does not rebuild it once
// per feature.
void flagLayer(long layer) {
    model::LayerShpState& s = model::LayerTable[layer].Shape;
    s.ShapesModified = true;
    s.ExtentPending = true;
}

// The chosen vertex (record, part, vertex) of layer, or nullptr when it does not exist.
model::ShpPoint* chosenVertex(long layer, long record, long part, long vertex, model::ShpFeature** feature,
                              model::ShpPart** partOut) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return nullptr;
    model::ShpPart* p = model::CountedPart(*f, part);
    if (!p || vertex < 0 || static_cast<std::size_t>(vertex) >= model::LiveVertexCount(*p)) return nullptr;
    *feature = f;
    *partOut = p;
    return &p->Points[static_cast<std::size_t>(vertex)];
}

// The offsets that bring the chosen vertex onto (x, y, m, z); false when it does not exist.
bool offsetsTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
               double z, Offsets& o) {
    model::ShpFeature* f = nullptr;
    model::ShpPart* p = nullptr;
    const model::ShpPoint* v = chosenVertex(layer, record, part, vertex, &f, &p);
    if (!v) return false;
    const auto k = static_cast<std::size_t>(vertex);
    // A vertex at (10, 20) and the target (12, 17) with flags 3 give dx 2 and dy -3, while dm and
    // dz stay 0. M and Z are read only where the type has them and the vertex has a stored value.
    const int axes = MovableAxes(f->ShapeType) & flags;
    o = {};
    if (flags & 1) o.dx = x - v->X;
    if (flags & 2) o.dy = y - v->Y;
    if ((axes & 4) && k < p->M.size()) o.dm = m - p->M[k];
    if ((axes & 8) && k < p->Z.size()) o.dz = z - p->Z[k];
    return true;
}

// Shifts the live vertices of one part rigidly (no rectangle rule); each moved control point of an
// image layer goes into its table.
void shiftPart(long layer, long record, long part, const Offsets& o, int flags) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return;
    const long type = f->ShapeType;
    // The type's movable axes cut down the caller's flags: type 23 allows 7, so flags 15 shift X,
    // Y and M but not Z.
    const int axes = MovableAxes(type) & flags;
    if (MovableAxes(type) == 0) return;
    model::ShpPart* p = model::CountedPart(*f, part);
    if (!p) return;
    const std::size_t n = model::LiveVertexCount(*p);
    if (type == RasterImage) {
        // Every stored point is written back through the table, which places the corners anew:
        // the part is looked up again after each one.
        for (std::size_t i = 0; i < n; ++i) {
            model::ShpFeature* g = model::CountedFeature(layer, record);
            model::ShpPart* q = g ? model::CountedPart(*g, part) : nullptr;
            if (!q || i >= q->Points.size()) return;
            model::ShpPoint& pt = q->Points[i];
            if (axes & 1) pt.X += o.dx;
            if (axes & 2) pt.Y += o.dy;
            StoreRectifyPoint(layer, record, static_cast<long>(i), pt.X, pt.Y);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        model::ShpPoint& pt = p->Points[i];
        if (axes & 1) pt.X += o.dx;
        if (axes & 2) pt.Y += o.dy;
    }
    // The M and Z lists may be shorter than the point list, so these loops stop at the shorter
    // length.
    if (axes & 4)
        for (std::size_t i = 0; i < n && i < p->M.size(); ++i)
            p->M[i] += o.dm;
    if (axes & 8)
        for (std::size_t i = 0; i < n && i < p->Z.size(); ++i)
            p->Z[i] += o.dz;
}

// Shifts every part of a feature and moves its box and ranges by the same offsets. Only a feature
// whose vertices moved gets its box moved, so a deleted feature keeps the box of its geometry; an
// image control point's box was already rebuilt by its table write.
void shiftFeature(long layer, long record, const Offsets& o, int flags) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f) return;
    const long type = f->ShapeType;
    const long parts = f->NumParts;
    for (long k = 0; k < parts; ++k)
        shiftPart(layer, record, k, o, flags);
    f = model::CountedFeature(layer, record);
    if (!f || MovableAxes(type) == 0) return;
    if (type == RasterImage) {
        model::RecalcFeatureExtent(layer, record);
        return;
    }
    // The parts moved by one common offset, so the old limits can be shifted without scanning the
    // vertices: X from 10 to 14 with dx 2 becomes 12 to 16.
    const int axes = MovableAxes(type) & flags;
    if (axes & 1) f->Xmin += o.dx, f->Xmax += o.dx;
    if (axes & 2) f->Ymin += o.dy, f->Ymax += o.dy;
    if (axes & 4) f->Mmin += o.dm, f->Mmax += o.dm;
    if (axes & 8) f->Zmin += o.dz, f->Zmax += o.dz;
}

// Image layers move only as the editing layer.
bool refusesOtherImageLayer(long layer, long editLayer) {
    // The table is indexed unchecked here, so callers have to test isLoaded first.
    return layer != editLayer && model::LayerTable[layer].Shape.WorkShapeType == RasterImage;
}

bool isVisibleLoaded(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    return r.Visible && r.LoadState != model::LayerNotLoaded;
}

} // namespace

// The bits are 1 for X, 2 for Y, 4 for M and 8 for Z. Callers mask the result with their flags, so
// an axis moves only when the type has it and the caller asks for it. Types not listed give 0 and
// keep their geometry.
int MovableAxes(long shapeType) {
    if (isPlainXYType(shapeType)) return 1 | 2;
    if (shapeType == 11 || shapeType == 13 || shapeType == 15 || shapeType == 18) return 1 | 2 | 4 | 8;
    if (shapeType == 21 || shapeType == 23 || shapeType == 25 || shapeType == 28) return 1 | 2 | 4;
    return 0;
}

void MoveVertexTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                  double z) {
    if (!isLoaded(layer)) return;
    model::ShpFeature* f = nullptr;
    model::ShpPart* p = nullptr;
    model::ShpPoint* v = chosenVertex(layer, record, part, vertex, &f, &p);
    if (!v) return;
    const long type = f->ShapeType;
    const int axes = MovableAxes(type) & flags;
    const auto k = static_cast<std::size_t>(vertex);
    if (axes & 1) v->X = x;
    if (axes & 2) v->Y = y;
    if ((axes & 4) && k < p->M.size()) p->M[k] = m;
    if ((axes & 8) && k < p->Z.size()) p->Z[k] = z;
    if (isPlainXYType(type)) {
        // The neighbouring corners are adjusted before the box is rebuilt, so that the box covers
        // their new places. The table write comes last and does nothing for types other than
        // images.
        KeepLayoutRectangle(layer, record, vertex);
        model::RecalcFeatureExtent(layer, record);
        const model::ShpPoint now = *v;
        StoreRectifyPoint(layer, record, vertex, now.X, now.Y);
    } else if (MovableAxes(type) != 0) {
        model::RecalcFeatureExtent(layer, record);
    }
    flagLayer(layer);
}

// Keeps a mask rectangle upright when one corner is moved. Points 0 and 1 share Y, 1 and 2 share
// X, 2 and 3 share Y, 3 and 0 share X, and point 4 repeats point 0 to close the ring. Moving point
// 2 of (0,0) (4,0) (4,3) (0,3) (0,0) to (5,6) gives (0,0) (5,0) (5,6) (0,6) (0,0). Features whose
// first part does not have five points are left alone.
void KeepLayoutRectangle(long layer, long record, long vertex) {
    model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || f->ShapeType != MaskLayer || f->Parts.empty()) return;
    model::ShpPart& p = f->Parts[0];
    if (p.NumPoints != 5 || p.Points.size() < 5 || vertex < 0 || vertex > 4) return;
    auto& P = p.Points;
    switch (vertex) {
    case 0:
        P[1].Y = P[0].Y;
        P[3].X = P[0].X;
        P[4] = P[0];
        break;
    case 1:
        P[0].Y = P[1].Y;
        P[2].X = P[1].X;
        P[4].Y = P[1].Y;
        break;
    case 2:
        P[3].Y = P[2].Y;
        P[1].X = P[2].X;
        break;
    case 3:
        P[2].Y = P[3].Y;
        P[0].X = P[3].X;
        P[4].X = P[3].X;
        break;
    case 4:
        P[1].Y = P[4].Y;
        P[3].X = P[4].X;
        P[0] = P[4];
        break;
    }
}

// Writes an image control point into the attribute table: point 0 goes into fields 2 and 3, point
// 1 into fields 4 and 5, and other points are not stored. Features count from 1 and table records
// from 0, hence record - 1.
void StoreRectifyPoint(long layer, long record, long vertex, double x, double y) {
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    if (!f || f->ShapeType != RasterImage) return;
    if (vertex == 0 || vertex == 1) {
        const int field = vertex == 0 ? 2 : 4;
        model::ReadDbfRecord(layer, record - 1);
        model::SetFieldValue(layer, field, platform::GeneralNumberText(x));
        model::SetFieldValue(layer, field + 1, platform::GeneralNumberText(y));
        // The write reads the control point back and places the image corners from its text.
        model::CommitDbfRecord(layer, record - 1);
    }
    if (model::LayerTable[layer].TableWindowOpen) view::MainForm().RefTableNo(layer);
}

// The chosen vertex lands on the target and the rest of the part keeps its shape, because the
// difference between the two is applied to the whole part.
void MovePartTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                double z) {
    Offsets o;
    if (!isLoaded(layer) || !offsetsTo(layer, record, part, vertex, x, y, flags, m, z, o)) return;
    MovePartBy(layer, record, part, o.dx, o.dy, flags, o.dm, o.dz);
}

void MovePartBy(long layer, long record, long part, double dx, double dy, int flags, double dm, double dz) {
    if (!isLoaded(layer) || !model::CountedFeature(layer, record)) return;
    shiftPart(layer, record, part, {dx, dy, dm, dz}, flags);
    const model::ShpFeature* f = model::CountedFeature(layer, record);
    // The box is recalculated and not shifted as in shiftFeature, since the other parts of the
    // feature stay where they are.
    if (f && MovableAxes(f->ShapeType) != 0) model::RecalcFeatureExtent(layer, record);
    flagLayer(layer);
}

void MoveFeatureTo(long layer, long record, long part, long vertex, double x, double y, int flags, double m,
                   double z) {
    Offsets o;
    if (!isLoaded(layer) || !offsetsTo(layer, record, part, vertex, x, y, flags, m, z, o)) return;
    MoveFeatureBy(layer, record, o.dx, o.dy, flags, o.dm, o.dz);
}

void MoveFeatureBy(long layer, long record, double dx, double dy, int flags, double dm, double dz) {
    if (!isLoaded(layer) || !model::CountedFeature(layer, record)) return;
    shiftFeature(layer, record, {dx, dy, dm, dz}, flags);
    model::CalcFeatureCentre(layer, record);
    flagLayer(layer);
}

// Moves the selected features of layer by the offset that brings the chosen vertex of editLayer
// onto the target. The offset is taken once, before the loop, because the loop may move that very
// vertex and a later reading would give 0.
void MoveSelectedTo(long layer, long editLayer, long record, long part, long vertex, double x, double y,
                    int flags, double m, double z) {
    if (!isLoaded(layer) || refusesOtherImageLayer(layer, editLayer)) return;
    Offsets o;
    if (!offsetsTo(editLayer, record, part, vertex, x, y, flags, m, z, o)) return;
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r) {
        if (model::IsFeatureSelected(layer, r)) {
            shiftFeature(layer, r, o, flags);
        } else if (layer == editLayer && r == record) {
            // The edited feature that is not selected follows with its chosen vertex only.
            MoveVertexTo(editLayer, record, part, vertex, x, y, flags, m, z);
        } else {
            // Features left alone skip the centre and the flag, so a layer in which nothing moved
            // is not marked as modified.
            continue;
        }
        model::CalcFeatureCentre(layer, r);
        flagLayer(layer);
    }
}

void MoveAllFeaturesTo(long layer, long editLayer, long record, long part, long vertex, double x, double y,
                       int flags, double m, double z) {
    Offsets o;
    if (!isLoaded(layer) || refusesOtherImageLayer(layer, editLayer) ||
        !offsetsTo(editLayer, record, part, vertex, x, y, flags, m, z, o))
        return;
    MoveAllFeaturesBy(layer, editLayer, o.dx, o.dy, flags, o.dm, o.dz);
}

void MoveSelectedBy(long layer, long editLayer, long record, double dx, double dy, int flags, double dm,
                    double dz) {
    if (!isLoaded(layer) || refusesOtherImageLayer(layer, editLayer)) return;
    const Offsets o{dx, dy, dm, dz};
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r) {
        // The edited feature goes along whole even when it is not selected, unlike in
        // MoveSelectedTo, because no vertex is passed here.
        if (!model::IsFeatureSelected(layer, r) && !(layer == editLayer && r == record)) continue;
        shiftFeature(layer, r, o, flags);
        model::CalcFeatureCentre(layer, r);
        flagLayer(layer);
    }
}

void MoveAllFeaturesBy(long layer, long editLayer, double dx, double dy, int flags, double dm, double dz) {
    if (!isLoaded(layer) || refusesOtherImageLayer(layer, editLayer)) return;
    const Offsets o{dx, dy, dm, dz};
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r) {
        shiftFeature(layer, r, o, flags);
        model::CalcFeatureCentre(layer, r);
    }
    flagLayer(layer);
}

// Called in pairs around a move: the first call puts the undo step's selection in place, the
// second swaps the current one back.
void SwapSelectionFor(SelectionSource source, long layer) {
    if (source == SelectionSource::UndoStep) view::SwapUndoSelection(layer);
}

// Scope 0 moves the vertex, 1 its part, 2 its feature, 3 the selected and 4 all features of the
// editing layer; 5 and 6 widen 3 and 4 to the other visible loaded layers. Another value moves
// nothing.
void MoveToByScope(int scope, long editLayer, long record, long part, long vertex, double x, double y,
                   int flags, double m, double z, SelectionSource selection) {
    auto selected = [&](long layer) {
        SwapSelectionFor(selection, layer);
        MoveSelectedTo(layer, editLayer, record, part, vertex, x, y, flags, m, z);
        SwapSelectionFor(selection, layer);
    };
    switch (scope) {
    case 0:
        MoveVertexTo(editLayer, record, part, vertex, x, y, flags, m, z);
        break;
    case 1:
        MovePartTo(editLayer, record, part, vertex, x, y, flags, m, z);
        break;
    case 2:
        MoveFeatureTo(editLayer, record, part, vertex, x, y, flags, m, z);
        break;
    case 3:
    case 5:
        // The editing layer comes last, here and in scope 6. Each call measures the offset from
        // its chosen vertex, which lies on the target once it has moved and would then give the
        // other layers an offset of 0.
        if (scope == 5)
            for (long l = 1; l <= model::LayerCount; ++l)
                if (l != editLayer && isVisibleLoaded(l)) selected(l);
        selected(editLayer);
        break;
    case 4:
    case 6:
        if (scope == 6)
            for (long l = 1; l <= model::LayerCount; ++l)
                if (l != editLayer && isVisibleLoaded(l))
                    MoveAllFeaturesTo(l, editLayer, record, part, vertex, x, y, flags, m, z);
        MoveAllFeaturesTo(editLayer, editLayer, record, part, vertex, x, y, flags, m, z);
        break;
    default:
        break;
    }
}

// The offsets are given, so no layer depends on the position of another and the order of the
// layers does not matter. Scope 0 acts like 1, as no vertex is passed.
void MoveByScope(int scope, long editLayer, long record, long part, double dx, double dy, int flags,
                 double dm, double dz, SelectionSource selection) {
    auto selected = [&](long layer) {
        SwapSelectionFor(selection, layer);
        MoveSelectedBy(layer, editLayer, record, dx, dy, flags, dm, dz);
        SwapSelectionFor(selection, layer);
    };
    switch (scope) {
    case 0:
    case 1:
        MovePartBy(editLayer, record, part, dx, dy, flags, dm, dz);
        break;
    case 2:
        MoveFeatureBy(editLayer, record, dx, dy, flags, dm, dz);
        break;
    case 3:
        selected(editLayer);
        break;
    case 4:
        MoveAllFeaturesBy(editLayer, editLayer, dx, dy, flags, dm, dz);
        break;
    case 5:
        for (long l = 1; l <= model::LayerCount; ++l)
            if (l != editLayer && isVisibleLoaded(l)) selected(l);
        selected(editLayer);
        break;
    case 6:
        for (long l = 1; l <= model::LayerCount; ++l)
            if (isVisibleLoaded(l)) MoveAllFeaturesBy(l, editLayer, dx, dy, flags, dm, dz);
        break;
    default:
        break;
    }
}

// Ends a command after its engine calls. Selections are saved only for a recorded step made with
// the move settings (bit 2 of keys) whose scope depends on them: scope 3 needs the editing
// layer's, scope 5 that of every layer.
void FinishEditCommand(bool recorded, long editLayer, int keys, int scope) {
    for (long i = 1; i <= model::LayerCount; ++i) {
        if (model::LayerTable[i].Shape.ExtentPending) model::RecalcLayerExtent(i);
        if (recorded && (keys & 2) && ((scope == 3 && i == editLayer) || scope == 5))
            view::SaveUndoSelection(i);
    }
}

// Puts the move command and the move settings back to their start values. The hook and the
// listener are dropped along with the open flags, so later calls do not reach a window through
// them.
void ClearMoveState() {
    MoveMode = 0;
    MoveHoverState = 0;
    MoveStartM = 0;
    MoveStartZ = 0;
    MoveOpenValues = {};
    MoveKeyState = 0;
    MoveFormOpen = false;
    RefMoveHook = nullptr;
    view::MoveScopeSetting = 0;
    view::MoveSettingsOpen = false;
    view::MoveScopeListener = nullptr;
}

void RefMoveIfOpen() {
    if (MoveFormOpen && RefMoveHook) RefMoveHook();
}

} // namespace editing
