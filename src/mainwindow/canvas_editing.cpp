// The editing tools on the map canvas, in the frame of canvas_navigation.cpp: the edit-feature tool
// (hover test; vertex, part and feature drags; the double-click insert; the pick of a new edit
// target) and the create-feature tool (points, lines, polygons, image footprints, mask records and
// circles drawn vertex by vertex). Every finished edit is recorded as a redo and an undo command
// line, which Undo and Redo replay through the interpreter.
#include "editing/move_command.h"
#include "editing/move_engine.h"
#include "exchange/curve_densifiers.h"
#include "mainwindow/canvas_modes.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "tables/tool_window_flags.h"
#include "view/drawing_pass.h"
#include "view/map_navigation.h"
#include "view/map_view_state.h"
#include "view/mask_layers.h"
#include "view/message_log.h"
#include "view/picking.h"
#include "view/rubber_band.h"
#include "view/snapping.h"
#include "view/undo_store.h"

namespace mainwindow {

namespace {

bool ctrlHeld(int keys) {
    return (keys & 2) != 0;
}
bool altHeld(int keys) {
    return (keys & 4) != 0;
}

std::string layerName(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
}

// The hover state that a hit kind of the edited feature shows; 0 for a kind that changes nothing.
int hoverModeOfHit(int kind) {
    switch (kind) {
    case view::HitNone:
        return ModeEditFeature;
    case view::HitSegment:
        return ModeOnSegment;
    case view::HitVertex:
        return ModeOnVertex;
    case view::HitInside:
        return ModeInsideFeature;
    default:
        return 0;
    }
}

// The MoveTo group of one moved vertex, with the blank that joins it to the next group.
std::string moveToGroup(const view::PickHit& e, double x, double y, int keys, int scope) {
    std::string group = editing::MoveToLine(e.Layer, e.Feature, e.Part, e.Vertex, x, y, keys, scope);
    group += ' ';
    return group;
}

// The scope word of MoveList entry i of a vertex drag: the setting on the first entry the scope
// applies to (the edited feature for 1 and 2, the edited layer for 3 and 4, the first entry for 5
// and 6), 0 on every other entry.
std::vector<int> moveToScopes(const std::vector<view::PickHit>& list, const view::PickHit& target,
                              int scope) {
    std::vector<int> out(list.size(), 0);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const view::PickHit& e = list[i];
        const bool concerned = (scope == 1 || scope == 2)
                                   ? e.Layer == target.Layer && e.Feature == target.Feature
                               : (scope == 3 || scope == 4) ? e.Layer == target.Layer
                                                            : scope == 5 || scope == 6;
        if (concerned) {
            out[i] = scope;
            break;
        }
    }
    return out;
}

void finishLayerEdit(long layer) {
    model::RecalcLayerExtent(layer);
    view::RedrawMap();
    view::MainForm().RefTableDataNo(layer);
}

} // namespace

void frmMap::EditHitCursor() {
    view::MapViewStateRecord& s = view::MapViewState;
    const int mode = s.ViewRecord.ViewAction;
    if (mode != ModeEditFeature && mode != ModeInsideFeature && mode != ModeOnSegment && mode != ModeOnVertex)
        return;
    const view::PickHit t = s.EditTarget;
    if (t.Kind == view::HitNone) return;
    HitTestEditFeature(mode, t.Layer, t.Feature, t.Part, PointerPixel.x, PointerPixel.y);
    const int hover = hoverModeOfHit(s.PickResult.Kind);
    if (hover == 0 || hover == mode) return;
    s.ViewRecord.ViewAction = static_cast<std::uint8_t>(hover);
    SetEditPicCursor(hover);
}

