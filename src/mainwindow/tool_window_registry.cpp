/*
 * Turns one static table of rows into the refusal lists, the flag resets and the lists of windows
 * to close. The rows hold pointers to flags that live elsewhere, so a query sees the flags as they
 * are at the moment of the call, and a reset writes straight through to them. The public functions
 * differ only in the row field or reset kind they pass to three private helpers, which walk the
 * table. A new window therefore needs a row here, not a change in the functions.
 */
#include "mainwindow/tool_window_registry.h"

#include "analysis/tool_window_flags.h"
#include "coords/tool_window_flags.h"
#include "editing/tool_window_flags.h"
#include "exchange/tool_window_flags.h"
#include "layerprops/tool_window_flags.h"
#include "model/layer_table.h"
#include "platform/earth/earth_link.h"
#include "tables/tool_window_flags.h"
#include "terrain/tool_window_flags.h"
#include "view/color_ramps.h"
#include "view/drawing_layer.h"
#include "view/map_navigation.h"
#include "view/tool_window_flags.h"

#include <algorithm>
#include <cctype>

namespace mainwindow {

namespace {

// Keeps the address of the flag, not its value, so the flag must outlive the registry. Exactly one
// of the two pointers is set, and isSet and clear choose by that.
ToolWindowFlag flagOf(bool& b) {
    return {&b, nullptr};
}
// The flag counts as set while n is non-zero, and clearing it writes 0 whatever the count was.
ToolWindowFlag countOf(int& n) {
    return {nullptr, &n};
}

// The order of the captioned rows is the order of the names in the refusal lists. A row with an
// empty window name must leave both closing columns false, because windowsWhere would otherwise
// return "" as a window to close. A row with {} for its flag has two null pointers: it never reads
// as open and clearing it does nothing, so it serves the closing lists alone.
std::vector<ToolWindowEntry> buildRegistry() {
    using F = FlagReset;
    using namespace tables;
    using namespace editing;
    using namespace terrain;
    using namespace coords;
    using namespace exchange;
    using namespace analysis;
    using layerprops::LyrProWindowCount;
    using layerprops::MapProFormOpen;
    // window, caption, holds a layer, flag, reset, closed by ClearSoftware, closed by clearProj
    return {
        {"frmAppend", "Add records", true, flagOf(AppendFormOpen), F::MapInit, false, true},
        {"frmAreaVol", "Calculate Area and Voulme", true, flagOf(SurfaceFormsOpen[3]), F::MapInit, false,
         true},
        {"FrmBuildNet", "Building Shortest Path NetWork", true, flagOf(BuildNetFormOpen), F::MapInit, false,
         true},
        {"frmCombine", "Combine Parts", true, flagOf(CombineFormOpen), F::MapInit, false, true},
        {"frmContour", "Contour Surface Analysis", true, flagOf(SurfaceFormsOpen[1]), F::MapInit, false,
         true},
        {"frmConvert", "Convert and Grouping Shape Type", true, flagOf(ConvertFormOpen), F::MapInit, false,
         true},
        {"frmCoords", "Convert Layer Coordinates System", true, flagOf(CoordsFormOpen), F::MapInit, false,
         true},
        {"FrmShpDxf", "Convert Shape to AutoCad Dxf", true, flagOf(ShpDxfFormOpen), F::MapInit, false, true},
        {"FrmShpKml", "Convert Shape to Google KML", true, flagOf(ShpKmlFormOpen), F::MapInit, false, false},
        {"FrmShpGmap", "Convert Shape to Google Map Api", true, flagOf(ShpGmapFormOpen), F::MapInit, false,
         false},
        {"frmEditFeature", "Edit Feature Data", false, flagOf(EditFeatureLink.Open), F::MapInit, false, true},
        {"frmDivideLine", "Divide Polylines On", true, flagOf(DivideFormsOpen[0]), F::MapInit, false, true},
        {"frmDivideGon", "Divide Polygons On", true, flagOf(DivideFormsOpen[1]), F::MapInit, false, true},
        {"frmIdentify", "Identify Feature", false, flagOf(IdentifyLink.Open), F::MapInit, false, true},
        {"frmLocation", "Find and Data Transfer by Location", true, flagOf(LocationFormOpen), F::MapInit,
         false, true},
        {"", "Layer Prorperties", false, countOf(LyrProWindowCount), F::MapInit, false, false},
        {"frmMove", "Move Feature", false, flagOf(MoveFormOpen), F::MapInit, false, true},
        {"frmNestedQuery", "Nested Find by Data", true, flagOf(NestedQueryFormOpen), F::MapInit, false, true},
        {"frmNet", "Shortest Path NetWork", true, flagOf(NetFormOpen), F::MapInit, false, true},
        {"", "Print Setup", false, flagOf(view::PrintDlgOpen), F::MapInit, false, false},
        {"frmQuery", "Find by Data", true, flagOf(QueryFormOpen), F::MapInit, false, true},
        {"frmRotateAngle", "Rotate-Scale", false, flagOf(RotateFormOpen), F::MapInit, false, true},
        {"frmSavImg", "Save Image", false, flagOf(view::SavImgFormOpen), F::MapInit, false, true},
        {"frmSeries", "Fill Series", true, flagOf(SeriesFormOpen), F::MapInit, false, true},
        {"frmSnap", "Snap Vertexes To", true, flagOf(SnapFormOpen), F::MapInit, false, true},
        {"frm2Dto3D", "Convert 2D to 3D Surface Analysis", true, flagOf(SurfaceFormsOpen[2]), F::MapInit,
         false, true},
        {"frmTinSurf", "Build Tin Surface", true, flagOf(SurfaceFormsOpen[0]), F::MapInit, false, true},
        {"", "Data Table", false, countOf(TableWindowCount), F::MapInit, false, false},
        // Not listed, cleared with the listed ones.
        {"frmDatum", nullptr, false, flagOf(DatumFormOpen), F::MapInit, true, false},
        {"frmGPS", nullptr, false, flagOf(GPSFormOpen), F::MapInit, false, true},
        {"frmMapPro", nullptr, false, flagOf(MapProFormOpen), F::MapInit, false, true},
        {"frmScale", nullptr, false, flagOf(ScaleFormOpen), F::MapInit, false, true},
        // Not listed, cleared at start-up only.
        {"", nullptr, false, flagOf(view::ColorRampsOpen), F::StartUp, false, false},
        {"FrmCrdCalc", nullptr, false, flagOf(CrdCalcFormOpen), F::StartUp, true, false},
        {"FrmDxfShp", nullptr, false, flagOf(DxfShpFormOpen), F::StartUp, true, false},
        {"frmGE", nullptr, false, flagOf(GEFormOpen), F::StartUp, true, false},
        {"", nullptr, false, flagOf(platform::GESynced), F::StartUp, false, false},
        {"", nullptr, false, flagOf(view::GrphInUse.Font), F::StartUp, false, false},
        {"", nullptr, false, flagOf(view::GrphInUse.PenBrush), F::StartUp, false, false},
        {"", nullptr, false, flagOf(view::GrphInUse.Canvas), F::StartUp, false, false},
        {"FrmHGT", nullptr, false, flagOf(HGTFormOpen), F::StartUp, true, false},
        {"frmMoveSettings", nullptr, false, flagOf(view::MoveSettingsOpen), F::StartUp, true, false},
        // Windows without a registry flag that clearProj closes.
        {"frmAbout", nullptr, false, {}, F::MapInit, false, true},
        {"frmUnique", nullptr, false, {}, F::MapInit, false, true},
    };
}

// Works on its own copy, so the names being compared keep their case. The cast to unsigned char is
// needed because tolower is undefined for a negative char.
std::string lowered(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The argument is a pointer to one of the two Boolean columns, so one loop serves both lists.
// Whether a window is open plays no part: the names come back either way.
std::vector<std::string> windowsWhere(bool ToolWindowEntry::*closedBy) {
    std::vector<std::string> names;
    for (const ToolWindowEntry& e : ToolWindowRegistry())
        if (e.*closedBy) names.emplace_back(e.window);
    // Comparing lowered names mixes the "Frm" and "frm" spellings. For ClearSoftware this gives
    // FrmCrdCalc, frmDatum, FrmDxfShp, frmGE, FrmHGT, frmMoveSettings; a plain byte comparison
    // would put the three "Frm" names first.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lowered(a) < lowered(b); });
    return names;
}

// With frmAppend and frmMove open, false gives "Add records", "Move Feature", and true gives "Add
// records", alone, since frmMove holds no layer. The separator after the last name stays in the
// result.
std::string openNames(bool layerHoldersOnly) {
    std::string list;
    for (const ToolWindowEntry& e : ToolWindowRegistry()) {
        // The caption is tested first because unlisted rows have a null one, which must not reach
        // the append below. A counted row adds its caption once, however many of its windows are
        // open.
        if (!e.caption || (layerHoldersOnly && !e.holdsLayer) || !e.flag.isSet()) continue;
        list += '"';
        list += e.caption;
        list += "\", ";
    }
    return list;
}

// Matches the reset kind exactly, so neither kind includes the other: a map-state reset leaves the
// StartUp rows alone, and the start-up reset leaves the MapInit rows alone. The entries are const,
// but clear writes to the flags they point at.
void resetFlags(FlagReset when) {
    for (const ToolWindowEntry& e : ToolWindowRegistry())
        if (e.reset == when) e.flag.clear();
}

} // namespace

// The table is built at the first call and the same object is returned afterwards, so references
// to its rows stay valid.
const std::vector<ToolWindowEntry>& ToolWindowRegistry() {
    static const std::vector<ToolWindowEntry> registry = buildRegistry();
    return registry;
}

std::vector<std::string> ClearSoftwareWindows() {
    return windowsWhere(&ToolWindowEntry::closedByClearSoftware);
}

std::vector<std::string> ClearProjWindows() {
    return windowsWhere(&ToolWindowEntry::closedByClearProj);
}

void InitToolStateFlags() {
    resetFlags(FlagReset::StartUp);
}

// The mask state and the wheel flag have no row in the table, so they are cleared here by name.
void ResetToolWindowFlags() {
    resetFlags(FlagReset::MapInit);
    analysis::SpatialMaskState = 0;
    view::WheelBusy = false;
}

std::string OpenToolWindowNames() {
    return openNames(false);
}

// Leaves out the counted "Layer Prorperties" and "Data Table" rows too, since neither is marked as
// holding a layer.
std::string OpenLayerToolWindowNames() {
    return openNames(true);
}

} // namespace mainwindow
