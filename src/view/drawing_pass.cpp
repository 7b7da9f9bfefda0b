/*
 * Runs the map's drawing passes: one routine sets the target, clears the picture, computes the
 * window, picks, then draws images, layers and edit vertices in that order. Its wrappers differ in
 * the pick they ask for, the action they run and whether the zoom history gets an entry
 * afterwards. The view record is the shared state; its scale and target box go in by reference and
 * so can come back changed. The zoom functions for a layer or a selection just prepare that box
 * and leave the pass to the caller, while switching the output target saves and restores the
 * screen's window.
 */
#include "view/drawing_pass.h"

#include "model/layer_table.h"
#include "model/ring_edges.h"
#include "model/selection_bits.h"
#include "platform/earth/earth_link.h"
#include "platform/service_slot.h"
#include "view/box_union.h"
#include "view/draw_picture_dc.h"
#include "view/drawing_layer.h"
#include "view/feature_drawing.h"
#include "view/map_view_state.h"
#include "view/picking.h"
#include "view/screen_metrics.h"
#include "view/undo_store.h"
#include "view/view_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace view {

namespace {

platform::ServiceSlot<MapPictures> picturesSlot;
platform::ServiceSlot<MapBackdrop> backdropSlot;

// The map state's redraws, done by this pass.
class PassRedraw final : public MapRedraw {
public:
    void RedrawMap() override { RedrawMapPass(); }
    void RedrawToWindowNoHistory() override { RedrawToWindowNoHistoryPass(); }
};

// None leaves the last pick result alone, All asks every shown layer, and Top stops at the first
// layer that reports a hit.
enum class PassPick { None, All, Top };

bool shownLayer(const model::LayerRecord& lr) {
    return lr.Visible && lr.LoadState != model::LayerNotLoaded;
}

void runPass(PassPick pick, int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
             double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin, double x1,
             double y1, double x2, double y2) {
    MapViewStateRecord& s = MapViewState;
    // Set before anything draws, because GrphDrawTarget reads it at each call to choose between
    // the map picture and the canvas.
    s.DrawTarget = static_cast<std::uint8_t>(target);
    if (target == OutputScreen || target == OutputPrinter) mapPictures().ClearDrawPicture();
    if (pick != PassPick::None) s.PickResult.Kind = HitNone;
    // A redraw-only pass, or one without layers, keeps the window computed earlier.
    if (model::LayerCount > 0 && action != ViewRedrawOnly)
        ComputeMapWindow(action, unitsPerPixel, pixelsWide, pixelsHigh, targetXMin, targetYMax, targetXMax,
                         targetYMin, x1, y1, x2, y2);
    // Drawn after the clearing and before the layers, so the backdrop lies beneath them.
    if (s.DrawTarget == OutputScreen && platform::GESynced) mapBackdrop().DrawGoogleEarthBackdrop();

    if (pick == PassPick::All) {
        for (long i = 1; i <= model::LayerCount; ++i)
            if (shownLayer(model::LayerTable[i])) PickAllFeatures(i);
    } else if (pick == PassPick::Top) {
        // Layer 1 is drawn last and lies on top: it is asked first.
        for (long i = 1; i <= model::LayerCount && s.PickResult.Kind == HitNone; ++i)
            if (shownLayer(model::LayerTable[i])) PickTopFeature(i);
        // A miss is copied too: with Kind at HitNone the former edit target is dropped and no
        // vertices are drawn below.
        s.EditTarget = s.PickResult;
    }

    // Images lie under every vector drawing, whatever their place in the list.
    for (long i = model::LayerCount; i >= 1; --i) {
        const model::LayerRecord& lr = model::LayerTable[i];
        if (lr.Visible && lr.LoadState == model::LayerImageLoaded) DrawImageLayer(i);
    }
    for (long i = model::LayerCount; i >= 1; --i) {
        // The cache key holds kind, layer and class but no colours. Without the reset a style
        // changed since the last pass would still match and the old pen and brush would be used.
        ResetGrphStyleCache();
        if (!shownLayer(model::LayerTable[i])) continue;
        DrawLayer(i);
        const PickHit& e = s.EditTarget;
        // Vertices are drawn straight after their own layer, so layers with a lower number can
        // cover them. Image and printer output gets them only in a picking pass.
        if (e.Kind != HitNone && e.Layer == i && (s.DrawTarget == OutputScreen || pick != PassPick::None))
            DrawFeatureVertices(i, e.Feature);
    }
    if (s.DrawTarget == OutputScreen) mapPictures().ShowDrawPicture();
}

// A pass over the view record with the given action.
void passOfRecord(int action) {
    ViewRecord& r = MapViewState.ViewRecord;
    RenderMap(action, r.OutputTarget, r.UnitsPerPixel, r.PixelsWide, r.PixelsHigh, r.TargetXMin, r.TargetYMax,
              r.TargetXMax, r.TargetYMin, r.MouseX1, r.MouseY1, r.MouseX2, r.MouseY2);
}

// Runs a pass with the record's ViewAction set to action for its duration.
void passWithAction(int action) {
    // The record carries the pass's action while it runs and gets the former one back, so a later
    // ApplyViewAction still finds the action that was set there.
    ViewRecord& r = MapViewState.ViewRecord;
    const std::uint8_t previous = r.ViewAction;
    r.ViewAction = static_cast<std::uint8_t>(action);
    passOfRecord(action);
    MapViewState.ViewRecord.ViewAction = previous;
}

MapBox targetBox(const ViewRecord& r) {
    return {r.TargetXMin, r.TargetYMax, r.TargetXMax, r.TargetYMin};
}

void setTargetBox(ViewRecord& r, const MapBox& box) {
    r.TargetXMin = box.XMin, r.TargetYMax = box.YMax, r.TargetXMax = box.XMax, r.TargetYMin = box.YMin;
}

// Widens the target box by an eighth of its size on each side: X from 0 to 80 becomes -10 to 90.
// Both steps are taken before the edges move, and a side of length zero stays zero.
void addEighthMargin() {
    ViewRecord& r = MapViewState.ViewRecord;
    const double dx = (r.TargetXMax - r.TargetXMin) / 8;
    const double dy = (r.TargetYMax - r.TargetYMin) / 8;
    r.TargetXMin -= dx;
    r.TargetYMax += dy;
    r.TargetXMax += dx;
    r.TargetYMin -= dy;
}

// Copies the computed window as well as the scale, since refitting from the view record alone need
// not give the same window back.
void saveScreenWindow() {
    const MapViewStateRecord& s = MapViewState;
    SavedMapWindowRecord& w = SavedMapWindow;
    w.Saved = true;
    w.Left = s.MapWindowExtent.Left, w.Right = s.MapWindowExtent.Right;
    w.Top = s.MapWindowExtent.Top, w.Bottom = s.MapWindowExtent.Bottom;
    w.UnitsPerPixel = s.UnitsPerPixel;
    w.MapScale = s.MapScale;
    w.VisXMin = s.VisibleExtent.XMin, w.VisXMax = s.VisibleExtent.XMax;
    w.VisYMax = s.VisibleExtent.YMax, w.VisYMin = s.VisibleExtent.YMin;
    w.PixelsWide = s.MapPixelSize.PixelsWide, w.PixelsHigh = s.MapPixelSize.PixelsHigh;
}

void restoreScreenWindow() {
    MapViewStateRecord& s = MapViewState;
    const SavedMapWindowRecord& w = SavedMapWindow;
    s.MapWindowExtent = {w.Left, w.Right, w.Top, w.Bottom};
    s.UnitsPerPixel = w.UnitsPerPixel;
    s.MapScale = w.MapScale;
    s.VisibleExtent = {w.VisXMin, w.VisXMax, w.VisYMax, w.VisYMin};
    s.MapPixelSize = {static_cast<std::int32_t>(w.PixelsWide), static_cast<std::int32_t>(w.PixelsHigh)};
    // Clears Saved as well, so one snapshot is restored once.
    SavedMapWindow = SavedMapWindowRecord{};
}

// Gives null for a bad layer slot or an index out of range. The pointer leads into the layer table
// and must not be kept across changes to its features or parts.
const model::ShpPart* partOf(long layer, long feature, long part) {
    if (!model::IsLayerSlot(layer) || feature < 0 || part < 0) return nullptr;
    const auto& features = model::LayerTable[layer].Shape.Features;
    if (static_cast<std::size_t>(feature) >= features.size()) return nullptr;
    const auto& parts = features[static_cast<std::size_t>(feature)].Parts;
    if (static_cast<std::size_t>(part) >= parts.size()) return nullptr;
    return &parts[static_cast<std::size_t>(part)];
}

// A missing part counts 0 points, which makes its last vertex -1 for FindEditListEntry.
long pointCount(long layer, long feature, long part) {
    const model::ShpPart* p = partOf(layer, feature, part);
    return p ? p->NumPoints : 0;
}

// Two vertices of one part are the ends of one of its ring's edges (the closing edge included).
bool adjacent(long layer, long feature, long part, long a, long b) {
    const model::ShpPart* p = partOf(layer, feature, part);
    return p && model::RingEdgeEnds(*p, a, b);
}

// Copies the four indices that name a vertex; Kind in the destination stays as it was.
void copyNaming(PickHit& to, const PickHit& from) {
    to.Layer = from.Layer;
    to.Feature = from.Feature;
    to.Part = from.Part;
    to.Vertex = from.Vertex;
}

} // namespace