bool frmMap::editToolPress(int mode) {
    view::MapViewStateRecord& s = view::MapViewState;
    switch (mode) {
    case ModeCreateFeature:
        createToolPress();
        return true;
    case ModeInsideFeature:
    case ModeOnSegment: {
        view::PickHit entry = s.EditTarget;
        const view::PointXY p = view::MapPointOfPixel(AnchorPixel.x, AnchorPixel.y);
        entry.X = p.X;
        entry.Y = p.Y;
        s.MoveList.assign(1, entry);
        KeepFeatureForDrag();
        return true;
    }
    case ModeOnVertex: {
        const view::PickHit& t = s.EditTarget;
        if (editing::MoveFormOpen)
            s.MoveList.clear(); // nothing may move when the window closes before the release
        else
            BuildMoveListAtPixel(ModeOnVertex, t.Layer, t.Feature, t.Part, t.Vertex, AnchorPixel.x,
                                 AnchorPixel.y, 1, 0);
        return true;
    }
    default:
        return false;
    }
}

bool frmMap::editToolDrag(int mode) {
    const bool moved = PointerPixel.x != PressPixel.x || PointerPixel.y != PressPixel.y;
    switch (mode) {
    case ModeCreateFeature:
        return true;
    case ModeInsideFeature:
    case ModeOnSegment:
        if (moved && !editing::MoveFormOpen) {
            if (ctrlHeld(view::MapViewState.MapMouseState.KeyState) && view::MoveScopeSetting > 2)
                DropFeatureForDrag();
            DragMoveWithSettings(AnchorPixel.x, AnchorPixel.y, PointerPixel.x, PointerPixel.y, false);
            AnchorPixel = PointerPixel;
        }
        return true;
    case ModeOnVertex:
        if (moved && !editing::MoveFormOpen) DragMoveFeature(PointerPixel.x, PointerPixel.y, false);
        return true;
    default:
        return false;
    }
}

void frmMap::editToolHover() {
    view::MapViewStateRecord& s = view::MapViewState;
    const int mode = s.ViewRecord.ViewAction;
    if (mode == ModeCreateFeature) {
        view::MapMouseStateRecord& mouse = s.MapMouseState;
        if (!mouse.DrawingOpen) return;
        // A pointer move never reaches a feature that is no longer the one being drawn.
        if (!DrawingTargetLive()) {
            mouse.DrawingOpen = 0;
            mouse.DrawingFinished = 0;
            return;
        }
        if (mouse.DrawingFinished) {
            mouse.DrawingFinished = 0;
            AppendDrawVertexAtPixel(PointerPixel.x, PointerPixel.y);
        }
        DragDrawVertex(PointerPixel.x, PointerPixel.y);
        return;
    }
    if (mode != ModeEditFeature && mode != ModeInsideFeature && mode != ModeOnSegment && mode != ModeOnVertex)
        return;
    EditHitCursor();
    // The guide line of an armed Edit menu mode (divide, else combine, else rotate-scale) follows the
    // pointer from the mode's first point.
    for (std::size_t k = 0; k < 3; ++k) {
        if (s.EditVertexState[k][0].Kind != 1) continue;
        if (k + 1 < view::RubberStyles.RubberLines.size()) {
            view::RubberLineRecord& line = view::RubberStyles.RubberLines[k + 1];
            const view::PointXY p = view::MapPointOfPixel(PointerPixel.x, PointerPixel.y);
            line.X2 = p.X;
            line.Y2 = p.Y;
            view::RubberLine(static_cast<long>(k + 1));
        }
        break;
    }
}

bool frmMap::editToolRelease(int mode, int keys) {
    switch (mode) {
    case ModeEditFeature:
        pickEditTarget();
        return true;
    case ModeCreateFeature:
        if (view::MapViewState.MapMouseState.DrawingOpen && DrawingTargetLive())
            AppendDrawVertexAtPixel(AnchorPixel.x, AnchorPixel.y);
        return true;
    case ModeInsideFeature:
    case ModeOnSegment:
        releaseFeatureDrag(keys);
        return true;
    case ModeOnVertex:
        releaseVertexDrag(keys);
        return true;
    default:
        return false;
    }
}

