// The attribute-table window's cell commands: cut, copy, paste, fill paste, clear and the two
// character-set conversions on the window's cell block, and Fill Series.
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/vb_runtime.h"
#include "tables/cell_blocks.h"
#include "tables/fill_series.h"
#include "tables/frmSeries.h"
#include "tables/frmTable.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

namespace tables {

// Runs the window's cell commands on the current block of records and fields. Each menu handler
// states its needs and supplies two operations, and cellCommand picks one of them by
// State.ViewFilter inside commandFrame; in the deleted-features view neither runs. An operation
// that returns false sets editRefused_, which the next layer save reads and clears. Fill Series
// goes through the same steps by itself, as its window opens between the commit of the pending
// edit and the fill.
void frmTable::cellCommand(int needs, const char* handler, bool refresh, const BlockOperation& all,
                           const BlockOperation& selected) {
    commandFrame(needs, handler, refresh ? Afterwards::PageMapAndValues : Afterwards::Nothing, [&] {
        // An open cell editor's value goes in first, so the page reloaded below cannot write it over
        // the block.
        commitStep();
        // The block ends go on in the order the selection was made, not sorted: after a drag
        // upwards from record 9 to record 4 the operation gets r1 = 9 and r2 = 4.
        const long r1 = State.Block.RecFrom, r2 = State.Block.RecTo, f1 = fieldFrom(), f2 = fieldTo();
        bool stored = true;
        if (State.ViewFilter == ViewAllFeatures)
            stored = all(State.LayerNo, r1, f1, r2, f2);
        else if (State.ViewFilter == ViewSelectedFeatures)
            stored = selected(State.LayerNo, r1, f1, r2, f2);
        // Set but not reset here: a later command that succeeds leaves an earlier refusal noted
        // until mnuSaveLayer_Click uses it up.
        if (!stored) editRefused_ = true;
    });
}

void frmTable::cutCommand(const char* handler, bool clear) {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, handler, true,
        [this, clear](long l, long r1, long f1, long r2, long f2) {
            return CutCells(l, r1, f1, r2, f2, clear, progress_.get(), false);
        },
        [this, clear](long l, long r1, long f1, long r2, long f2) {
            return CutCellsSelRecs(l, r1, f1, r2, f2, clear, progress_.get());
        });
}

void frmTable::pasteCommand(const char* handler, bool fill) {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, handler, true,
        [this, fill](long l, long r1, long f1, long r2, long f2) {
            return PasteCells(l, r1, f1, r2, f2, fill, progress_.get(), false);
        },
        [this, fill](long l, long r1, long f1, long r2, long f2) {
            return PasteCellsSelRecs(l, r1, f1, r2, f2, fill, progress_.get());
        });
}

void frmTable::convertCommand(const char* handler, bool toAscii) {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, handler, true,
        [this, toAscii](long l, long r1, long f1, long r2, long f2) {
            return ConvertUtfCells(l, r1, f1, r2, f2, progress_.get(), toAscii);
        },
        [this, toAscii](long l, long r1, long f1, long r2, long f2) {
            return ConvertUtfCellsSelRecs(l, r1, f1, r2, f2, progress_.get(), toAscii);
        });
}

void frmTable::mnuCut_Click() {
    cutCommand("mnuCut_Click", false);
}

void frmTable::mnuClear_Click() {
    cutCommand("mnuClear_Click", true);
}

// Copying needs no editable layer, and with refresh false nothing is reloaded or redrawn
// afterwards. Both operations report true, so a copy does not set editRefused_. cellCommand still
// commits the pending edit before the copy.
void frmTable::mnuCopy_Click() {
    cellCommand(
        NeedLoaded | NeedRecords | NeedIdle, "mnuCopy_Click", false,
        [this](long l, long r1, long f1, long r2, long f2) {
            CopyCells(l, r1, f1, r2, f2, progress_.get(), false);
            return true;
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            CopyCellsSelRecs(l, r1, f1, r2, f2, progress_.get());
            return true;
        });
}

void frmTable::mnuPast_Click() {
    pasteCommand("mnuPast_Click", false);
}

void frmTable::mnuFillPast_Click() {
    pasteCommand("mnuFillPast_Click", true);
}

void frmTable::mnuConvUTFtoASCII_Click() {
    convertCommand("mnuConvUTFtoASCII_Click", true);
}

void frmTable::mnuConvASCIItoUTF_Click() {
    convertCommand("mnuConvASCIItoUTF_Click", false);
}

// NeedIdle is left out of this guard so that a busy layer reaches the test below and gets a log
// message; with it, the command would end without a word.
void frmTable::mnuFillSeries_Click() {
    if (!commandGuard(NeedEditable | NeedLoaded | NeedRecords)) return;
    const long layer = State.LayerNo;
    try {
        if (model::CheckLayerBusy(layer)) {
            model::LogMessage(" *** Fill Series to layer " + model::LayerTable[layer].Name +
                              " has been canceled *** ");
        } else {
            model::SetLayerStop(layer, false);
            State.Busy = true;
            // Committed before the start value is fetched, so that GetSeriesStartValue is not
            // called while the editor still holds a pending value.
            commitStep();
            view::LockLayerList();
            // The Series globals carry the exchange with the window: start and layer are set
            // before it opens, step and stop are read after it closes.
            SeriesStart = GetSeriesStartValue(layer, State.Block.RecFrom, fieldFrom(), State.Block.RecTo,
                                              State.ViewFilter);
            SeriesLayer = layer;
            {
                frmSeries window(this);
                if (showModal)
                    showModal(window);
                else
                    window.exec();
            }
            view::UnlockLayerList();
            // A window closed without OK leaves the step at 0: nothing is filled.
            if (layerUsable() && platform::ParseLocaleNumberLenient(SeriesStep) != 0) {
                const long r1 = State.Block.RecFrom, r2 = State.Block.RecTo, f1 = fieldFrom(), f2 = fieldTo();
                bool stored = true;
                if (State.ViewFilter == ViewAllFeatures)
                    stored = FillSeriesAll(layer, r1, f1, r2, f2, SeriesStart, SeriesStep, SeriesStop,
                                           progress_.get());
                else if (State.ViewFilter == ViewSelectedFeatures)
                    stored = FillSeriesSelected(layer, r1, f1, r2, f2, SeriesStart, SeriesStep, SeriesStop,
                                                progress_.get());
                if (!stored) editRefused_ = true;
            }
        }
        // Reached after a cancelled or skipped fill as well, so page and map are redrawn then too;
        // showChange tests the layer again before it touches the grid.
        showChange(layer, Afterwards::PageMapAndValues);
    } catch (...) {
        model::LogMessage(" *** Error in mnuFillSeries_Click *** ");
    }
    // Reset after the catch, so an exception leaves neither flag on; with Refreshing stuck, the
    // grid's row and selection events would stop moving the block.
    State.Block.Refreshing = false;
    State.Busy = false;
    tblpan->setFocus(Qt::OtherFocusReason);
}

} // namespace tables