MapPictures& mapPictures() {
    return picturesSlot.get();
}

namespace {
bool drawingOnCanvasOverlay = false;
} // namespace

platform::HDC DrawPictureHdc() {
    return drawingOnCanvasOverlay ? mapPictures().EditPicHdc() : mapPictures().DrawPicHdc();
}

// Release pen, brush and font before switching: their release functions ask for the device context
// anew and would otherwise deselect them from the other one.
void SetDrawingOnCanvasOverlay(bool on) {
    drawingOnCanvasOverlay = on;
}

MapBackdrop& mapBackdrop() {
    return backdropSlot.get();
}

MapBackdrop* setMapBackdrop(MapBackdrop* backdrop) {
    return backdropSlot.install(backdrop);
}

MapPictures* setMapPictures(MapPictures* pictures) {
    return picturesSlot.install(pictures);
}

void InstallDrawingPass() {
    // Static, so the pointer given to setMapRedraw stays valid after this function returns.
    static PassRedraw redraw;
    setMapRedraw(&redraw);
    SavedMapWindow = SavedMapWindowRecord{};
}

void RenderMap(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
               double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin, double x1,
               double y1, double x2, double y2) {
    runPass(PassPick::None, action, target, unitsPerPixel, pixelsWide, pixelsHigh, targetXMin, targetYMax,
            targetXMax, targetYMin, x1, y1, x2, y2);
}

