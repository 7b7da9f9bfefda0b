/*
 * Collects the points for a surface from a layer's vertices into SurfaceState. LoadSurfacePoints
 * walks the taken features twice: first to refuse unusable points and to fix the height range,
 * sort origin and row order, then to file the points with AddSortPoint. In mode 1, and in mode 2
 * with rows out of order, they wait in the form's sort list until PrepareSurfacePoints sorts them
 * and drops repeats; otherwise they go straight into SurfacePoints. PrepareSurfacePoints therefore
 * has to run after loading. Points are numbered from 1, slot 0 being a placeholder.
 */
#include "terrain/surface_points.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace terrain {

namespace {

// The two tolerances below apply to scaled coordinates: with this scale, 0.005 corresponds to
// 5e-11 of a unit in the layer.
constexpr double GeographicScale = 100000000.0;
constexpr double RowTolerance = 0.000001;
constexpr double RepeatDistance = 0.005;

// Criteria 1 takes all features, 2 the selected ones and 3 the others; a different value takes
// none.
bool featureTaken(long layer, long feature, int criteria) {
    if (criteria == 1) return true;
    const bool selected = model::IsFeatureSelected(layer, feature);
    return (criteria == 2 && selected) || (criteria == 3 && !selected);
}

// The number in field of the row in the record buffer; fallback when the text is no number. Number
// fields are shown with the locale's separator; a number kept in a text field is read as the table
// stores numbers, with ".", and otherwise as typed in the locale.
double fieldHeight(long layer, long field, double fallback) {
    const std::string text = model::GetDbfFieldText(layer, static_cast<int>(field));
    const auto& fields = model::LayerTable[layer].Table.Fields;
    const bool numeric = field >= 0 && field < static_cast<long>(fields.size()) &&
                         model::isNumericFieldType(fields[static_cast<std::size_t>(field)].FieldType);
    double value = 0;
    if (!numeric && platform::ParseLocaleNumber(text, '.', value) == platform::NumberParse::Ok) return value;
    if (platform::TryParseLocaleNumber(text, value)) return value;
    return fallback;
}

// Depends on the sort origin, so distances can be compared with each other only while that origin
// stays fixed.
double originDistance(double x, double y) {
    return model::Distance2D(SurfaceState.SortOriginX, SurfaceState.SortOriginY, x, y);
}

// Leaves an empty but valid list: the placeholder and a count of 0. Layer 0 means that the caller
// has no busy mark to take off.
void abortLoading(long layer, SurfaceForm& form) {
    SurfaceState.SurfaceAbort = 1;
    SurfaceState.SurfacePointCount = 0;
    SurfaceState.SurfacePoints.assign(1, SurfacePoint{});
    form.LstSort.clear();
    if (layer != 0) model::SetLayerBusy(layer, false, std::string());
}

// Calls visit(x, y, z) for every vertex of the taken features, in stored order, advancing the
// progress by 0.5 per taken feature and yielding after every feature. False when visit failed.
template <typename Visit>
bool eachTakenVertex(long layer, long heightField, int criteria, SurfaceForm& form, Visit visit) {
    model::LayerRecord& r = model::LayerTable[layer];
    const double scale = SurfaceState.SurfaceScale;
    // Type 31 is handled as having no heights, as in GetPointHeight.
    const bool zType = model::HasZValues(r.Shape.WorkShapeType) && r.Shape.WorkShapeType != 31;
    // Kept outside the loops because it is the fallback for a field without a number: such a
    // feature takes the height used just before it. Field heights 12, unreadable and 15 give 12,
    // 12 and 15. Each pass starts again at 0, so both passes see the same heights.
    double height = 0;
    for (long f = 1; f <= r.Shape.FeatureCount; ++f) {
        if (!model::IsFeatureDeleted(layer, f) && featureTaken(layer, f, criteria)) {
            const model::ShpFeature& feature = r.Shape.Features[static_cast<std::size_t>(f)];
            if (heightField != 0) model::ReadDbfRecord(layer, f - 1);
            for (const model::ShpPart& part : feature.Parts) {
                for (long v = 0; v < part.NumPoints && v < static_cast<long>(part.Points.size()); ++v) {
                    if (heightField != 0)
                        height = fieldHeight(layer, heightField, height);
                    else
                        height = zType && v < static_cast<long>(part.Z.size())
                                     ? part.Z[static_cast<std::size_t>(v)]
                                     : 0.0;
                    const model::ShpPoint& p = part.Points[static_cast<std::size_t>(v)];
                    if (!visit(p.X * scale, p.Y * scale, height)) return false;
                }
            }
            form.advance(0.5);
        }
        // Runs for skipped features too. A stop ends the loop but still returns true, so the
        // points visited so far are kept.
        platform::DoEvents();
        if (SurfaceState.SurfaceStop) break;
    }
    return true;
}

// x and y arrive scaled; dividing by scale shows them in the layer's own units.
std::string PointRefusal(double x, double y, double z, double scale) {
    if (!std::isfinite(z)) return "a point has a height that is no finite number";
    if (!std::isfinite(x) || !std::isfinite(y)) return "a point has a coordinate that is no finite number";
    return "the point " + platform::GeneralNumberText(x / scale) + " , " +
           platform::GeneralNumberText(y / scale) + " lies beyond " +
           platform::GeneralNumberText(SurfaceCoordinateLimit / scale) +
           " from the origin of the coordinates";
}

} // namespace

