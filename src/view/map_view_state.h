#pragma once
// The map's one state block, MapViewState: the world window on the map picture and its scale, the
// pending view request (ViewRecord), the pick and edit targets of the canvas tools, the mouse
// state, the main window reference, the undo store, the zoom history and the log's cut mark.
//
// World/screen transform of the window: X = Left + column * UnitsPerPixel,
// Y = Top - row * UnitsPerPixel (map units; column and row in picture pixels). Every computed window
// keeps Right - Left = PixelsWide * UnitsPerPixel and Top - Bottom = PixelsHigh * UnitsPerPixel.
#include "model/shape_types.h"
#include "view/main_form_services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace view {

// OutputTarget values.
inline constexpr int OutputScreen = 1;
inline constexpr int OutputImage = 2;
inline constexpr int OutputPrinter = 3;

// ViewAction values the window computation knows (7, 8, 9, 11, 13, 14, 15 and 16 are picks).
inline constexpr int ViewRedrawOnly = 0;
inline constexpr int ViewFit = 1;
inline constexpr int ViewZoomIn = 2;
inline constexpr int ViewZoomOut = 3;
inline constexpr int ViewPan = 4;
inline constexpr int ViewFullExtent = 17;
inline constexpr int ViewCentre = 18;

// A hit or an edit target. A plain record, copied whole between the hit records.
struct PickHit {
    std::uint8_t Kind = 0; // HitKind: 0 none, 1 segment, 2 vertex, 3 inside a polygon part, 4 layer box
    std::uint8_t TolMode = 0;
    std::uint8_t TolValid = 0;
    std::int32_t Layer = 0;
    std::int32_t ShapeType = 0;
    std::int32_t Feature = 0;
    std::int32_t Part = 0;
    std::int32_t Vertex = 0;
    double VertexTol = 0; // map units
    double SegmentTol = 0;
    double X = 0;
    double Y = 0;
    double Extra1 = 0; // carried along in copies
    double Extra2 = 0;
};

// One view request; also the element of the zoom history.
struct ViewRecord {
    std::uint8_t ViewAction = 0;
    std::uint8_t OutputTarget = 0;
    std::int32_t PixelsWide = 0;
    std::int32_t PixelsHigh = 0;
    // TargetExtent: the extent a fit asks for (all four 0: the visible layers); after every window
    // computation it equals the window.
    double TargetXMin = 0;
    double TargetXMax = 0;
    double TargetYMax = 0;
    double TargetYMin = 0;
    // MouseRect: dragged rectangle or clicked point in picture pixels, or the pan offset.
    double MouseX1 = 0;
    double MouseY1 = 0;
    double MouseX2 = 0;
    double MouseY2 = 0;
    double UnitsPerPixel = 0;
};

struct MapPixelSizeRecord {
    std::int32_t PixelsWide = 0;
    std::int32_t PixelsHigh = 0;
};

struct MapWindowExtentRecord {
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
};

struct VisibleExtentRecord {
    double XMin = 0;
    double XMax = 0;
    double YMax = 0;
    double YMin = 0;
};

struct PickBoxRecord {
    double XMin = 0;
    double YMax = 0;
    double XMax = 0;
    double YMin = 0;
};

struct PointXY {
    double X = 0;
    double Y = 0;
};

// Map and measuring coordinate settings (saved in the project as eight bytes).
struct MapProjectionSettingsRecord {
    std::uint8_t MapUnit = 0; // 0 decimal degrees, 1 metres
    std::uint8_t MapCrs = 0;
    std::uint8_t MapZone = 0;
    std::uint8_t MapHemisphere = 0;
    std::uint8_t MeasureUnit = 0;
    std::uint8_t MeasureCrs = 0;
    std::uint8_t MeasureZone = 0;
    std::uint8_t MeasureHemisphere = 0; // non-zero: south
};

// The last canvas mouse event.
struct MapMouseStateRecord {
    std::int16_t PopupFromCanvas = 0;
    std::int16_t ButtonHeld = 0;
    std::int16_t DrawingOpen = 0;     // the create tool has a feature open
    std::int16_t DrawingFinished = 0; // its rubber vertex is off: the next move appends one
    std::int16_t DrawingCommands = 0; // the circle mode is on
    std::int32_t PressX1 = 0;
    std::int32_t PressY1 = 0;
    std::int32_t PressX2 = 0;
    std::int32_t PressY2 = 0;
    std::int16_t MouseButton = 0; // 1 left, 2 right, 4 middle
    std::uint8_t KeyState = 0;    // 1 Shift, 2 Ctrl, 4 Alt
    PointXY CircleCentre;         // the first click of a circle (map units)
};

// A copy of one layer's selection bits kept with an undo step; Layer 0 means nothing stored.
struct UndoLayerSelection {
    long Layer = 0;
    std::vector<std::uint8_t> SelBits;
};

