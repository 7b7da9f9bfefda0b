#include "tables/table_history.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/progress_panel.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <string>

namespace tables {

namespace {

// Exchanges the values of step `index` with the table's.
void exchangeStep(long layer, long index, model::ProgressReport& progress, const std::string& caption) {
    model::TableEditAction& step =
        model::LayerTable[layer].EditHistory.Steps[static_cast<std::size_t>(index)];
    progress.start(0, static_cast<int>(step.Entries.size()) - 1, caption);
    int i = 0;
    for (model::TableEditEntry& e : step.Entries) {
        // A record that cannot be read keeps its entry as it is: nothing is exchanged with a blank.
        if (!model::ReadDbfRecord(layer, e.Record - 1)) {
            progress.step(i++);
            continue;
        }
        std::string current = model::GetFieldBytes(layer, e.Field);
        model::SetFieldBytes(layer, e.Field, e.Value);
        model::CommitDbfRecord(layer, e.Record - 1);
        e.Value = std::move(current);
        progress.step(i++);
    }
}

void refreshWindows(long layer) {
    view::MainForm().RefIdentifyIfShown(layer);
    view::MainForm().RefEditFeatureWindow(layer);
    view::MainForm().RefTableDataNo(layer);
}

bool hasEntries(const model::TableEditStep& h, long index) {
    return index >= 0 && static_cast<std::size_t>(index) < h.Steps.size() &&
           !h.Steps[static_cast<std::size_t>(index)].Entries.empty();
}

} // namespace

void TableUndo(long layer, model::ProgressPanel* panel, bool quiet) {
    // A command busy on the layer (a sort copying its rows) would write over what undo restores.
    if (!model::IsLayerSlot(layer) || model::CheckLayerBusy(layer)) return;
    model::TableEditStep& h = model::LayerTable[layer].EditHistory;
    if (h.Position <= 0) return;
    const long index = h.Position;
    if (!hasEntries(h, index)) {
        h.Position = index - 1;
        return;
    }
    // The panel stays shown until the windows have followed.
    model::ProgressReport progress(panel, quiet);
    exchangeStep(layer, index, progress, "Undo Data Edit");
    h.Position = index - 1;
    refreshWindows(layer);
}

void TableRedo(long layer, model::ProgressPanel* panel, bool quiet) {
    if (!model::IsLayerSlot(layer) || model::CheckLayerBusy(layer)) return;
    model::TableEditStep& h = model::LayerTable[layer].EditHistory;
    if (h.Position >= h.Top) return;
    h.Position += 1;
    if (!hasEntries(h, h.Position)) return;
    model::ProgressReport progress(panel, quiet);
    exchangeStep(layer, h.Position, progress, "Redo Data Edit");
    refreshWindows(layer);
}

} // namespace tables