void frmMap::pickEditTarget() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::RubberRectRecord& r = view::RubberStyles.RubberRects[0];
    r.Active = 0;
    view::RubberRect(0);
    // A click beside the feature ends an open divide-polygon tool of the Edit menu.
    StopDividePolygon();
    if (editing::MoveFormOpen) return;
    view::ViewRecord& rec = s.ViewRecord;
    rec.MouseX1 = r.X1, rec.MouseY1 = r.Y1, rec.MouseX2 = r.X2, rec.MouseY2 = r.Y2;
    s.EditTarget.Kind = view::HitNone;
    s.EditTarget.Layer = 0;
    s.EditTarget.Feature = 0;
    view::RenderMapPickTop(ModeEditFeature, view::OutputScreen, rec.UnitsPerPixel, rec.PixelsWide,
                           rec.PixelsHigh, rec.TargetXMin, rec.TargetYMax, rec.TargetXMax, rec.TargetYMin,
                           rec.MouseX1, rec.MouseY1, rec.MouseX2, rec.MouseY2);
    syncEditFeatureWindow();
}

void frmMap::releaseFeatureDrag(int keys) {
    view::MapViewStateRecord& s = view::MapViewState;
    if (editing::MoveFormOpen || s.MoveList.empty()) {
        DropFeatureForDrag();
        return;
    }
    // Back at the press pixel: nothing is recorded, and the feature is exactly where it was.
    if (PointerPixel.x == PressPixel.x && PointerPixel.y == PressPixel.y) {
        RestoreFeatureForDrag();
        return;
    }
    // The whole travel at once from the feature as it was, when only that feature moved.
    if (ctrlHeld(keys) && view::MoveScopeSetting > 2) DropFeatureForDrag();
    if (RestoreFeatureForDrag()) AnchorPixel = PressPixel;
    DragMoveWithSettings(AnchorPixel.x, AnchorPixel.y, PointerPixel.x, PointerPixel.y, true);
    const view::PointXY release = view::MapPointOfPixel(PointerPixel.x, PointerPixel.y);
    s.SnapResult.X = release.X;
    s.SnapResult.Y = release.Y;
    // Read after the drag: a Ctrl drag has turned This Vertex into This Part, the scope it used.
    const int scope = view::MoveScopeSetting;
    const view::PickHit e = s.MoveList[0];
    view::AddUndoStep(
        editing::MoveLenLine(e.Layer, e.Feature, e.Part, e.X, e.Y, release.X, release.Y, keys, scope),
        editing::MoveLenLine(e.Layer, e.Feature, e.Part, release.X, release.Y, e.X, e.Y, keys, scope));
    if (ctrlHeld(keys))
        for (long layer = 1; layer <= model::LayerCount; ++layer)
            if ((scope == 3 && layer == e.Layer) || scope == 5) view::SaveUndoSelection(layer);
    view::RedrawMap();
}

void frmMap::releaseVertexDrag(int keys) {
    view::MapViewStateRecord& s = view::MapViewState;
    const bool moved = PointerPixel.x != PressPixel.x || PointerPixel.y != PressPixel.y;
    if (!(moved || altHeld(keys)) || editing::MoveFormOpen) return;
    const view::PickHit t = s.EditTarget;
    SnapAtPixel(ModeOnVertex, t.Layer, t.Feature, t.Part, t.Vertex, PointerPixel.x, PointerPixel.y);
    if (!(moved || (altHeld(keys) && s.SnapResult.Kind == view::HitVertex))) return;
    if (s.MoveList.size() < 2) {
        // Nothing was gathered at the press (it came while the Move window was open): no edit.
        s.SnapResult = {};
        return;
    }
    DragMoveFeature(PointerPixel.x, PointerPixel.y, true);

    const int scope = view::MoveScopeSetting;
    const std::vector<int> scopes = moveToScopes(s.MoveList, t, scope);
    std::string redo, undo;
    bool inEditLayer = false;
    for (std::size_t i = 1; i < s.MoveList.size(); ++i) {
        const view::PickHit& e = s.MoveList[i];
        redo += moveToGroup(e, s.SnapResult.X, s.SnapResult.Y, keys, scopes[i]);
        undo += moveToGroup(e, e.X, e.Y, keys, scopes[i]);
    }
    view::AddUndoStep(redo, undo);
    if (ctrlHeld(keys)) {
        for (long layer = 1; layer <= model::LayerCount; ++layer) {
            inEditLayer = false;
            for (std::size_t i = 1; i < s.MoveList.size(); ++i)
                if (s.MoveList[i].Layer == layer) inEditLayer = true;
            if ((scope == 3 && inEditLayer) || scope == 5) view::SaveUndoSelection(layer);
        }
    }
    view::RedrawMap();
}