// A NaN or infinite x or y fails the limit comparison by itself; z has no limit and needs its own
// test.
bool IsUsableSurfacePoint(double x, double y, double z) {
    return std::isfinite(z) && std::fabs(x) <= SurfaceCoordinateLimit &&
           std::fabs(y) <= SurfaceCoordinateLimit;
}

// Judges by the extent in the file header. X from 10 to 12 and Y from 45 to 47 give the large
// scale; X reaching 500000 gives 1. All four bounds have to fit.
void SetSurfaceScale(long layer) {
    const model::ShpFileHeader& h = model::LayerTable[layer].Shape.ShpHeader;
    const bool geographic = h.Xmin >= -360 && h.Xmax <= 360 && h.Ymin >= -180 && h.Ymax <= 180;
    SurfaceState.SurfaceScale = geographic ? GeographicScale : 1.0;
}

// fallback is returned for an invalid layer or a field without a number. With field 0 the stored Z
// is used, and a missing feature, part or vertex gives 0 instead.
double GetPointHeight(long layer, long feature, long part, long vertex, long field, double fallback) {
    if (!model::IsLayerSlot(layer)) return fallback;
    if (field != 0) {
        model::ReadDbfRecord(layer, feature - 1);
        return fieldHeight(layer, field, fallback);
    }
    const model::LayerShpState& s = model::LayerTable[layer].Shape;
    if (!model::HasZValues(s.WorkShapeType) || s.WorkShapeType == 31) return 0;
    if (feature < 1 || feature >= static_cast<long>(s.Features.size())) return 0;
    const auto& parts = s.Features[static_cast<std::size_t>(feature)].Parts;
    if (part < 0 || part >= static_cast<long>(parts.size())) return 0;
    const auto& z = parts[static_cast<std::size_t>(part)].Z;
    return vertex >= 0 && vertex < static_cast<long>(z.size()) ? z[static_cast<std::size_t>(vertex)] : 0.0;
}

