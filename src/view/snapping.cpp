/*
 * Finds the vertices that move together and the point a dragged vertex should snap to. The
 * functions work through the shared MapViewState: HitTestFeature leaves its hit in PickResult,
 * which is then compared, appended to MoveList or copied to SnapResult. Each new hit test
 * overwrites PickResult, so values needed later are copied first. Bits of the mouse KeyState
 * decide which of the searches run at all.
 */
#include "view/snapping.h"

#include "model/layer_table.h"
#include "model/pivot_angle.h"
#include "model/selection_bits.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/picking.h"

#include <cmath>
#include <cstddef>

namespace view {

namespace {

constexpr double Pi = 3.14159265358979;

// n is the index of the last entry, -1 for an empty list. Collecting from empty therefore stops at
// n = 99, when the list holds 100 entries.
bool moveListFull(long n) {
    return (n > 0 && n % 99 == 0) || n > 120;
}

bool isHit(std::uint8_t kind) {
    return kind == HitSegment || kind == HitVertex;
}

} // namespace

void SetMoveScope(int scope) {
    // Stored before the listener is told, so a listener that reads the setting sees the new value.
    MoveScopeSetting = static_cast<std::uint8_t>(scope);
    if (MoveScopeListener) MoveScopeListener(scope);
}

int MoveScopeAtLeastPart() {
    // Goes through SetMoveScope so that the listener hears of the raise from 0 to 1 too.
    if (MoveScopeSetting == 0) SetMoveScope(1);
    return MoveScopeSetting;
}

// Compares the four indices only; the kind of hit and its coordinates play no part.
bool IsPickAtVertex(long layer, long feature, long part, long vertex) {
    const PickHit& r = MapViewState.PickResult;
    return r.Layer == layer && r.Feature == feature && r.Part == part && r.Vertex == vertex;
}

bool IsPickInMoveList() {
    const MapViewStateRecord& s = MapViewState;
    if (s.MoveList.empty()) return false;
    const PickHit& r = s.PickResult;
    for (const PickHit& e : s.MoveList)
        if (e.Layer == r.Layer && e.Feature == r.Feature && e.Part == r.Part && e.Vertex == r.Vertex)
            return true;
    // With a scope above 2 and key bit 2 on, a selected feature counts as moving with the list
    // even where its vertex is not an entry. An empty list has already answered false.
    return MoveScopeSetting > 2 && (s.MapMouseState.KeyState & 2) != 0 &&
           model::IsFeatureSelected(r.Layer, r.Feature);
}

// With key bit 1 on, gathers the vertices hit in each feature of layer, provided it is editable;
// otherwise adds just the given vertex, and only when layer is the edited layer. keySource says
// where the key bits come from: 1 the mouse state, 2 keyBits, 3 their sum, anything else none.
void CollectMoveVertices(long layer, long editLayer, long feature, long part, long vertex, int keySource,
                         int keyBits) {
    MapViewStateRecord& s = MapViewState;
    if (!model::IsLayerSlot(layer) || !model::IsLayerSlot(editLayer)) return;
    const int mouseKeys = s.MapMouseState.KeyState;
    const int keys = keySource == 1   ? mouseKeys
                     : keySource == 2 ? keyBits
                     : keySource == 3 ? mouseKeys + keyBits
                                      : 0;
    long n = static_cast<long>(s.MoveList.size()) - 1;

    if (keys & 1) {
        SetPickTolerance(editLayer, 1, 0);
        const model::LayerRecord& lr = model::LayerTable[layer];
        bool limited = false;
        if (lr.Editable) {
            const bool imageIntoShape = model::LayerTable[editLayer].LoadState == model::LayerShapeLoaded &&
                                        lr.LoadState == model::LayerImageLoaded;
            for (long r = 0; r <= lr.Shape.FeatureCount && !limited; ++r) {
                HitTestFeature(layer, r, 0, 0);
                while (s.PickResult.Kind == HitVertex) {
                    // A copy is needed because the search below overwrites PickResult, while its
                    // position is still compared with the new hit.
                    const PickHit hit = s.PickResult;
                    if (hit.Feature != 0 && !imageIntoShape) {
                        if (moveListFull(n)) {
                            LogMessage(MoveListLimitNotice);
                            limited = true;
                            break;
                        }
                        n += 1;
                        s.MoveList.push_back(hit);
                    }
                    // Goes on one vertex further in the same part: after a hit on vertex 4 it
                    // starts at 5, so a hit on 7 is new, while 4 again ends this feature.
                    HitTestFeature(layer, r, hit.Part, hit.Vertex + 1);
                    // The search from past the last vertex finds that vertex again (and a point
                    // feature always finds its point): only a hit further on is a new vertex.
                    const PickHit& next = s.PickResult;
                    if (next.Kind == HitVertex &&
                        !(next.Part > hit.Part || (next.Part == hit.Part && next.Vertex > hit.Vertex)))
                        break;
                }
            }
        }
        // Only a sweep cut short by the limit goes on to the single vertex below.
        if (!limited) return;
    }

    if (layer != editLayer) return;
    SetPickTolerance(editLayer, 1, 0);
    HitTestFeature(editLayer, feature, 0, 0);
    // The vertex is added only when the test really hits the one asked for, not another vertex of
    // the feature near the pointer.
    if (s.PickResult.Kind == HitVertex && IsPickAtVertex(editLayer, feature, part, vertex))
        s.MoveList.push_back(s.PickResult);
}

// Moves the vertex so that its edge lines up with the edge before it, or stands at a right angle
// to it. Here p is the vertex, a the point before it and b the one before that, wrapping round at
// the start of the part. The early returns leave SnapResult unchanged.
void SnapVertexAngleGuide(long layer, long feature, long part, long vertex) {
    MapViewStateRecord& s = MapViewState;
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& lr = model::LayerTable[layer];
    if (!lr.Visible || lr.LoadState == model::LayerNotLoaded || (s.MapMouseState.KeyState & 4) == 0) return;
    if (feature < 0 || static_cast<std::size_t>(feature) >= lr.Shape.Features.size()) return;
    const model::ShpFeature& f = lr.Shape.Features[static_cast<std::size_t>(feature)];
    if (part < 0 || static_cast<std::size_t>(part) >= f.Parts.size()) return;
    const model::ShpPart& pt = f.Parts[static_cast<std::size_t>(part)];
    // The smaller of the declared and the stored number of points, so that an index below count is
    // within both.
    long count = pt.NumPoints < static_cast<long>(pt.Points.size()) ? pt.NumPoints
                                                                    : static_cast<long>(pt.Points.size());
    if (vertex < 0 || vertex >= count) return;

    PickHit& out = s.SnapResult;
    out.Kind = HitVertex;
    out.Layer = static_cast<std::int32_t>(layer);
    out.Feature = static_cast<std::int32_t>(feature);
    out.Part = static_cast<std::int32_t>(part);
    out.Vertex = static_cast<std::int32_t>(vertex);

    auto before = [count](long i) { return i == 0 ? count - 1 : i - 1; };
    const model::ShpPoint p = pt.Points[static_cast<std::size_t>(vertex)];
    const long ia = before(vertex);
    const model::ShpPoint a = pt.Points[static_cast<std::size_t>(ia)];
    const model::ShpPoint b = pt.Points[static_cast<std::size_t>(before(ia))];
    double x = p.X, y = p.Y;
    if (count >= 3) {
        const double ang = model::AngleAtPivot(a.X, a.Y, b.X, b.Y, p.X, p.Y);
        // d is the turn that brings ang to the nearest of 0, 90, 180, -90 and -180 degrees: 30
        // gives -30, 80 gives 10, 170 gives 10 and -80 gives -10. Exactly 45 goes to 90, and -45
        // to -90.
        double d = 0;
        if (ang > 0 && ang < 45)
            d = -ang;
        else if (ang >= 45 && ang <= 135)
            d = 90 - ang;
        else if (ang > 135)
            d = 180 - ang;
        else if (ang > -45 && ang <= 0)
            d = -ang;
        else if (ang >= -135 && ang <= -45)
            d = -ang - 90;
        else
            d = -ang - 180;
        model::RotatePoint(x, y, a.X, a.Y, d * Pi / 180);
    } else if (std::fabs(p.Y - a.Y) > std::fabs(p.X - a.X)) {
        // With fewer than three points there is no earlier edge, so the edge is made vertical or
        // horizontal, whichever is closer: from a = (0, 0), p = (10, 3) becomes (10, 0).
        x = a.X;
    } else {
        y = a.Y;
    }
    out.X = x;
    out.Y = y;
    // A vertex that is already in line needs no guide; a part with a single point also ends here,
    // as a is then p itself.
    if (x == p.X && y == p.Y) out.Kind = HitNone;
}

// Looks through the features of snapLayer for the first segment or vertex under the pointer that
// is not itself being moved, and copies it to SnapResult. When nothing is found only PickResult is
// marked as no hit; SnapResult keeps its old content.
void FindSnapTarget(int mode, long snapLayer, long editLayer, long feature, long part, long vertex) {
    MapViewStateRecord& s = MapViewState;
    if ((s.MapMouseState.KeyState & 1) == 0 || !model::IsLayerSlot(snapLayer)) return;
    const model::LayerRecord& lr = model::LayerTable[snapLayer];
    if (!lr.Selectable) return;
    PickHit& r = s.PickResult;
    if (mode != 12 && mode != 14 && mode != 15) {
        r.Kind = HitNone;
        return;
    }
    auto excluded = [&]() {
        // Mode 15 leaves out the whole move list, modes 12 and 14 only the one edited vertex.
        return mode == 15 ? IsPickInMoveList() : IsPickAtVertex(editLayer, feature, part, vertex);
    };
    for (long f = 0; f <= lr.Shape.FeatureCount; ++f) {
        r.Part = 0;
        // Starting at -1 makes the first search begin at vertex 0.
        r.Vertex = -1;
        for (;;) {
            // Kept because the hit test overwrites r: the second search needs the same start, and
            // the test for progress compares against it.
            const long p = r.Part, v = r.Vertex;
            SetPickTolerance(editLayer, 1, 1);
            HitTestFeature(snapLayer, f, p, v + 1);
            if (isHit(r.Kind) && !excluded()) {
                s.SnapResult = r;
                return;
            }
            if (r.Kind == HitVertex) {
                // The edited vertex itself: look again with the bare pick box for vertices, so that
                // a segment or another vertex under the pointer can still be found.
                SetPickTolerance(editLayer, 0, 1);
                HitTestFeature(snapLayer, f, p, v + 1);
                if (isHit(r.Kind)) {
                    if (!excluded()) {
                        s.SnapResult = r;
                        return;
                    }
                    // Modes 12 and 14 give up on this feature after a second excluded hit; mode 15
                    // may have several excluded vertices in a row and searches on behind this one.
                    if (mode != 15) break;
                }
            }
            const bool advanced = r.Part > p || (r.Part == p && r.Vertex > v);
            // Without a step forward the next search would start at the same place again and the
            // loop would not end.
            if (!advanced) break;
        }
    }
    r.Kind = HitNone;
}

} // namespace view
