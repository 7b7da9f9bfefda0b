#include "view/undo_store.h"

#include "model/command_tokeniser.h"
#include "model/feature_copy.h"
#include "model/layer_table.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace view {

// ---- Writing undo lines ------------------------------------------------------------------------

std::string UndoNumberText(double value) {
    // "." whatever the locale: the interpreter's number reader takes "." as the decimal separator
    // under every locale, so a line replays the same after the locale changed.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17G", value);
    return buffer;
}

std::string UndoQuotedPath(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// ---- Undo store --------------------------------------------------------------------------------

namespace {

UndoListRecord& undoList() {
    return MapViewState.UndoList;
}

void setUndo(bool enabled) {
    if (OutputIsScreen()) MainForm().SetUndoEnabled(enabled);
}

void setRedo(bool enabled) {
    if (OutputIsScreen()) MainForm().SetRedoEnabled(enabled);
}

// The step at the position, or nullptr when the store has no such element.
UndoStep* stepAt(long pos) {
    UndoListRecord& u = undoList();
    if (pos < 0 || pos >= static_cast<long>(u.Steps.size())) return nullptr;
    return &u.Steps[static_cast<std::size_t>(pos)];
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool containsLayer(const std::string& line, const std::string& quotedPath) {
    return lowerAscii(line).find(quotedPath) != std::string::npos;
}

// Rebuilds the store without the steps that drop() selects; the position follows the kept steps.
template <typename Drop> void dropSteps(Drop drop) {
    UndoListRecord& u = undoList();
    std::vector<UndoStep> kept(1); // element 0, never used
    const long count = u.UndoCount;
    for (long i = 1; i <= count && i < static_cast<long>(u.Steps.size()); ++i) {
        UndoStep& step = u.Steps[static_cast<std::size_t>(i)];
        if (drop(step)) {
            u.UndoCount -= 1;
            // k is the index the next kept step takes.
            if (static_cast<long>(kept.size()) <= u.UndoPos) u.UndoPos -= 1;
        } else {
            kept.push_back(std::move(step));
        }
    }
    if (static_cast<long>(kept.size()) < u.UndoCount + 1)
        kept.resize(static_cast<std::size_t>(u.UndoCount + 1));
    u.Steps = std::move(kept);
    UpdateUndoButtons();
}

// Any line of the step, the extended ones included, passes the test.
template <typename Test> bool anyLine(const UndoStep& s, Test test) {
    if (test(s.UndoText) || test(s.RedoText)) return true;
    return std::any_of(s.RedoTail.begin(), s.RedoTail.end(), test) ||
           std::any_of(s.UndoHead.begin(), s.UndoHead.end(), test);
}

// Hands the lines to the interpreter in order and refreshes what they may have changed.
void replay(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        model::ParseArgStr(line);
        MainForm().ArgStrExecute();
    }
    MainForm().RefAllTableData();
    RedrawMap();
    MainForm().Show();
}

} // namespace

void InitUndoList() {
    UndoListRecord& u = undoList();
    u.UndoPos = 1;
    u.UndoCount = 1;
    u.Steps.assign(2, UndoStep{});
    setUndo(false);
    setRedo(false);
}

void AddUndoStep(const std::string& redoLine, const std::string& undoLine) {
    UndoListRecord& u = undoList();
    if (u.UndoPos < u.UndoCount - 1) {
        u.UndoCount = u.UndoPos + 1;
        setRedo(false);
    }
    u.Steps.resize(static_cast<std::size_t>(u.UndoCount + 1));
    UndoStep& step = u.Steps[static_cast<std::size_t>(u.UndoCount)];
    step = UndoStep{};
    step.RedoText = redoLine;
    step.UndoText = undoLine;
    u.UndoCount += 1;
    u.UndoPos = u.UndoCount - 1;
    setUndo(true);
    u.Steps.resize(static_cast<std::size_t>(u.UndoCount + 1));
    u.Steps[static_cast<std::size_t>(u.UndoPos)].LayerSelections.assign(
        static_cast<std::size_t>(std::max(model::LayerCount, 0L) + 1), UndoLayerSelection{});
}

void ExtendUndoStep(const std::string& redoLine, const std::string& undoLine) {
    UndoListRecord& u = undoList();
    UndoStep* step = u.UndoPos >= 1 && u.UndoPos < u.UndoCount ? stepAt(u.UndoPos) : nullptr;
    if (!step) {
        AddUndoStep(redoLine, undoLine);
        return;
    }
    step->RedoTail.push_back(redoLine);
    step->UndoHead.insert(step->UndoHead.begin(), undoLine);
}

void SaveUndoSelection(long layer) {
    UndoStep* step = stepAt(undoList().UndoPos);
    if (!step || layer < 1 || layer > model::LayerCount) return;
    if (layer >= static_cast<long>(step->LayerSelections.size()))
        step->LayerSelections.resize(static_cast<std::size_t>(layer + 1));
    UndoLayerSelection& copy = step->LayerSelections[static_cast<std::size_t>(layer)];
    copy.Layer = layer;
    copy.SelBits = model::LayerTable[layer].SelBits;
}

void SwapUndoSelection(long layer) {
    UndoStep* step = stepAt(undoList().UndoPos);
    // A layer beyond the step's array (moved above the old layer count) finds no copy.
    if (!step || layer < 1 || layer > model::LayerCount ||
        layer >= static_cast<long>(step->LayerSelections.size()))
        return;
    UndoLayerSelection& copy = step->LayerSelections[static_cast<std::size_t>(layer)];
    if (copy.Layer != layer) return;
    std::swap(model::LayerTable[layer].SelBits, copy.SelBits);
}

void SaveUndoFeature(long layer, long feature) {
    UndoStep* step = stepAt(undoList().UndoPos);
    if (!step || !model::IsLayerSlot(layer)) return;
    const auto& features = model::LayerTable[layer].Shape.Features;
    if (feature < 0 || feature >= static_cast<long>(features.size())) return;
    step->FeatureSnapshot = features[static_cast<std::size_t>(feature)];
    step->FeatureSnapshotLayer = layer;
}

long UndoFeatureLayer() {
    const UndoStep* step = stepAt(undoList().UndoPos);
    return step ? step->FeatureSnapshotLayer : 0;
}

bool RestoreUndoFeature(long layer, long feature) {
    const UndoStep* step = stepAt(undoList().UndoPos);
    // A step without a copy holds an empty feature: copying it would wipe the feature.
    if (!step || step->FeatureSnapshotLayer == 0 || !model::IsLayerSlot(layer)) return false;
    auto& features = model::LayerTable[layer].Shape.Features;
    if (feature < 0 || feature >= static_cast<long>(features.size())) return false;
    model::ShpFeature& f = features[static_cast<std::size_t>(feature)];
    // A row deleted or brought back here since the copy was taken may have been saved with another
    // byte than the one the copy read: the restored live shape makes its row live again.
    const bool rowTouched = f.Row != model::RowDeletion::AsRead;
    f = step->FeatureSnapshot;
    if (rowTouched || f.Row != model::RowDeletion::AsRead) model::MarkRowRefilled(f);
    // A save writes only shapes that changed: the restored copy must reach the file.
    model::LayerTable[layer].Shape.ShapesModified = true;
    return true;
}

void UpdateUndoButtons() {
    if (!OutputIsScreen()) return;
    const UndoListRecord& u = undoList();
    if (u.UndoPos == 0) setUndo(false);
    if (u.UndoPos < u.UndoCount - 1) setRedo(true);
    if (u.UndoPos > 1) setUndo(true);
    if (u.UndoPos == u.UndoCount - 1) setRedo(false);
}

void DropLayerUndoSteps(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    const std::string needle = lowerAscii(UndoQuotedPath(model::LayerTable[layer].Path));
    dropSteps([&](const UndoStep& s) {
        return anyLine(s, [&](const std::string& line) { return containsLayer(line, needle); });
    });
}

void DropFeatureUndoSteps(long layer, long feature) {
    DropFeatureUndoSteps(layer, std::vector<long>{feature});
}

void DropFeatureUndoSteps(long layer, const std::vector<long>& features) {
    if (!model::IsLayerSlot(layer) || features.empty()) return;
    std::vector<long> sorted = features;
    std::sort(sorted.begin(), sorted.end());
    const std::string needle = lowerAscii(UndoQuotedPath(model::LayerTable[layer].Path)) + " ";
    const auto named = [&](long number) { return std::binary_search(sorted.begin(), sorted.end(), number); };
    // The record number at `at` as a whole word (followed by a blank or the line's end), or -1.
    const auto numberAt = [](const std::string& line, std::size_t& at) {
        long number = 0;
        const std::size_t start = at;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && number < 1L << 40)
            number = number * 10 + (line[at++] - '0');
        return at > start && (at == line.size() || line[at] == ' ') ? number : -1L;
    };
    // Every record number that follows the layer's path in the line; the undo of a join or a divide
    // names its second record right after the first.
    const auto namesOne = [&](const std::string& line) {
        const std::string lower = lowerAscii(line);
        const bool twoRecords =
            lower.starts_with("uncombine feature ") || lower.starts_with("undivide feature ");
        for (std::size_t at = lower.find(needle); at != std::string::npos; at = lower.find(needle, at + 1)) {
            std::size_t end = at + needle.size();
            const long first = numberAt(lower, end);
            if (first < 0) continue;
            if (named(first)) return true;
            if (twoRecords && end < lower.size() && named(numberAt(lower, ++end))) return true;
        }
        return false;
    };
    dropSteps([&](const UndoStep& s) { return anyLine(s, namesOne); });
}