// The sort origin is the upper left corner, smallest X and largest Y, rounded to whole units. A
// first point (10.4, 20.6) gives (10, 21), and (9.7, 19) after it leaves that unchanged. The
// caller passes first as true for the first point, and it is cleared here.
void UpdateSurfaceExtent(bool& first, double x, double y, double z) {
    SurfaceStateRecord& s = SurfaceState;
    if (first) {
        first = false;
        s.SortOriginX = std::round(x);
        s.SortOriginY = std::round(y);
        s.SurfaceMinZ = z;
        s.SurfaceMaxZ = z;
        s.PreviousX = x;
        s.PreviousY = y;
        s.PointsOutOfRowOrder = false;
        return;
    }
    s.SortOriginX = std::round(std::min(s.SortOriginX, x));
    s.SortOriginY = std::round(std::max(s.SortOriginY, y));
    s.SurfaceMinZ = std::min(s.SurfaceMinZ, z);
    s.SurfaceMaxZ = std::max(s.SurfaceMaxZ, z);
    // Row order means Y falling from row to row and X not falling within a row. (1, 9), (2, 9),
    // (1, 8) keeps it; (2, 9), (1, 9) breaks it. One break settles the matter, so later points are
    // not tested.
    if (!s.PointsOutOfRowOrder) {
        const bool lowerRow = s.PreviousY - y > RowTolerance;
        if (!lowerRow) {
            const bool higher = y - s.PreviousY > RowTolerance;
            const bool leftInRow = std::abs(y - s.PreviousY) <= RowTolerance && s.PreviousX > x;
            if (higher || leftInRow) s.PointsOutOfRowOrder = true;
        }
    }
    s.PreviousX = x;
    s.PreviousY = y;
}

// A mode outside 1 to 3 clears the list but leaves its former Mode.
void PrepareSortList(int mode, SurfaceForm& form) {
    form.LstSort.clear();
    if (mode >= 1 && mode <= 3) form.LstSort.Mode = mode;
}

void AddSortPoint(int mode, double x, double y, double z, SurfaceForm& form) {
    SurfaceStateRecord& s = SurfaceState;
    // Mode 1 sorts by distance from the origin. Mode 2 needs the list just when the first pass
    // found rows out of order, so that pass must be complete before the first point is added.
    if (mode == 1 || (mode == 2 && s.PointsOutOfRowOrder)) {
        form.LstSort.Items.push_back({mode == 1 ? originDistance(x, y) : 0.0, x, y, z});
        return;
    }
    if (mode != 2 && mode != 3) return;
    s.SurfacePointCount += 1;
    // Grows with 5000 spare slots: the first point needs slot 1 of a vector of one, which becomes
    // 5001 long. The size can thus exceed the number of points, and SurfacePointCount is the
    // figure to go by.
    if (s.SurfacePointCount >= static_cast<long>(s.SurfacePoints.size()))
        s.SurfacePoints.resize(static_cast<std::size_t>(s.SurfacePointCount) + 5000);
    s.SurfacePoints[static_cast<std::size_t>(s.SurfacePointCount)] = {x, y, static_cast<float>(z)};
}

void LoadSurfacePoints(long layer, int mode, long heightField, int criteria, SurfaceForm& form) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState <= 0) return;
    SurfaceStateRecord& s = SurfaceState;
    model::SetLayerBusy(layer, true, "Loading Points Information");
    form.setStatus("Loading Points Information");
    PrepareSortList(mode, form);
    s.SurfaceMinZ = 0;
    s.SurfaceMaxZ = 0;
    s.SurfacePointCount = 0;
    s.SurfacePoints.assign(1, SurfacePoint{});
    // Has to come before the first pass, since eachTakenVertex reads the scale when it starts.
    SetSurfaceScale(layer);

    // The first pass fixes SortOrigin and the row-order check before any key is made, and refuses
    // points the triangulation's grids cannot hold.
    bool first = true;
    long counted = 0;
    std::string refused;
    eachTakenVertex(layer, heightField, criteria, form, [&](double x, double y, double z) {
        if (!IsUsableSurfacePoint(x, y, z)) {
            refused = PointRefusal(x, y, z, s.SurfaceScale);
            return false;
        }
        UpdateSurfaceExtent(first, x, y, z);
        ++counted;
        return true;
    });
    if (!refused.empty()) {
        view::LogMessage(" *** Sorry : " + refused + " , Loading Points of Layer " +
                         model::LayerTable[layer].Name + " has been canceled *** ");
        abortLoading(layer, form);
        s.SurfaceAbortText = "No Surface has been Built : " + refused;
        return;
    }
    // When just a part of the features is taken and the bar is still below a fifth, its maximum is
    // set anew from the points counted: 1000 points give 4000.
    if (criteria != 1 && form.ProgValue < 0.2 * form.ProgMax)
        form.setProgress(form.ProgMin, form.ProgValue, 4.0 * counted);

    form.setStatus("Loading Points");
    bool filed = true;
    try {
        // This visit always returns true, so filed turns false through a failed allocation and not
        // through a refused point.
        filed = eachTakenVertex(layer, heightField, criteria, form, [&](double x, double y, double z) {
            AddSortPoint(mode, x, y, z, form);
            return true;
        });
    } catch (const std::bad_alloc&) {
        filed = false;
    } catch (const std::length_error&) {
        filed = false;
    }
    if (!filed) {
        abortLoading(layer, form);
        return;
    }
    model::SetLayerBusy(layer, false, std::string());
}