void RenderMapPickAll(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin,
                      double x1, double y1, double x2, double y2) {
    runPass(PassPick::All, action, target, unitsPerPixel, pixelsWide, pixelsHigh, targetXMin, targetYMax,
            targetXMax, targetYMin, x1, y1, x2, y2);
}

void RenderMapPickTop(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin,
                      double x1, double y1, double x2, double y2) {
    runPass(PassPick::Top, action, target, unitsPerPixel, pixelsWide, pixelsHigh, targetXMin, targetYMax,
            targetXMax, targetYMin, x1, y1, x2, y2);
}

// The history entry is pushed after the pass, when the new window has been computed.
void ApplyViewAction() {
    passOfRecord(MapViewState.ViewRecord.ViewAction);
    PushZoomHistory();
}

void RedrawMapPass() {
    passWithAction(ViewRedrawOnly);
}

void RedrawToWindowNoHistoryPass() {
    passWithAction(ViewFit);
}

void RedrawToWindow() {
    passWithAction(ViewFit);
    PushZoomHistory();
}

void ZoomFullExtent() {
    ViewRecord& r = MapViewState.ViewRecord;
    // The full-extent pass starts from an empty box rather than the last target.
    r.TargetXMin = r.TargetYMax = r.TargetXMax = r.TargetYMin = 0;
    passWithAction(ViewFullExtent);
    PushZoomHistory();
}

void ClearMapImage() {
    // Tests the target of the last pass, not the view record's OutputTarget.
    if (MapViewState.DrawTarget != OutputScreen) return;
    mapPictures().ClearDrawPicture();
    mapPictures().ShowDrawPicture();
}

