#pragma once
// The selection and mark bits of a layer (LayerRecord::SelBits and MarkBits). Feature r is bit
// r mod 8 (value 2^k, least significant first) of byte r div 8; bit 0 of byte 0 belongs to slot 0,
// which is no feature. An array made for n feature slots runs 0..R with R = (n + 7) / 8 rounded to
// the nearest integer, halves to even; R is always above n div 8, so every feature has its bit.
//
// Every selection operation that writes a bit sets ProjectModified, whether or not the bit changed;
// the mark operations and the two clearing operations do not. A feature outside the array is left
// alone by every operation and tests as not selected (not marked).
#include <array>
#include <cstdint>
#include <vector>

namespace model {

// Filled from the start (and again by InitSelBitMasks), so no bit operation depends on the order
// of start-up.
inline std::array<std::uint8_t, 8> SelBitMask{1, 2, 4, 8, 16, 32, 64, 128};                 // 2^k
inline std::array<std::uint8_t, 8> SelBitClearMask{254, 253, 251, 247, 239, 223, 191, 127}; // 255 - 2^k

// Fills the two mask tables.
void InitSelBitMasks();
// The upper bound R of a bit array made for n feature slots.
long SelectionByteBound(long n);
// A bit array 0..R for n feature slots, all clear.
std::vector<std::uint8_t> MakeSelectionBits(long n);
// Resizes a bit array to 0..R for n feature slots, keeping its bits.
void ResizeSelectionBits(std::vector<std::uint8_t>& bits, long n);

bool IsFeatureSelected(long layer, long r);
// Number of features 1..FeatureCount whose selection bit is set (deleted ones included).
long CountSelectedFeatures(long layer);
// Sets the bit unless the feature is deleted.
void SelectFeature(long layer, long r);
// Sets the bit also for a deleted feature (the packed save moves bits to new numbers).
void SetSelectBit(long layer, long r);
void UnselectFeature(long layer, long r);
void ToggleSelectFeature(long layer, long r);

bool IsFeatureMarked(long layer, long r);
// Sets the mark unless the feature is deleted.
void MarkFeature(long layer, long r);
void ToggleMarkFeature(long layer, long r);

// Dimension the array anew for FeatureCount, all clear.
void ClearSelectionLyr(long layer);
void ClearMarksLyr(long layer);

// Range commands of the attribute-table window. The caller has checked that the layer is free and
// cleared its stop request; each runs under the busy mark, yields after every feature and stops
// when CheckLayerStop answers true. Nothing happens for a slot without a loaded layer.
// Selects the undeleted features from..to (walking down when from > to).
void SelectAllFeaturesLyr(long layer, long from, long to);
// Unselects the selected features from..to (walking down when from > to).
void UnselectAllFeaturesLyr(long layer, long from, long to);
// Toggles every feature 1..FeatureCount, deleted ones included.
void InvertSelectionLyr(long layer);

} // namespace model
