/*
 * Grows a layer by blank features and their table rows together, and reads a record count from
 * typed text. Both public append calls run the same loop and differ only in the panel they pass;
 * without one, the progress report is quiet. The loop yields after each record, so the layer can
 * be stopped or removed between two passes.
 */
#include "tables/add_records.h"

#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/layer_table.h"
#include "model/progress_panel.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace tables {

namespace {

void addRecords(long layer, long count, model::ProgressPanel* panel) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    {
        // The guard's scope ends before the table window and the map are refreshed, so the busy
        // word is already released by then.
        model::LayerBusyGuard busy(layer, "Add Records");
        if (count >= 1) {
            model::ProgressReport progress(panel, panel == nullptr);
            progress.start(0, static_cast<int>(std::min<long>(count, INT_MAX - 1)), "Add Records");
            // A failure inside the loop ends it; the records added so far keep their extent.
            try {
                const long type = model::LayerTable[layer].Shape.WorkShapeType;
                const bool pair =
                    type == model::ShapeTypeCode::RasterImage || type == model::ShapeTypeCode::MaskLayer;
                for (long i = 1; i <= count; ++i) {
                    model::AddNewFeature(layer);
                    // Read again after each append: the count is now the new feature's 1-based
                    // number. With 5 features before, n is 6 and the blank row goes to 0-based
                    // index 5.
                    const long n = model::LayerTable[layer].Shape.FeatureCount;
                    model::AddPart(layer, n);
                    model::AppendBlankRecord(layer, n - 1);
                    model::AppendVertex(layer, n, 0, 0, 0, 0, 0);
                    if (pair) model::AppendVertex(layer, n, 0, 0, 0, 0, 0);
                    platform::DoEvents();
                    if (model::CheckLayerStop(layer)) break;
                    progress.step(static_cast<int>(std::min<long>(i, INT_MAX)));
                }
            } catch (const std::exception&) {
            }
            // The layer may have been removed while the loop yielded.
            if (model::IsLayerSlot(layer)) model::RecalcLayerExtent(layer);
        }
    }
    view::MapViewState.MainForm->RefTableDataNo(layer);
    view::RedrawMap();
}

} // namespace

void AddEmptyRecords(long layer, long count) {
    addRecords(layer, count, nullptr);
}

void AddEmptyRecordsProgress(long layer, long count, model::ProgressPanel* panel) {
    addRecords(layer, count, panel);
}

long AppendCountFromText(std::string_view text, long previous) {
    const double value = platform::RoundHalfEven(platform::Val(text));
    // The range is tested before the cast, which would be undefined for a value that long cannot
    // hold. "2.5" gives 2 and "3.5" gives 4; a negative count passes here and addRecords appends
    // nothing for it.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) return previous;
    return static_cast<long>(value);
}

} // namespace tables
