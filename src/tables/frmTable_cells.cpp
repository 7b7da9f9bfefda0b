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

void frmTable::cellCommand(int needs, const char* handler, bool refresh, const BlockOperation& all,
                           const BlockOperation& selected) {
    if (!commandGuard(needs)) return;
    const long layer = State.LayerNo;
    model::SetLayerStop(layer, false);
    State.Busy = true;
    try {
        // An open cell editor's value goes in first, so the page reloaded below cannot write it over
        // the block.
        commitStep();
        const long r1 = State.Block.RecFrom, r2 = State.Block.RecTo, f1 = fieldFrom(), f2 = fieldTo();
        if (State.ViewFilter == ViewAllFeatures)
            all(layer, r1, f1, r2, f2);
        else if (State.ViewFilter == ViewSelectedFeatures)
            selected(layer, r1, f1, r2, f2);
        if (refresh && layerUsable()) {
            State.Block.Refreshing = true;
            tblRefresh();
            State.Block.Refreshing = false;
            view::RedrawMap();
            view::MainForm().RefEditFeatureWindow(layer);
            view::MainForm().RefIdentifyIfShown(layer);
        }
    } catch (...) {
        model::LogMessage(std::string(" *** Error in ") + handler + " *** ");
    }
    State.Block.Refreshing = false;
    State.Busy = false;
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmTable::mnuCut_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuCut_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            CutCells(l, r1, f1, r2, f2, false, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            CutCellsSelRecs(l, r1, f1, r2, f2, false, progress_.get());
        });
}

void frmTable::mnuClear_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuClear_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            CutCells(l, r1, f1, r2, f2, true, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            CutCellsSelRecs(l, r1, f1, r2, f2, true, progress_.get());
        });
}

void frmTable::mnuCopy_Click() {
    cellCommand(
        NeedLoaded | NeedRecords | NeedIdle, "mnuCopy_Click", false,
        [this](long l, long r1, long f1, long r2, long f2) {
            CopyCells(l, r1, f1, r2, f2, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            CopyCellsSelRecs(l, r1, f1, r2, f2, progress_.get());
        });
}

void frmTable::mnuPast_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuPast_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            PasteCells(l, r1, f1, r2, f2, false, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            PasteCellsSelRecs(l, r1, f1, r2, f2, false, progress_.get());
        });
}

void frmTable::mnuFillPast_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuFillPast_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            PasteCells(l, r1, f1, r2, f2, true, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            PasteCellsSelRecs(l, r1, f1, r2, f2, true, progress_.get());
        });
}

void frmTable::mnuConvUTFtoASCII_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuConvUTFtoASCII_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            ConvertUtfCells(l, r1, f1, r2, f2, progress_.get(), true);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            ConvertUtfCellsSelRecs(l, r1, f1, r2, f2, progress_.get(), true);
        });
}

void frmTable::mnuConvASCIItoUTF_Click() {
    cellCommand(
        NeedEditable | NeedLoaded | NeedRecords | NeedIdle, "mnuConvASCIItoUTF_Click", true,
        [this](long l, long r1, long f1, long r2, long f2) {
            ConvertUtfCells(l, r1, f1, r2, f2, progress_.get(), false);
        },
        [this](long l, long r1, long f1, long r2, long f2) {
            ConvertUtfCellsSelRecs(l, r1, f1, r2, f2, progress_.get(), false);
        });
}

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
            commitStep();
            view::LockLayerList();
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
                if (State.ViewFilter == ViewAllFeatures)
                    FillSeriesAll(layer, r1, f1, r2, f2, SeriesStart, SeriesStep, SeriesStop,
                                  progress_.get());
                else if (State.ViewFilter == ViewSelectedFeatures)
                    FillSeriesSelected(layer, r1, f1, r2, f2, SeriesStart, SeriesStep, SeriesStop,
                                       progress_.get());
            }
        }
        if (layerUsable()) {
            State.Block.Refreshing = true;
            tblRefresh();
            State.Block.Refreshing = false;
            view::RedrawMap();
            view::MainForm().RefEditFeatureWindow(layer);
            view::MainForm().RefIdentifyIfShown(layer);
        }
    } catch (...) {
        model::LogMessage(" *** Error in mnuFillSeries_Click *** ");
    }
    State.Block.Refreshing = false;
    State.Busy = false;
    tblpan->setFocus(Qt::OtherFocusReason);
}

} // namespace tables
