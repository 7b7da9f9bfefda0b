/*
 * Reads and changes the per-feature bits of a layer's selection and mark arrays. Single-feature
 * calls end in testBit or changeBit, which check the layer slot and, through bitByte, the bounds
 * of the array. Selection changes pass through changeSelection, which flags the project as
 * modified; mark changes call changeBit directly and so leave that flag alone. The range commands
 * repeat the single-feature calls under a busy guard.
 */
#include "model/selection_bits.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/shape_store.h"
#include "platform/vb_runtime.h"

namespace model {

namespace {

enum class BitOp { Set, Clear, Toggle };

// The byte of feature r, or nullptr when the array does not hold it.
std::uint8_t* bitByte(std::vector<std::uint8_t>& bits, long r) {
    // Tested before the division, which truncates toward zero: r = -3 would give byte 0 and pass
    // the bounds test.
    if (r < 0) return nullptr;
    auto index = static_cast<std::size_t>(r / 8);
    return index < bits.size() ? &bits[index] : nullptr;
}

bool testBit(long layer, long r, bool marks) {
    if (!IsLayerSlot(layer)) return false;
    LayerRecord& rec = LayerTable[layer];
    std::uint8_t* byte = bitByte(marks ? rec.MarkBits : rec.SelBits, r);
    return byte && (*byte & SelBitMask[r % 8]) != 0;
}

// Changes one bit; false when the array does not hold it.
bool changeBit(long layer, long r, bool marks, BitOp op) {
    if (!IsLayerSlot(layer)) return false;
    LayerRecord& rec = LayerTable[layer];
    std::uint8_t* byte = bitByte(marks ? rec.MarkBits : rec.SelBits, r);
    if (!byte) return false;
    switch (op) {
    case BitOp::Set:
        *byte |= SelBitMask[r % 8];
        break;
    case BitOp::Clear:
        *byte &= SelBitClearMask[r % 8];
        break;
    case BitOp::Toggle:
        *byte ^= SelBitMask[r % 8];
        break;
    }
    return true;
}

void changeSelection(long layer, long r, BitOp op) {
    if (changeBit(layer, r, false, op)) ProjectModified = true;
}

// The walk of the range commands: one step per feature, yield, poll the stop request.
template <typename Step> void walkFeatures(long layer, long from, long to, const char* name, Step step) {
    if (!IsLayerSlot(layer) || LayerTable[layer].LoadState == LayerNotLoaded) return;
    LayerBusyGuard busy(layer, name);
    long dir = from > to ? -1 : 1;
    // Both ends are included, so the end test follows the step: 5 to 3 visits 5, 4, 3, and equal
    // ends give one step.
    for (long r = from;; r += dir) {
        step(r);
        YieldToEvents();
        if (CheckLayerStop(layer)) break;
        if (r == to) break;
    }
}

} // namespace

void InitSelBitMasks() {
    for (int k = 0; k < 8; ++k) {
        SelBitMask[k] = static_cast<std::uint8_t>(1u << k);
        SelBitClearMask[k] = static_cast<std::uint8_t>(255u - (1u << k));
    }
}

long SelectionByteBound(long n) {
    if (n < 0) n = 0;
    // The result is a last index, not a size: n = 13 gives 20 / 8 = 2.5, rounded to 2, so the
    // array has 3 bytes.
    return static_cast<long>(platform::RoundHalfEven((static_cast<double>(n) + 7.0) / 8.0));
}

std::vector<std::uint8_t> MakeSelectionBits(long n) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(SelectionByteBound(n)) + 1, 0);
}

void ResizeSelectionBits(std::vector<std::uint8_t>& bits, long n) {
    // Added bytes start clear. Shrinking cuts whole bytes only, so bits of slots past n survive in
    // the bytes that remain.
    bits.resize(static_cast<std::size_t>(SelectionByteBound(n)) + 1, 0);
}

bool IsFeatureSelected(long layer, long r) {
    return testBit(layer, r, false);
}

long CountSelectedFeatures(long layer) {
    if (!IsLayerSlot(layer)) return 0;
    long count = 0;
    for (long r = 1; r <= LayerTable[layer].Shape.FeatureCount; ++r)
        if (IsFeatureSelected(layer, r)) ++count;
    return count;
}

void SelectFeature(long layer, long r) {
    if (IsFeatureDeleted(layer, r)) return;
    changeSelection(layer, r, BitOp::Set);
}

void SetSelectBit(long layer, long r) {
    changeSelection(layer, r, BitOp::Set);
}
void UnselectFeature(long layer, long r) {
    changeSelection(layer, r, BitOp::Clear);
}
void ToggleSelectFeature(long layer, long r) {
    changeSelection(layer, r, BitOp::Toggle);
}

bool IsFeatureMarked(long layer, long r) {
    return testBit(layer, r, true);
}

void MarkFeature(long layer, long r) {
    if (IsFeatureDeleted(layer, r)) return;
    changeBit(layer, r, true, BitOp::Set);
}

void ToggleMarkFeature(long layer, long r) {
    // Unlike MarkFeature, this does not look at deletion, so a deleted feature's mark flips too.
    changeBit(layer, r, true, BitOp::Toggle);
}

void ClearSelectionLyr(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    // A new array, not a wipe of the old one, so its size also follows the current FeatureCount.
    rec.SelBits = MakeSelectionBits(rec.Shape.FeatureCount);
}

void ClearMarksLyr(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    rec.MarkBits = MakeSelectionBits(rec.Shape.FeatureCount);
}

void SelectAllFeaturesLyr(long layer, long from, long to) {
    walkFeatures(layer, from, to, "Select Features", [layer](long r) {
        if (!IsFeatureDeleted(layer, r)) SelectFeature(layer, r);
    });
}

void UnselectAllFeaturesLyr(long layer, long from, long to) {
    walkFeatures(layer, from, to, "UnSelect Features", [layer](long r) {
        // The test matters: clearing a bit that is already clear would still set ProjectModified,
        // so a range with nothing selected leaves the project unmodified.
        if (IsFeatureSelected(layer, r)) UnselectFeature(layer, r);
    });
}

void InvertSelectionLyr(long layer) {
    if (!IsLayerSlot(layer) || LayerTable[layer].LoadState == LayerNotLoaded) return;
    LayerBusyGuard busy(layer, "Invert Selection");
    // The end is taken once, as the walk started; a layer removed meanwhile stops at the next poll.
    const long count = LayerTable[layer].Shape.FeatureCount;
    for (long r = 1; r <= count; ++r) {
        ToggleSelectFeature(layer, r);
        YieldToEvents();
        // A stop undoes nothing: ending after feature 40 of 100 leaves 1 to 40 inverted and the
        // rest as they were.
        if (CheckLayerStop(layer)) break;
    }
}

} // namespace model