void frmMap::EditPic_DblClick() {
    view::MapViewStateRecord& s = view::MapViewState;
    try {
        if (model::LayerCount < 1 || model::ActiveLayer < 1) return;
        const int mode = s.ViewRecord.ViewAction;
        if (mode == ModeCreateFeature) {
            mnuFinishDrawing_Click();
        } else if (mode == ModeOnSegment) {
            insertVertexAtPointer();
        }
        EditPicSetFocus();
    } catch (...) {
        view::LogMessage(" *** Error in EditPic_DblClick *** ");
    }
}

void frmMap::insertVertexAtPointer() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::PickHit& t = s.EditTarget;
    if (!model::IsLayerSlot(t.Layer) || model::LayerTable[t.Layer].LoadState != model::LayerShapeLoaded)
        return;
    if (model::CheckLayerBusy(t.Layer)) {
        view::LogMessage(" *** Insert Vertex " + platform::GeneralNumberText(t.X) + " , " +
                         platform::GeneralNumberText(t.Y) + " in layer " + layerName(t.Layer) +
                         " has been canceled *** ");
        return;
    }
    model::SetLayerStop(t.Layer, false);
    s.MapMouseState.ButtonHeld = 0;
    if (s.PickResult.Kind != view::HitSegment && s.PickResult.Kind != view::HitVertex) return;
    InsertEditVertexAtPixel(PointerPixel.x, PointerPixel.y);
    s.PickResult.Kind = view::HitVertex;
    s.ViewRecord.ViewAction = ModeOnVertex;
    SetEditPicCursor(ModeOnVertex);
    view::LogMessage("Insert Vertex " + platform::GeneralNumberText(t.X) + " , " +
                     platform::GeneralNumberText(t.Y) + " in layer " + layerName(t.Layer));
    view::AddUndoStep(InsertVertexLine(t.Layer, t.Feature, t.Part, t.Vertex, t.X, t.Y),
                      DeleteVertexLine(t.Layer, t.Feature, t.Part, t.Vertex));
    view::RedrawMap();
}

