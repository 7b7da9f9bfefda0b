/*
 * Keeps an editable copy of a layer's value classes in parallel vectors, where one index means the
 * same class in the styles, texts and selection flags. Loading reads the layer record once and
 * later commands change only this copy; nothing here writes back to the record. A second pair of
 * vectors holds the snapshot by list position, and each command that changes the class count
 * resizes it in step.
 */
#include "layerprops/value_classes.h"

#include "model/layer_table.h"
#include "view/color_ramps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace layerprops {

namespace {

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// The fallback must have the vector's exact element type, hence 0L for the colours.
template <class T> T valueAt(const std::vector<T>& v, long k, T fallback) {
    return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : fallback;
}

} // namespace

long RandomClassColor() {
    // The floor gives 0..65535 and the + 1 shifts it to 1..65536; r = 0.5 gives 32769.
    return static_cast<long>(std::floor(model::NextColorRandom() * 65536.0)) + 1;
}

void ValueClassTable::clear() {
    styles_.assign(1, ClassStyle{});
    texts_.assign(1, AllValuesText);
    selected_.assign(1, false);
    takeSnapshot();
}

void ValueClassTable::load(long layer) {
    // Runs before the slot check, so a bad layer number leaves a valid table with class 0 alone.
    clear();
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& r = model::LayerTable[layer];
    // A negative last class counts as 0, so slot 0 always exists.
    const long n = std::max(0L, r.ClassLast);
    styles_.assign(static_cast<std::size_t>(n) + 1, ClassStyle{});
    texts_.assign(static_cast<std::size_t>(n) + 1, std::string());
    texts_[0] = AllValuesText;
    for (long i = 0; i <= n; ++i) {
        ClassStyle& s = styles_[static_cast<std::size_t>(i)];
        s.ForeColor = valueAt(r.ClassPenColor, i, 0L);
        s.FillColor = valueAt(r.ClassFillColor, i, 0L);
        // A stored code of 0 has no list item; the mode stays at the first one.
        s.DrawMode = std::max(0, valueAt(r.ClassDrawMode, i, 0) - 1);
        s.DrawStyle = valueAt(r.ClassPenStyle, i, 0);
        s.DrawWidth = valueAt(r.ClassPenWidth, i, 0);
        s.FillStyle = valueAt(r.ClassFillStyle, i, 0);
        // Slot 0 is skipped to keep its fixed text, whatever the record holds there.
        if (i >= 1) texts_[static_cast<std::size_t>(i)] = valueAt(r.ClassValue, i, std::string());
    }
    selected_.assign(styles_.size(), false);
    selected_[0] = true;
    takeSnapshot();
}

void ValueClassTable::takeSnapshot() {
    oldStyles_ = styles_;
    oldTexts_ = texts_;
}

void ValueClassTable::setSelected(long k, bool on) {
    if (k >= 0 && k <= last()) selected_[static_cast<std::size_t>(k)] = on;
}

void ValueClassTable::selectOnly(long k) {
    // Clears first, so an index outside the list leaves nothing selected.
    selected_.assign(selected_.size(), false);
    setSelected(k, true);
}

long ValueClassTable::append(const std::string& text) {
    ClassStyle s = styles_[0];
    s.ForeColor = RandomClassColor();
    s.FillColor = RandomClassColor();
    styles_.push_back(s);
    texts_.push_back(text);
    selected_.push_back(false);
    oldStyles_.push_back(NeverShownStyle);
    oldTexts_.emplace_back();
    return last();
}

void ValueClassTable::removeClass(long k) {
    if (k < 1 || k > last()) return;
    // With A, B, C in slots 1..3, removing slot 1 puts B opposite A's snapshot; B then counts as
    // changed wherever it differs from A.
    styles_.erase(styles_.begin() + k);
    texts_.erase(texts_.begin() + k);
    selected_.erase(selected_.begin() + k);
    oldStyles_.pop_back();
    oldTexts_.pop_back();
}

long ValueClassTable::removeSelected() {
    long lowest = 0;
    // Runs downwards so that an erase never shifts an index still to be visited, and the last one
    // stored is the lowest.
    for (long i = last(); i >= 1; --i) {
        if (!selected(i)) continue;
        removeClass(i);
        lowest = i;
    }
    // With classes 1..5, removing 2 and 5 selects 2; removing 4 and 5 leaves 3 as the last item
    // and selects that.
    const long show = lowest == 0 ? 0 : (lowest <= last() ? lowest : last());
    selectOnly(show);
    return show;
}

bool ValueClassTable::moveUp() {
    if (last() < 1 || selected(1)) return false;
    // Ascending order carries a block along whole: with 3 and 4 selected, the class from 2 passes
    // to 3, then to 4. Item 1 is known to be unselected, so slot 0 is never swapped.
    for (std::size_t i = 1; i < styles_.size(); ++i) {
        if (!selected_[i]) continue;
        std::swap(styles_[i], styles_[i - 1]);
        std::swap(texts_[i], texts_[i - 1]);
        selected_[i] = false;
        selected_[i - 1] = true;
    }
    return true;
}

bool ValueClassTable::moveDown() {
    if (selected(last())) return false;
    // Descending for the same reason as moveUp ascends; the check above keeps k + 1 inside the
    // vectors.
    for (long i = last(); i >= 1; --i) {
        const auto k = static_cast<std::size_t>(i);
        if (!selected_[k]) continue;
        std::swap(styles_[k], styles_[k + 1]);
        std::swap(texts_[k], texts_[k + 1]);
        selected_[k] = false;
        selected_[k + 1] = true;
    }
    return true;
}

bool ValueClassTable::applyRamp(int ramp) {
    // Ramp 0 is the chooser's "no ramp": the colours stay.
    if (last() < 1 || ramp < 1 || ramp > 7) return false;
    std::vector<long> colours(styles_.size());
    for (std::size_t i = 0; i < styles_.size(); ++i)
        colours[i] = styles_[i].ForeColor;
    // Class 0's colour goes in as element 0 to keep indexes equal to class numbers, but its result
    // is not copied back.
    view::StretchRampColors(colours, ramp);
    for (std::size_t i = 1; i < styles_.size(); ++i)
        styles_[i].ForeColor = styles_[i].FillColor = colours[i];
    return true;
}

} // namespace layerprops
