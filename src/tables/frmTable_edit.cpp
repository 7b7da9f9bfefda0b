// The attribute-table window's Edit menu: the states its items take when it opens, undo and redo of
// data edits, select, unselect, delete and undelete of the block's records, the Edit Feature window
// on the block's record, sorting, and the View menu's map refresh.
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/selection_bits.h"
#include "model/shape_types.h"
#include "platform/clipboard.h"
#include "platform/controls/flex_grid_view.h"
#include "tables/frmEditFeature.h"
#include "tables/frmTable.h"
#include "tables/record_sort.h"
#include "tables/table_history.h"
#include "view/layer_list.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QAction>
#include <QMenu>

namespace tables {

namespace {

// The items the Edit menu disables for an empty table (the two conversions are never touched).
constexpr const char* RecordItems[] = {"mnuUndo",   "mnuRedo",          "mnuSelect",          "mnuUnSelect",
                                       "mnuDelete", "mnuUnDelete",      "mnuEditFeatureData", "mnuCut",
                                       "mnuCopy",   "mnuPast",          "mnuFillPast",        "mnuFillSeries",
                                       "mnuClear",  "mnuSortAscending", "mnuSortDescending"};

} // namespace

// Runs the Edit menu and its commands on the block of records chosen in the grid. Items are
// connected once, and their enabled states are worked out again when the menu opens. Select,
// delete, undelete and the sorts go through commandFrame, which checks the needs, marks the window
// busy, runs the work and has showChange reload the page and redraw the map; the other commands
// here take shorter paths of their own. The needs are tested at the click because the menu states
// do not reflect an uneditable, unloaded or busy layer.
void frmTable::wireEditCommands() {
    const std::pair<const char*, void (frmTable::*)()> wired[] = {
        {"mnuUndo", &frmTable::mnuUndo_Click},
        {"mnuRedo", &frmTable::mnuRedo_Click},
        {"mnuSelect", &frmTable::mnuSelect_Click},
        {"mnuUnSelect", &frmTable::mnuUnSelect_Click},
        {"mnuDelete", &frmTable::mnuDelete_Click},
        {"mnuUnDelete", &frmTable::mnuUnDelete_Click},
        {"mnuConvUTFtoASCII", &frmTable::mnuConvUTFtoASCII_Click},
        {"mnuConvASCIItoUTF", &frmTable::mnuConvASCIItoUTF_Click},
        {"mnuEditFeatureData", &frmTable::mnuEditFeatureData_Click},
        {"mnuCut", &frmTable::mnuCut_Click},
        {"mnuCopy", &frmTable::mnuCopy_Click},
        {"mnuPast", &frmTable::mnuPast_Click},
        {"mnuFillPast", &frmTable::mnuFillPast_Click},
        {"mnuFillSeries", &frmTable::mnuFillSeries_Click},
        {"mnuClear", &frmTable::mnuClear_Click},
        {"mnuSortAscending", &frmTable::mnuSortAscending_Click},
        {"mnuSortDescending", &frmTable::mnuSortDescending_Click},
        {"mnuRefresh", &frmTable::mnuRefresh_Click},
    };
    for (const auto& [name, handler] : wired) {
        QAction* a = menuItem(name);
        // Undo and Redo wait for the menu's first opening.
        a->setEnabled(std::string(name) != "mnuUndo" && std::string(name) != "mnuRedo");
        // h holds its own copy of the member pointer, because the loop variable is gone by the
        // time the item is triggered.
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    // aboutToShow comes before the menu appears, so the right-click popup of the same menu gets
    // fresh states too.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
}

// Tests just the needs whose bits are set, so NeedSelectable | NeedIdle can pass on an empty or
// unloaded table. layerUsable comes first because State.LayerNo indexes LayerTable right after it.
bool frmTable::commandGuard(int needs) const {
    if (!layerUsable()) return false;
    const model::LayerRecord& r = model::LayerTable[State.LayerNo];
    if ((needs & NeedEditable) && !r.Editable) return false;
    if ((needs & NeedSelectable) && !r.Selectable) return false;
    if ((needs & NeedLoaded) && r.LoadState == model::LayerNotLoaded) return false;
    if ((needs & NeedRecords) && r.Table.RecordCount < 1) return false;
    return !(needs & NeedIdle) || !model::CheckLayerBusy(State.LayerNo);
}

void frmTable::showChange(long layer, Afterwards afterwards) {
    // The layer may have gone while the work yielded.
    if (afterwards == Afterwards::Nothing || !layerUsable()) return;
    // While this is set, tblpan_RowColChange and tblpan_SelChange leave the block alone, so cursor
    // moves during the reload cannot change the chosen records.
    State.Block.Refreshing = true;
    tblRefresh();
    State.Block.Refreshing = false;
    view::RedrawMap();
    if (afterwards == Afterwards::PageMapAndValues) {
        view::MainForm().RefEditFeatureWindow(layer);
        view::MainForm().RefIdentifyIfShown(layer);
    }
}

// The work runs between raising and lowering State.Busy, and an exception from it is logged and
// ends there, which also skips the redraw. A pending cell edit is not committed here: work that
// depends on it, such as cellCommand's or a sort's, has to call commitStep itself.
void frmTable::commandFrame(int needs, const char* handler, Afterwards afterwards,
                            const std::function<void()>& work) {
    if (!commandGuard(needs)) return;
    const long layer = State.LayerNo;
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        work();
        showChange(layer, afterwards);
    } catch (...) {
        model::LogMessage(std::string(" *** Error in ") + handler + " *** ");
    }
    State.Block.Refreshing = false;
    State.Busy = false;
    tblpan->setFocus(Qt::OtherFocusReason);
}

// Turns a grid column into a field number that starts at 1 after the fixed columns: with two fixed
// columns, ColFrom 2 gives 2 - 2 + 1 = 1 and ColFrom 4 gives 3.
long frmTable::fieldFrom() const {
    return State.Block.ColFrom - grid_.FixedCols() + 1;
}

// Can be smaller than fieldFrom, since ColTo follows the grid's ColSel, which lies left of the
// current column after a selection made leftwards.
long frmTable::fieldTo() const {
    return State.Block.ColTo - grid_.FixedCols() + 1;
}

void frmTable::mnuEdit_Click() {
    if (!layerUsable()) return;
    const model::LayerRecord& r = model::LayerTable[State.LayerNo];
    if (r.Table.RecordCount < 1) {
        for (const char* name : RecordItems)
            menuItem(name)->setEnabled(false);
        return;
    }
    // The items all go on first and the exceptions are switched off below; in the other order this
    // loop would wipe them out.
    for (const char* name : RecordItems)
        menuItem(name)->setEnabled(true);
    // With Top at 3, Position 3 allows undo alone, Position 1 allows both and Position 0 allows
    // redo alone.
    menuItem("mnuUndo")->setEnabled(r.EditHistory.Position > 0);
    menuItem("mnuRedo")->setEnabled(r.EditHistory.Position < r.EditHistory.Top);
    menuItem("mnuPast")->setEnabled(!platform::clipboard().text().empty());
    const bool sortable =
        State.ViewFilter == ViewAllFeatures && r.Shape.WorkShapeType != model::ShapeTypeCode::RasterImage;
    // The sort handlers do not test the view or the shape type, so this state is where that rule
    // is kept.
    menuItem("mnuSortAscending")->setEnabled(sortable);
    menuItem("mnuSortDescending")->setEnabled(sortable);
}

// Works outside commandFrame: this handler neither sets State.Busy nor reloads the page, and
// leaves the rest to TableUndo.
void frmTable::mnuUndo_Click() {
    if (!layerUsable()) return;
    TableUndo(State.LayerNo, progress_.get(), false);
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmTable::mnuRedo_Click() {
    if (!layerUsable()) return;
    TableRedo(State.LayerNo, progress_.get(), false);
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmTable::mnuSelect_Click() {
    commandFrame(NeedSelectable | NeedLoaded | NeedRecords | NeedIdle, "mnuSelect_Click",
                 Afterwards::PageAndMap, [this] {
                     // In the other two views nothing is selected, though the page and map are
                     // still refreshed.
                     if (State.ViewFilter == ViewAllFeatures)
                         model::SelectAllFeaturesLyr(State.LayerNo, State.Block.RecFrom, State.Block.RecTo);
                 });
}

// Asks for neither a loaded layer nor records, and unlike select it acts in each of the three
// views.
void frmTable::mnuUnSelect_Click() {
    commandFrame(NeedSelectable | NeedIdle, "mnuUnSelect_Click", Afterwards::PageAndMap, [this] {
        model::UnselectAllFeaturesLyr(State.LayerNo, State.Block.RecFrom, State.Block.RecTo);
    });
}

void frmTable::mnuDelete_Click() {
    commandFrame(NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuDelete_Click",
                 Afterwards::PageAndMap, [this] {
                     if (State.ViewFilter == ViewAllFeatures)
                         editing::DeleteFeatureRange(State.LayerNo, State.Block.RecFrom, State.Block.RecTo);
                     else if (State.ViewFilter == ViewSelectedFeatures)
                         editing::DeleteSelectedLyr(State.LayerNo, State.Block.RecFrom, State.Block.RecTo);
                 });
}

void frmTable::mnuUnDelete_Click() {
    commandFrame(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuUnDelete_Click", Afterwards::PageAndMap,
        [this] { editing::UndeleteSelected(State.LayerNo, State.Block.RecFrom, State.Block.RecTo); });
}

// Takes just RecFrom of the block, so with RecFrom 5 and RecTo 9 the window opens on record 5.
void frmTable::mnuEditFeatureData_Click() {
    if (!commandGuard(NeedEditable | NeedLoaded | NeedRecords | NeedIdle)) return;
    // Owned by the main window, as when the map opens it.
    frmEditFeature::OpenEditFeature(State.LayerNo, State.Block.RecFrom, parentWidget());
}

void frmTable::mnuSortAscending_Click() {
    commandFrame(NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuSortAscending_Click",
                 Afterwards::PageMapAndValues, [this] {
                     // A pending edit reaches its record before the records move.
                     commitStep();
                     // The 0 here and the 1 in mnuSortDescending_Click are the one difference
                     // between the two sort calls.
                     SortLayerRows(State.LayerNo, State.Block.RecFrom, fieldFrom(), State.Block.RecTo,
                                   fieldTo(), 0, progress_.get());
                 });
}

void frmTable::mnuSortDescending_Click() {
    commandFrame(NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuSortDescending_Click",
                 Afterwards::PageMapAndValues, [this] {
                     commitStep();
                     SortLayerRows(State.LayerNo, State.Block.RecFrom, fieldFrom(), State.Block.RecTo,
                                   fieldTo(), 1, progress_.get());
                 });
}

// Redraws the legend icons and the map and updates the two feature windows without reloading the
// grid's page, so Block.Refreshing is not raised and needs no reset.
void frmTable::mnuRefresh_Click() {
    if (!commandGuard(NeedLoaded | NeedRecords | NeedIdle)) return;
    const long layer = State.LayerNo;
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        commitStep();
        view::DrawLayerLegendIcons();
        view::RedrawMap();
        view::MainForm().RefEditFeatureWindow(layer);
        view::MainForm().RefIdentifyIfShown(layer);
    } catch (...) {
        model::LogMessage(" *** Error in mnuRefresh_Click *** ");
    }
    State.Busy = false;
}

} // namespace tables
