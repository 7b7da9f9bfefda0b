#pragma once
// Hit tests of the map canvas: which feature, part, vertex or segment of a layer lies under the
// pointer, and whether the pointer is inside a polygon part. All tests work in map units against
// MapViewState.PickBox and PickCentre (set by the caller, with LastPickMode) and write
// MapViewState.PickResult. Plain geometry: no drawing, no messages.
//
// A test first rejects a feature by its box (widened by the vertex tolerance) against the pick box
// and the visible extent, so that no vertex of a feature away from the pointer is looked at.
#include <cstdint>

namespace view {

// HitKind values of PickHit::Kind.
inline constexpr std::uint8_t HitNone = 0;
inline constexpr std::uint8_t HitSegment = 1;
inline constexpr std::uint8_t HitVertex = 2;
inline constexpr std::uint8_t HitInside = 3;
inline constexpr std::uint8_t HitLayerBox = 4;

// Sets TolMode, TolValid, VertexTol and SegmentTol of PickResult for the layer under the current
// LastPickMode. tolMode 0 or 1 take the layer's symbology (1 widens vertex tests by the edit vertex
// width), 2 takes factor in map units for both tolerances; factor scales the segment tolerance of
// the edit modes.
void SetPickTolerance(long layer, int tolMode, double factor);

// Tests feature f from part startPart, vertex startVertex on. PickResult.Kind is 0 unless it hits;
// the other fields are written only on a hit. In pick mode 7 a hit toggles the feature's selection.
void HitTestFeature(long layer, long f, long startPart, long startVertex);

// HitKind 4 when the pick box touches the layer's extent; PickResult is untouched otherwise.
void HitTestLayerBox(long layer);

// Tests the layer's features from the last to the first and stops at the first hit (the feature
// drawn on top), when the pick mode allows the layer at all.
void PickTopFeature(long layer);

// Tests every feature from the last to the first; PickResult ends with feature 1's result.
void PickAllFeatures(long layer);

} // namespace view
