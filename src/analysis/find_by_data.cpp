/*
 * Selects a layer's features by testing table rows against conditions, and gathers the distinct
 * texts of one field for value lists. For a selection, the conditions are first normalised in the
 * caller's vector, then each one with a field is turned into a Prepared, and the row walk
 * evaluates these against the layer's record buffer; that order matters, since a Prepared holds
 * results derived from the normalised value. Selection bits change during the walk itself, so a
 * stop keeps what was done so far. The distinct-value walk shares the field texts but compares
 * them untouched, without Prepared.
 */
#include "analysis/find_by_data.h"

#include "analysis/selection_choices.h"
#include "platform/vb_runtime.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/vbscript/utf8_text.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/view_window.h"

#include <string_view>

namespace analysis {

namespace {

// Strips spaces only, not tabs: "ab  " has its last non-blank at 1, so 2 characters remain. The
// result is a view into the argument's storage and must not outlive it.
std::string_view rtrim(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view trimBlanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    // An all-blank text has to leave here, because substr at npos would throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Upper case of a text; plain ASCII (the usual table text) without the UTF-8 walk.
std::string upper(std::string_view s) {
    bool ascii = true;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // for ASCII.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    return ascii ? platform::upperAscii(s) : platform::vbscript::upperCase(s);
}

// Strings compare byte by byte, which orders yyyymmdd keys by date. OpLike has no case here and
// gives false; evaluate handles it beforehand.
template <typename T> bool compare(int op, const T& a, const T& b) {
    switch (op) {
    case OpEqual:
        return a == b;
    case OpGreater:
        return a > b;
    case OpLess:
        return a < b;
    case OpGreaterOrEqual:
        return a >= b;
    case OpLessOrEqual:
        return a <= b;
    case OpNotEqual:
        return a != b;
    default:
        return false;
    }
}

// A condition with what depends only on it worked out once per walk.
struct Prepared {
    // Points into the caller's vector, which must neither be resized nor destroyed while this is
    // in use.
    const QueryCondition* cond = nullptr;
    enum class Kind { Text, Number, Date } kind = Kind::Text;
    double number = 0;     // the value as a number (Numeric fields)
    std::string valueDate; // the value as yyyymmdd (Date fields whose value reads as a date)
};

// Expects a Value that is already normalised, as the number or date key is fixed here. A Date
// field whose value does not read as a date stays Kind::Text.
Prepared prepare(const QueryCondition& c) {
    Prepared p;
    p.cond = &c;
    const std::string type = model::GetFieldTypeName(c.Layer, c.Field);
    if (type == "Numeric") {
        p.kind = Prepared::Kind::Number;
        p.number = platform::ParseLocaleNumberLenient(c.Value);
    } else if (type == "Date" && model::ShownDateKey(c.Value, p.valueDate)) {
        // Shown dates (dd/mm/yyyy) compare as text in the wrong order across months and years.
        p.kind = Prepared::Kind::Date;
    }
    return p;
}

// Reads the buffer of the condition's own layer, so the row must have been read there first. Only
// the cell is trimmed and upper-cased here: with MatchCase 0 a Value left as "abc" could never
// equal the cell "ABC".
bool evaluate(const Prepared& p) {
    const QueryCondition& c = *p.cond;
    const std::string text = model::GetFieldShownText(c.Layer, c.Field);
    std::string cell(rtrim(text));
    if (c.MatchCase == 0) cell = upper(cell);
    const std::string& value = c.Value;
    // Tested before the field kind, so it works on text even for numbers: "12" is found in "3125".
    // An empty value would be found in every cell, hence the separate test; it matches blank cells
    // only.
    if (c.Operator == OpLike)
        return (!value.empty() && cell.find(value) != std::string::npos) || value == cell;
    if (c.Operator < OpEqual || c.Operator > OpNotEqual) return false;
    switch (p.kind) {
    case Prepared::Kind::Number:
        return compare(c.Operator, platform::ParseLocaleNumberLenient(cell), p.number);
    case Prepared::Kind::Date: {
        std::string cellDate;
        // By key, 05/02/2024 becomes 20240205 and ranks after 31/01/2024 as 20240131, whereas the
        // shown texts would rank the other way.
        if (model::ShownDateKey(cell, cellDate)) return compare(c.Operator, cellDate, p.valueDate);
        return compare(c.Operator, cell, p.valueDate);
    }
    case Prepared::Kind::Text:
        break;
    }
    return compare(c.Operator, cell, value);
}

// The slot test comes first so that LayerTable is indexed only with an accepted number; slot 0 is
// refused as well.
bool loadedLayer(long layer) {
    return model::IsLayerSlot(layer) && layer != 0 &&
           model::LayerTable[layer].LoadState == model::LayerShapeLoaded;
}

} // namespace

bool EvalQueryCondition(int index, const std::vector<QueryCondition>& conditions) {
    if (index < 0 || static_cast<std::size_t>(index) >= conditions.size()) return false;
    return evaluate(prepare(conditions[static_cast<std::size_t>(index)]));
}

void FindByDataQuery(long layer, int criteria, int method, int lastIndex,
                     std::vector<QueryCondition>& conditions, double scale, model::ProgressPanel* panel) {
    if (!model::IsLayerSlot(layer)) return;
    const bool screen = view::OutputIsScreen();
    const long records = model::LayerTable[layer].Table.RecordCount;
    const std::string name = model::LayerTable[layer].Name;
    const std::string countLine = " Features have been Selected in Layer " + name;

    model::LayerBusyGuard busy(layer, "Find Query");
    model::ProgressReport progress(panel, !screen);
    progress.start(0, static_cast<int>(records), "0" + countLine);

    std::vector<Prepared> used;
    // With no conditions, or a negative lastIndex, last is below 0: both loops are skipped, used
    // stays empty and every row matches.
    const int last = std::min<int>(lastIndex, static_cast<int>(conditions.size()) - 1);
    // A separate pass, finished before any prepare call. It also rewrites the values of conditions
    // that have no field.
    for (int k = 0; k <= last; ++k) {
        QueryCondition& c = conditions[static_cast<std::size_t>(k)];
        c.Value = std::string(rtrim(c.Value));
        if (c.MatchCase == 0) c.Value = upper(c.Value);
    }
    for (int k = 0; k <= last; ++k)
        if (conditions[static_cast<std::size_t>(k)].Field > 0) used.push_back(prepare(conditions[k]));

    const bool known = criteria >= CriteriaAll && criteria <= CriteriaOutside && method >= MethodNew &&
                       method <= MethodClear;
    // Adding from inside the selection, or clearing from outside it, could change nothing, so the
    // walk is skipped. The count, status text and zoom below still run.
    const bool walk = known && !(criteria == CriteriaInside && method == MethodAdd) &&
                      !(criteria == CriteriaOutside && method == MethodClear);
    if (walk) {
        // Only this pair may clear up front; the inside and outside criteria still need the old
        // bits during the walk.
        if (criteria == CriteriaAll && method == MethodNew) model::ClearSelectionLyr(layer);
        auto matches = [&](long r) {
            // Without conditions the record is not even read.
            if (used.empty()) return true;
            model::ReadDbfRecord(layer, r);
            for (const Prepared& p : used)
                if (!evaluate(p)) return false;
            return true;
        };
        for (long r = 0; r < records; ++r) {
            const long f = r + 1;
            // Taken before the switch changes the bit, so each row is judged by its state on
            // arrival.
            const bool selected = model::IsFeatureSelected(layer, f);
            switch (criteria) {
            case CriteriaAll:
                if (method == MethodClear) {
                    if (selected && matches(r)) model::UnselectFeature(layer, f);
                } else if (matches(r)) {
                    model::SelectFeature(layer, f);
                }
                break;
            case CriteriaInside:
                // New drops the selected rows that fail (false == false), clear drops those that
                // match (true == true). Add never gets here, as walk excludes it.
                if (selected && matches(r) == (method == MethodClear)) model::UnselectFeature(layer, f);
                break;
            case CriteriaOutside:
                // New swaps the old selection for matches outside it; add leaves the selected rows
                // alone.
                if (selected) {
                    if (method == MethodNew) model::UnselectFeature(layer, f);
                } else if (matches(r)) {
                    model::SelectFeature(layer, f);
                }
                break;
            }
            // The yield is what lets a stop request come in, so the poll follows it.
            platform::DoEvents();
            if (model::CheckLayerStop(layer)) break;
            progress.step(static_cast<int>(r));
        }
        // Only this layer's new selection stays in the whole map.
        if (criteria == CriteriaOutside && method == MethodNew)
            for (long i = 1; i <= model::LayerCount; ++i)
                if (i != layer) model::ClearSelectionLyr(i);
    }

    // Counted from the selection bits rather than the matches, so with add the features selected
    // earlier are included.
    const long count = model::CountSelectedFeatures(layer);
    if (screen && panel) panel->setStatusText(std::to_string(count) + countLine);
    progress.finish();
    busy.release();

    if (model::IsLayerStopRequested(layer) || !screen) return;
    bool found = false;
    view::ZoomToSelection(layer, found);
    if (scale != 0) {
        view::MapViewStateRecord& s = view::MapViewState;
        // A reference, read after ZoomToSelection has run. The window extent takes over the target
        // extent before SetMapScale is called, with Top receiving the larger y.
        const view::ViewRecord& rec = s.ViewRecord;
        s.MapWindowExtent.Left = rec.TargetXMin;
        s.MapWindowExtent.Right = rec.TargetXMax;
        s.MapWindowExtent.Top = rec.TargetYMax;
        s.MapWindowExtent.Bottom = rec.TargetYMin;
        view::SetMapScale(scale);
    }
    view::RedrawToWindow();
}

void CollectUniqueValues(model::UniqueValueStore& values, long layer, int index,
                         const std::vector<QueryCondition>& conditions, int criteria, int filterMode,
                         const std::string& filterText, model::ProgressPanel* panel) {
    if (!loadedLayer(layer) || index < 0 || static_cast<std::size_t>(index) >= conditions.size()) return;
    const long records = model::LayerTable[layer].Table.RecordCount;
    const std::string name = model::LayerTable[layer].Name;
    const std::string functionName = "Update Unique Value";

    model::LayerBusyGuard busy(layer, functionName);
    model::ProgressReport progress(panel, false);
    progress.start(0, static_cast<int>(records), functionName);

    const QueryCondition& own = conditions[static_cast<std::size_t>(index)];
    // When false, a text must contain the filter; one equal to it passes by the same test.
    const bool keepAll = filterText.empty() || filterMode == UniqueFilterAll;
    if (criteria >= CriteriaAll && criteria <= CriteriaOutside) {
        std::string key;
        for (long r = 0; r < records; ++r) {
            const long f = r + 1;
            if (model::IsFeatureDeleted(layer, f)) continue;
            const bool selected = model::IsFeatureSelected(layer, f);
            if ((criteria == CriteriaInside && !selected) || (criteria == CriteriaOutside && selected))
                continue;
            model::ReadDbfRecord(layer, r);
            key.clear();
            bool agrees = true;
            // An earlier condition's Value must hold the shown text exactly, blanks and letter
            // case included. Since every row that passes agrees on these texts, the key's prefix
            // is the same throughout a call, and joining without a separator cannot confuse two
            // values.
            for (int c = 0; c < index && agrees; ++c) {
                const QueryCondition& earlier = conditions[static_cast<std::size_t>(c)];
                const std::string t = model::GetFieldShownText(layer, earlier.Field);
                agrees = t == earlier.Value;
                key += trimBlanks(t);
            }
            if (!agrees) continue; // dropped without a yield
            const std::string t = model::GetFieldShownText(layer, own.Field);
            key += trimBlanks(t);
            // The filter sees the untrimmed text while the key is trimmed: " Oak" and "Oak  "
            // share the key part "Oak".
            if (keepAll || t.find(filterText) != std::string::npos) values.add(key, t);
            platform::DoEvents();
            if (model::CheckLayerStop(layer)) break;
            progress.step(static_cast<int>(r));
        }
    }

    busy.release();
    progress.finish();
    // The number is the store's size, so entries it held before the call count too.
    if (panel)
        panel->setStatusText(std::to_string(values.size()) + " Features have been updated Unique in Layer " +
                             name);
}

} // namespace analysis