void DiscardLastUndoStep() {
    UndoListRecord& u = undoList();
    if (u.UndoPos > 0) u.UndoPos -= 1;
    u.UndoCount = u.UndoPos + 1;
    u.Steps.resize(static_cast<std::size_t>(u.UndoCount + 1));
    // The new spare must be empty: the next step is written there.
    u.Steps[static_cast<std::size_t>(u.UndoCount)] = UndoStep{};
    UpdateUndoButtons();
}

void UndoEdit() {
    if (!OutputIsScreen()) return;
    UndoListRecord& u = undoList();
    // Position 1 with nothing stored (a fresh store) names the spare: nothing to undo.
    if (u.UndoPos > 0 && u.UndoPos < u.UndoCount) {
        const UndoStep& step = u.Steps[static_cast<std::size_t>(u.UndoPos)];
        std::vector<std::string> lines = step.UndoHead;
        lines.push_back(step.UndoText);
        replay(lines);
        u.UndoPos -= 1;
    }
    if (u.UndoPos == 0) setUndo(false);
    if (u.UndoPos < u.UndoCount - 1) setRedo(true);
}

void RedoEdit() {
    if (!OutputIsScreen()) return;
    UndoListRecord& u = undoList();
    if (u.UndoPos < u.UndoCount - 1) {
        u.UndoPos += 1;
        const UndoStep& step = u.Steps[static_cast<std::size_t>(u.UndoPos)];
        std::vector<std::string> lines{step.RedoText};
        lines.insert(lines.end(), step.RedoTail.begin(), step.RedoTail.end());
        replay(lines);
    }
    if (u.UndoPos >= 1) setUndo(true);
    if (u.UndoPos == u.UndoCount - 1) setRedo(false);
}