// Asking for the current target does nothing, even with another scale or size, and an unknown
// target leaves the record unchanged.
void SetOutputTarget(int target, double scale, double width, double height) {
    MapViewStateRecord& s = MapViewState;
    ViewRecord& r = s.ViewRecord;
    if (target == r.OutputTarget) return;
    switch (target) {
    case OutputScreen:
        r = s.SavedViewRecord;
        r.OutputTarget = OutputScreen;
        // Printer output may have resized the draw picture, so it is matched to the edit picture
        // again.
        mapPictures().SetDrawPictureSize(mapPictures().EditPicWidth(), mapPictures().EditPicHeight());
        // The screen gets back exactly the window it had, not a window refitted to a rounded scale.
        if (SavedMapWindow.Saved) {
            // The scale argument is not used on this path. The redraw-only pass keeps the restored
            // window, where a fit would compute a new one.
            restoreScreenWindow();
            RedrawMapPass();
            return;
        }
        break;
    case OutputImage:
        // The snapshot is taken only when leaving the screen. Going from screen to image to
        // printer therefore keeps the screen's record for the way back.
        if (r.OutputTarget == OutputScreen) {
            s.SavedViewRecord = r;
            saveScreenWindow();
        }
        r.OutputTarget = OutputImage;
        r.PixelsWide = static_cast<std::int32_t>(std::nearbyint(width));
        r.PixelsHigh = static_cast<std::int32_t>(std::nearbyint(height));
        r.MouseX1 = 0, r.MouseY1 = 0, r.MouseX2 = width, r.MouseY2 = height;
        break;
    case OutputPrinter: {
        if (r.OutputTarget == OutputScreen) {
            s.SavedViewRecord = r;
            saveScreenWindow();
        }
        r.OutputTarget = OutputPrinter;
        const ScreenMetrics& m = screenMetrics();
        // Twips divided by twips per pixel give pixels: 12240 twips at 15 per pixel are 816.
        r.PixelsWide =
            static_cast<std::int32_t>(std::nearbyint(mapPictures().PrinterWidthTwips() / m.TwipsPerPixelX()));
        r.PixelsHigh = static_cast<std::int32_t>(
            std::nearbyint(mapPictures().PrinterHeightTwips() / m.TwipsPerPixelY()));
        mapPictures().SetDrawPictureSize(r.PixelsWide, r.PixelsHigh);
        // The mouse box spans the whole page in pixels, as it spans the whole image in the case
        // above.
        r.MouseX1 = 0, r.MouseY1 = 0, r.MouseX2 = r.PixelsWide, r.MouseY2 = r.PixelsHigh;
        break;
    }
    default:
        return;
    }
    SetMapScale(scale);
    RedrawToWindowNoHistoryPass();
}

// Works in stages: start with stage 0, which becomes 1 after the first valid layer, repeat for
// further layers, then pass 2 to add the margin. Stage 2 ignores the layer, and an invalid slot
// changes nothing.
void ZoomToLayer(long layer, int& stage) {
    ViewRecord& r = MapViewState.ViewRecord;
    if (stage == 2) {
        addEighthMargin();
        return;
    }
    if (!model::IsLayerSlot(layer)) return;
    const model::ShpFileHeader& h = model::LayerTable[layer].Shape.ShpHeader;
    MapBox target = targetBox(r);
    bool started = stage != 0;
    AddToBoxUnion(target, started, {h.Xmin, h.Ymax, h.Xmax, h.Ymin});
    setTargetBox(r, target);
    stage = 1;
}

// Joins the boxes of the layer's selected features to the target box. found carries over between
// calls, so several layers can build one box; begin with false.
void ComputeSelectionExtent(long layer, bool& found) {
    if (!model::IsLayerSlot(layer)) return;
    ViewRecord& r = MapViewState.ViewRecord;
    const model::LayerShpState& shape = model::LayerTable[layer].Shape;
    // Features are numbered from 1, so a vector of 4 entries holds features 1 to 3 even if
    // FeatureCount says 5. An empty vector gives -1 and the loop does not run.
    const long count = std::min<long>(shape.FeatureCount, static_cast<long>(shape.Features.size()) - 1);
    MapBox target = targetBox(r);
    for (long i = 1; i <= count; ++i) {
        if (!model::IsFeatureSelected(layer, i)) continue;
        const model::ShpFeature& f = shape.Features[static_cast<std::size_t>(i)];
        AddToBoxUnion(target, found, {f.Xmin, f.Ymax, f.Xmax, f.Ymin});
    }
    setTargetBox(r, target);
}

