/*
 * Resets and initialises the shared map state and forwards redraw requests to whichever redraw
 * object is installed. Clearing replaces the whole block, main window pointer included, whereas
 * initialising sets only start values and keeps that pointer.
 */
#include "view/map_view_state.h"

#include "platform/service_slot.h"

#include "view/screen_metrics.h"
#include "view/undo_store.h"

namespace view {

MainFormServices& defaultMainForm() {
    // Built on first call, so the state block's initialiser can safely take its address during
    // static start-up.
    static MainFormServices doNothing;
    return doNothing;
}

namespace {
platform::ServiceSlot<MapRedraw> redrawSlot;
} // namespace

MapRedraw& mapRedraw() {
    return redrawSlot.get();
}

MapRedraw* setMapRedraw(MapRedraw* redraw) {
    return redrawSlot.install(redraw);
}

void RedrawMap() {
    mapRedraw().RedrawMap();
}

void RedrawToWindowNoHistory() {
    mapRedraw().RedrawToWindowNoHistory();
}

void ClearMapViewState() {
    MapViewState = MapViewStateRecord{};
    // Must follow the reset, which zeroes it.
    MapViewState.ScreenPixelsPerMetre = screenMetrics().PixelsPerMetre();
    setMapRedraw(nullptr);
}

void InitMapViewValues() {
    MapViewStateRecord& s = MapViewState;
    // Filled in member order, so MeasureCrs is 23 and MeasureZone 1; reordering the struct would
    // shift these values.
    s.MapProjectionSettings = {0, 0, 1, 0, 1, 23, 1, 0};
    s.MapScale = 0;
    s.PointerXY = {};
    s.MapMouseState.PopupFromCanvas = 0;
    s.MapMouseState.ButtonHeld = 0;
    s.MapMouseState.DrawingOpen = 0;
    s.MapMouseState.DrawingFinished = 0;
    s.MapMouseState.DrawingCommands = 0;
    s.ScriptTickCount = 0;
    s.PanModeOn = false;
    s.ViewRecord.ViewAction = ViewFit;
    s.ToolMode = 2;
    s.ViewRecord.OutputTarget = OutputScreen;
    s.ViewRecord.UnitsPerPixel = 0;
    s.ViewRecord.TargetXMin = 0;
    s.ViewRecord.TargetXMax = 0;
    s.ViewRecord.TargetYMax = 0;
    s.ViewRecord.TargetYMin = 0;
    InitZoomHistory();
    InitUndoList();
}

} // namespace view