// ---- Zoom history ------------------------------------------------------------------------------

namespace {

ZoomHistoryRecord& zoomHistory() {
    return MapViewState.ZoomHistory;
}

void setPrevious(bool enabled) {
    if (OutputIsScreen()) MainForm().SetZoomPreviousEnabled(enabled);
}

void setNext(bool enabled) {
    if (OutputIsScreen()) MainForm().SetZoomNextEnabled(enabled);
}

// The view record takes the stored window; the pending action, the picture size and the output
// target stay (a stored picture size would fit the map to a picture that no longer exists).
void restoreEntry(const ViewRecord& entry) {
    ViewRecord& rec = MapViewState.ViewRecord;
    ViewRecord restored = entry;
    restored.ViewAction = rec.ViewAction;
    restored.OutputTarget = rec.OutputTarget;
    restored.PixelsWide = rec.PixelsWide;
    restored.PixelsHigh = rec.PixelsHigh;
    rec = restored;
    RedrawToWindowNoHistory();
}

} // namespace

void InitZoomHistory() {
    ZoomHistoryRecord& z = zoomHistory();
    z.ZoomPos = 0;
    z.ZoomCount = 0;
    z.Entries.assign(1, ViewRecord{});
    setPrevious(false);
    setNext(false);
}

void PushZoomHistory() {
    if (!OutputIsScreen()) return;
    ZoomHistoryRecord& z = zoomHistory();
    const ViewRecord& rec = MapViewState.ViewRecord;
    const ViewRecord& shown = z.Entries[static_cast<std::size_t>(z.ZoomPos)];
    // A window counts as new when it moved on a whole axis; a change of a single edge does not.
    // The first window is always stored, also one with an edge at 0 (which the empty entry 0
    // would otherwise match).
    const bool xMoved = rec.TargetXMin != shown.TargetXMin && rec.TargetXMax != shown.TargetXMax;
    const bool yMoved = rec.TargetYMax != shown.TargetYMax && rec.TargetYMin != shown.TargetYMin;
    if (z.ZoomCount > 0 && !xMoved && !yMoved) return;
    if (z.ZoomPos < z.ZoomCount - 1) {
        z.ZoomCount = z.ZoomPos + 1;
        setNext(false);
    }
    z.Entries.resize(static_cast<std::size_t>(z.ZoomCount + 1));
    z.Entries[static_cast<std::size_t>(z.ZoomCount)] = rec;
    if (z.ZoomCount > 0) {
        setPrevious(true);
        model::ProjectModified = true;
    }
    z.ZoomCount += 1;
    z.ZoomPos = z.ZoomCount - 1;
    z.Entries.resize(static_cast<std::size_t>(z.ZoomCount + 1));
}

void ZoomPrevious() {
    ZoomHistoryRecord& z = zoomHistory();
    if (z.ZoomPos > 0) {
        z.ZoomPos -= 1;
        restoreEntry(z.Entries[static_cast<std::size_t>(z.ZoomPos)]);
    }
    if (z.ZoomPos == 0) setPrevious(false);
    if (z.ZoomPos < z.ZoomCount - 1) setNext(true);
}

void ZoomNext() {
    ZoomHistoryRecord& z = zoomHistory();
    if (z.ZoomPos < z.ZoomCount - 1) {
        z.ZoomPos += 1;
        restoreEntry(z.Entries[static_cast<std::size_t>(z.ZoomPos)]);
    }
    if (z.ZoomPos >= 1) setPrevious(true);
    if (z.ZoomPos == z.ZoomCount - 1) setNext(false);
}

} // namespace view