namespace {

// The selection's box with its margin. A box that is one point (a single point feature) has nothing
// to fit: the map keeps the scale it shows and centres on the point.
void marginOrCentre() {
    ViewRecord& r = MapViewState.ViewRecord;
    // One differing side is enough for the margin; only a box without width and height is centred.
    if (r.TargetXMax != r.TargetXMin || r.TargetYMax != r.TargetYMin) {
        addEighthMargin();
        return;
    }
    const MapWindowExtentRecord& w = MapViewState.MapWindowExtent;
    const double halfWide = (w.Right - w.Left) / 2, halfHigh = (w.Top - w.Bottom) / 2;
    // Without a window of positive size there is no scale to keep, and the box stays a point.
    if (!(halfWide > 0 && halfHigh > 0)) return;
    const double x = r.TargetXMin, y = r.TargetYMax;
    // With a window 100 wide and 60 high, a point at (500, 200) gives X 450 to 550 and Y 170 to
    // 230.
    r.TargetXMin = x - halfWide;
    r.TargetXMax = x + halfWide;
    r.TargetYMax = y + halfHigh;
    r.TargetYMin = y - halfHigh;
}

} // namespace

void ZoomToSelection(long layer, bool& found) {
    ComputeSelectionExtent(layer, found);
    if (found) marginOrCentre();
}

// Builds one box over the selections of the shown layers, so selected features in hidden layers do
// not count. With nothing selected the target box stays unchanged.
void ZoomToSelectedCmd() {
    bool found = false;
    for (long i = 1; i <= model::LayerCount; ++i)
        if (shownLayer(model::LayerTable[i])) ComputeSelectionExtent(i, found);
    if (found) marginOrCentre();
}

// Looks for the first entry in the menu target's layer that belongs to another feature or part and
// is an end vertex of it. Entry 0 receives the result, so the search starts at 1; on false it is
// untouched.
bool FindEditListEntry() {
    MapViewStateRecord& s = MapViewState;
    std::vector<PickHit>& list = s.EditList[0];
    const PickHit& t = s.EditMenuTarget;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const PickHit& e = list[i];
        if (e.Layer != t.Layer || (e.Feature == t.Feature && e.Part == t.Part)) continue;
        // In a part of 5 points, vertices 0 and 4 pass.
        if (e.Vertex == 0 || e.Vertex == pointCount(e.Layer, e.Feature, e.Part) - 1) {
            copyNaming(list[0], e);
            return true;
        }
    }
    return false;
}

// Needs the menu target and the stored vertex to form an edge in one feature, then seeks an entry
// from each list that together form an edge of another part or feature. The pair found goes into
// entry 0 of both lists.
bool MatchEditRecord() {
    MapViewStateRecord& s = MapViewState;
    const PickHit& b = s.EditVertexState[1][1];
    const PickHit& t = s.EditMenuTarget;
    if (t.Layer != b.Layer || t.Feature != b.Feature) return false;
    if (!adjacent(t.Layer, t.Feature, t.Part, t.Vertex, b.Vertex)) return false;
    std::vector<PickHit>& first = s.EditList[0];
    std::vector<PickHit>& second = s.EditList[1];
    if (first.empty() || second.empty()) return false;
    // Round 0: other parts of B's feature; round 1: other features of B's layer.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 1; i < first.size(); ++i) {
            const PickHit& e = first[i];
            if (e.Layer != b.Layer) continue;
            if (round == 0 ? (e.Feature != b.Feature || e.Part == b.Part) : e.Feature == b.Feature) continue;
            for (std::size_t j = 1; j < second.size(); ++j) {
                const PickHit& g = second[j];
                // Both ends must name the same feature and part, since vertex numbers count within
                // one part.
                if (g.Layer != b.Layer || g.Feature != e.Feature || g.Part != e.Part) continue;
                if (!adjacent(e.Layer, e.Feature, e.Part, e.Vertex, g.Vertex)) continue;
                copyNaming(first[0], e);
                copyNaming(second[0], g);
                return true;
            }
        }
    }
    return false;
}

} // namespace view