// One entry of the undo store.
struct UndoStep {
    std::string UndoText; // command line that undoes the step
    std::string RedoText; // command line that performs it again
    // Lines a finishing action added to the step: Redo runs them after RedoText in order, Undo
    // runs them before UndoText, so that one press takes the whole step back.
    std::vector<std::string> RedoTail;
    std::vector<std::string> UndoHead;
    model::ShpFeature FeatureSnapshot;
    long FeatureSnapshotLayer = 0; // the layer FeatureSnapshot was taken from (0: none taken)
    // Indexed 0..LayerCount as it was when the step was added.
    std::vector<UndoLayerSelection> LayerSelections;
};

// Steps at 1..UndoCount - 1; Steps[UndoCount] is the empty spare; element 0 is never used.
// UndoPos is the step Undo replays next (0: nothing to undo).
struct UndoListRecord {
    long UndoPos = 1;
    long UndoCount = 1;
    std::vector<UndoStep> Steps = std::vector<UndoStep>(2);
};

// Entries at 0..ZoomCount - 1; Entries[ZoomCount] is the spare. ZoomPos is the entry shown now.
struct ZoomHistoryRecord {
    long ZoomPos = 0;
    long ZoomCount = 0;
    std::vector<ViewRecord> Entries = std::vector<ViewRecord>(1);
};

struct MapViewStateRecord {
    std::array<std::string, 6> PictureTexts;
    std::uint8_t LastPickMode = 0;
    std::uint8_t DrawTarget = OutputScreen;
    MapPixelSizeRecord MapPixelSize;
    MapWindowExtentRecord MapWindowExtent;
    VisibleExtentRecord VisibleExtent;
    PointXY PickCentre;
    PickBoxRecord PickBox;
    double UnitsPerPixel = 0;
    double ScreenPixelsPerMetre = 0;
    MapProjectionSettingsRecord MapProjectionSettings;
    double MapScale = 0;
    PointXY PointerXY;
    view::ViewRecord ViewRecord;
    PickHit PickResult;
    PickHit SnapSource;
    PickHit SnapTarget;
    std::array<PickHit, 2> DivideHits;
    PickHit EditTarget;
    PickHit CreateTarget;
    std::vector<PickHit> MoveList;
    PickHit SnapResult;
    PickHit EditMenuTarget;
    PickHit MoveTarget;
    PickHit RotateTarget;
    // The Edit menu's two-pick modes: 0 Divide Feature, 1 Combine Features, 2 Rotate-Scale.
    // Element 0's Kind is 1 while the mode is armed; element 1 is where it started, element 2 the
    // hit that completes it. EditVertexState[0][0] also names the vertex being edited.
    std::array<std::array<PickHit, 3>, 3> EditVertexState;
    std::array<std::vector<PickHit>, 2> EditList;
    MapMouseStateRecord MapMouseState;
    // The main window (never null: a do-nothing main window until one is installed). Not owned.
    MainFormServices* MainForm = &defaultMainForm();
    std::uint8_t ToolMode = 2;
    // The tool the View menu's pan mode returns to (the map toolbar writes its chosen tool here too).
    std::uint8_t PreviousToolMode = 0;
    // The mode a middle-button pan returns to on release.
    std::uint8_t MiddlePanReturnTool = 0;
    std::uint8_t PressViewAction = 0;
    bool PanModeOn = false;
    long ScriptTickCount = 0;
    bool DropEnabled = false;
    view::ViewRecord SavedViewRecord;
    ZoomHistoryRecord ZoomHistory;
    UndoListRecord UndoList;
    long LogCutMark = 0;
};

inline MapViewStateRecord MapViewState;

// The main window through MapViewState.
inline MainFormServices& MainForm() {
    return *MapViewState.MainForm;
}

// The drawing pass's two redraws that the undo store and the zoom history call: the map redrawn in
// its window, and the window of the view record drawn without a zoom-history entry. The drawing
// pass installs its own (InstallDrawingPass); the fallback does nothing.
class MapRedraw {
public:
    virtual ~MapRedraw() = default;
    virtual void RedrawMap() {}
    virtual void RedrawToWindowNoHistory() {}
};
MapRedraw& mapRedraw();
// Installs redraw (nullptr: the do-nothing one); returns the previous one. Not owned.
MapRedraw* setMapRedraw(MapRedraw* redraw);
// Shorthands for mapRedraw().RedrawMap() and mapRedraw().RedrawToWindowNoHistory().
void RedrawMap();
void RedrawToWindowNoHistory();

// Resets the whole block to its empty state (the do-nothing main window, nothing stored) and
// measures ScreenPixelsPerMetre from the installed screen metrics; restores the do-nothing redraws.
void ClearMapViewState();

// The start values of a map: projection settings 0, 0, 1, 0, 1, 23, 1, 0; scale and pointer 0; the
// mouse flags 0; ViewAction 1 (fit), ToolMode 2 (zoom in), OutputTarget 1 (screen); the view
// record's units per pixel and target extent 0; then an empty zoom history and undo store.
void InitMapViewValues();

// True when the map is drawn for the screen (not into an image or onto the printer page).
inline bool OutputIsScreen() {
    return MapViewState.ViewRecord.OutputTarget == OutputScreen;
}

} // namespace view