void frmMap::createToolPress() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    const long active = model::ActiveLayer;
    if (model::CheckLayerBusy(active) || !model::IsLayerSlot(active) ||
        model::LayerTable[active].LoadState == model::LayerNotLoaded || !model::LayerTable[active].Editable) {
        mouse.ButtonHeld = 0;
        return;
    }
    // A drawing whose feature is gone (its layer removed or read again) is no drawing: the click
    // starts a new feature.
    if (mouse.DrawingOpen && !DrawingTargetLive()) mouse.DrawingOpen = 0;
    view::PickHit& c = s.CreateTarget;
    auto recordVertex = [&c] {
        view::AddUndoStep(AddVertexLine(c.Layer, c.Feature, c.Part, c.X, c.Y),
                          DeleteVertexLine(c.Layer, c.Feature, c.Part, c.Vertex));
    };

    if (!mouse.DrawingOpen) {
        mouse.DrawingOpen = -1;
        mouse.DrawingFinished = 0;
        StartDrawFeature(active);
        AppendDrawVertexAtPixel(AnchorPixel.x, AnchorPixel.y);
        SnapDrawVertexAtPixel(AnchorPixel.x, AnchorPixel.y);
        model::UnselectFeature(c.Layer, c.Feature);
        recordVertex();
        if (model::IsPointShapeType(c.ShapeType)) {
            mouse.DrawingOpen = 0;
            s.EditTarget = c;
            finishLayerEdit(c.Layer);
            syncEditFeatureWindow();
        } else if (c.ShapeType == model::ShapeTypeCode::RasterImage) {
            // The footprint's control points: record number, then both corners at the click.
            model::BlankRecordBuffer(c.Layer);
            const std::string x = platform::GeneralNumberText(c.X), y = platform::GeneralNumberText(c.Y);
            const std::string values[] = {std::to_string(c.Feature), x, y, x, y};
            for (int k = 1; k <= 5; ++k)
                model::SetFieldValue(c.Layer, k, values[k - 1]);
            model::CommitDbfRecord(c.Layer, c.Feature - 1);
        } else if (mouse.DrawingCommands) {
            mouse.CircleCentre = {c.X, c.Y};
        }
        return;
    }

    SnapDrawVertexAtPixel(AnchorPixel.x, AnchorPixel.y);
    recordVertex();
    if (c.ShapeType == model::ShapeTypeCode::RasterImage || c.ShapeType == model::ShapeTypeCode::MaskLayer) {
        mouse.ButtonHeld = 0;
        mouse.DrawingOpen = 0;
        s.EditTarget = c;
        model::ReadDbfRecord(c.Layer, c.Feature - 1);
        if (c.ShapeType == model::ShapeTypeCode::RasterImage) {
            // The second corner of the footprint moves to the click.
            model::SetFieldValue(c.Layer, 4, platform::GeneralNumberText(c.X));
            model::SetFieldValue(c.Layer, 5, platform::GeneralNumberText(c.Y));
        } else {
            view::InitMaskRecord(c.Layer);
        }
        model::CommitDbfRecord(c.Layer, c.Feature - 1);
        finishLayerEdit(c.Layer);
    } else if (mouse.DrawingCommands) {
        completeCircle();
    }
}

void frmMap::completeCircle() {
    view::MapViewStateRecord& s = view::MapViewState;
    view::MapMouseStateRecord& mouse = s.MapMouseState;
    view::PickHit& c = s.CreateTarget;
    const view::PointXY centre = mouse.CircleCentre;
    exchange::AddCircleThroughPoint(c.Layer, c.Feature, c.Part, centre.X, centre.Y, 0, c.X, c.Y);
    // The centre and the rim vertex the two clicks placed go; the ring stays.
    model::DeleteVertices(c.Layer, c.Feature, c.Part, 0, 1);
    model::DeleteVertices(c.Layer, c.Feature, c.Part, 0, 1);
    // One step for the circle in place of the two vertex steps of its clicks.
    view::DiscardLastUndoStep();
    view::DiscardLastUndoStep();
    mouse.ButtonHeld = 0;
    mouse.DrawingOpen = 0;
    s.EditTarget = c;
    model::RecalcLayerExtent(c.Layer);
    // The circle's one step deletes and undeletes the feature as it stands, so turning the ring
    // needs no line of its own.
    OrientDrawnRing(c.Layer, c.Feature, c.Part);
    view::AddUndoStep(FeatureLine("UNDelete Feature", c.Layer, c.Feature),
                      FeatureLine("Delete Feature", c.Layer, c.Feature));
    view::RedrawMap();
    view::MainForm().RefTableDataNo(c.Layer);
    syncEditFeatureWindow();
    mnuAddNewCircleActiveLayer_Click();
    view::LogMessage("Drawing Circle in Active Layer with Raduies = " +
                     platform::GeneralNumberText(model::Distance2D(centre.X, centre.Y, c.X, c.Y)));
}

} // namespace mainwindow
