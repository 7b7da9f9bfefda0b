/*
 * Fills a block of cells with a running number or date series. Both public forms go through
 * fillSeries, which reads the three texts once, clips the block to the table and then takes record
 * by record: read it into the buffer, set its fields, commit. The current value is carried across
 * records, and one StoredEditStep spans the whole fill and supplies the answer on either way out
 * of the loop.
 */
#include "tables/fill_series.h"

#include "tables/stored_edit_step.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/progress_panel.h"
#include "model/selection_bits.h"
#include "model/table_services.h"
#include "platform/do_events.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"

#include <algorithm>

namespace tables {

namespace {

bool fillSeries(long layer, long recFrom, long fldFrom, long recTo, long fldTo, const std::string& start,
                const std::string& step, const std::string& stop, model::ProgressPanel* window,
                bool selectedOnly) {
    if (!model::IsLayerSlot(layer) || layer > model::LayerCount ||
        model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return true;
    const std::string name = "Fill Series";
    model::LayerBusyGuard busy(layer, name);

    const bool dates = IsDateSeries(start);
    double current = 0, limit = 0;
    bool limited = false;
    if (dates) {
        model::parseShownDate(platform::TrimBlanks(start), current);
        limited = model::parseShownDate(platform::TrimBlanks(stop), limit);
    } else {
        current = platform::ParseLocaleNumberLenient(start);
        limit = platform::ParseLocaleNumberLenient(stop);
        limited = limit != 0;
    }
    const double increment = platform::ParseLocaleNumberLenient(step);
    // A step of 0 never passes the limit, so the whole block gets the start value.
    const auto passed = [&] {
        return limited && ((increment > 0 && current > limit) || (increment < 0 && current < limit));
    };

    const model::LayerDbfState& t = model::LayerTable[layer].Table;
    // Either order of the ends works, and the block is cut to the table: records 8 to 3 in a table
    // of 5 become 3 to 5. A block wholly outside leaves r1 above r2 and the loop does not run.
    const long r1 = std::max(1L, std::min(recFrom, recTo)),
               r2 = std::min(t.RecordCount, std::max(recFrom, recTo));
    const int f1 = static_cast<int>(std::max(1L, std::min(fldFrom, fldTo)));
    const int f2 = static_cast<int>(std::min(static_cast<long>(t.FieldCount), std::max(fldFrom, fldTo)));

    model::ProgressReport progress(window, false);
    progress.start(static_cast<int>(r1), static_cast<int>(r2), name);
    StoredEditStep undo(layer);
    for (long r = r1; r <= r2; ++r) {
        if (selectedOnly && !model::IsFeatureSelected(layer, r)) continue;
        // A record that cannot be read is left alone: its undo value would be a blank row.
        if (!model::ReadDbfRecord(layer, r - 1)) continue;
        bool ended = false;
        for (int f = f1; f <= f2; ++f) {
            // Noted before SetFieldValue overwrites the cell in the buffer.
            undo.note(r, f);
            model::SetFieldValue(
                layer, f, dates ? platform::ShortDateText(current) : platform::GeneralNumberText(current));
            // The limit is tested after stepping, so the start value is written in any case. Start
            // 1, step 2, stop 5 writes 1, 3 and 5; 7 ends the fill.
            current += increment;
            if (passed()) {
                ended = true;
                break;
            }
        }
        // Commits before ended is looked at, so a record the limit cut short still keeps the
        // values it got.
        if (!undo.commit(r)) return undo.finish(false);
        platform::DoEvents();
        if (ended || model::CheckLayerStop(layer)) break;
        progress.step(static_cast<int>(r));
    }
    return undo.finish(true);
}

} // namespace

// With "." as decimal separator, "31/12/2024" is a date series, while "31.12.2024" has no "/" and
// is read as a number.
bool IsDateSeries(const std::string& start) {
    double serial = 0;
    return start.find('/') != std::string::npos &&
           start.find(platform::DecimalSeparator()) == std::string::npos &&
           model::parseShownDate(platform::TrimBlanks(start), serial);
}

bool FillSeriesAll(long layer, long recFrom, long fldFrom, long recTo, long fldTo, const std::string& start,
                   const std::string& step, const std::string& stop, model::ProgressPanel* window) {
    return fillSeries(layer, recFrom, fldFrom, recTo, fldTo, start, step, stop, window, false);
}

bool FillSeriesSelected(long layer, long recFrom, long fldFrom, long recTo, long fldTo,
                        const std::string& start, const std::string& step, const std::string& stop,
                        model::ProgressPanel* window) {
    return fillSeries(layer, recFrom, fldFrom, recTo, fldTo, start, step, stop, window, true);
}

} // namespace tables