// Looks back from point i while the distance from the origin is exactly equal, which relies on
// points of equal distance lying next to each other. Equal distance alone is no repeat: from
// origin (0, 10), the points (3, 10) and (0, 7) both lie 3 away but about 4.24 apart, so both
// stay.
bool IsDistinctPoint(long i) {
    const auto& p = SurfaceState.SurfacePoints;
    const SurfacePoint& pi = p[static_cast<std::size_t>(i)];
    const double di = originDistance(pi.X, pi.Y);
    for (long j = i - 1; j >= 1; --j) {
        const SurfacePoint& pj = p[static_cast<std::size_t>(j)];
        if (originDistance(pj.X, pj.Y) != di) break;
        if (model::Distance2D(pj.X, pj.Y, pi.X, pi.Y) < RepeatDistance) return false;
    }
    return true;
}

void SwapSurfacePoints(long a, long b) {
    std::swap(SurfaceState.SurfacePoints[static_cast<std::size_t>(a)],
              SurfaceState.SurfacePoints[static_cast<std::size_t>(b)]);
}

// Sorts the slots first to last, both included, by exchanging neighbours until a pass changes
// nothing. Equal X values are not exchanged, so they keep their order and the loop ends.
void SortPointsByX(long first, long last) {
    auto& p = SurfaceState.SurfacePoints;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (long k = first; k < last; ++k)
            if (p[static_cast<std::size_t>(k)].X > p[static_cast<std::size_t>(k + 1)].X) {
                SwapSurfacePoints(k, k + 1);
                swapped = true;
            }
    }
}

void PrepareSurfacePoints(long /*layer*/, int mode, SurfaceForm& form) {
    SurfaceStateRecord& s = SurfaceState;
    form.setStatus("Preparing Tin Surface(s)");
    // In these cases AddSortPoint has already put the points into SurfacePoints, and the sort list
    // is empty.
    if (mode == 3 || (mode == 2 && !s.PointsOutOfRowOrder)) return;
    // Rows of mode 2 come out of the sorter already in rising X (SurfaceSortList::sort), so no row
    // needs sorting again here.
    form.LstSort.sort();
    const auto& items = form.LstSort.Items;
    s.SurfacePointCount = 0;
    try {
        s.SurfacePoints.assign(1, SurfacePoint{});
        // Room for the placeholder and all items is taken here, so the push_back calls below do
        // not allocate and the catch covers the one place where memory can run out.
        s.SurfacePoints.reserve(items.size() + 1);
    } catch (const std::bad_alloc&) {
        abortLoading(0, form);
        return;
    }
    for (const SurfaceSortList::Item& item : items) {
        // The point is put in the next slot first, because IsDistinctPoint compares slots; a
        // repeat is taken out again and the count stays.
        s.SurfacePoints.push_back({item.X, item.Y, static_cast<float>(item.Z)});
        if (IsDistinctPoint(s.SurfacePointCount + 1))
            s.SurfacePointCount += 1;
        else
            s.SurfacePoints.pop_back();
        platform::DoEvents();
        // A stop keeps the points accepted so far.
        if (s.SurfaceStop) break;
        form.advance(0.2);
    }
    s.SurfacePoints.resize(static_cast<std::size_t>(s.SurfacePointCount) + 1);
    // items refers to the list's own storage, so the list is cleared after the loop and not
    // before.
    form.LstSort.clear();
}

} // namespace terrain
