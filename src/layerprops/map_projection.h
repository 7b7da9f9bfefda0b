#pragma once
// The map's coordinate settings as the map projection window edits them: the completion of unset
// bytes when the window opens, the check of a zone box and the writing of the eight bytes.
//
// MapProjectionSettings: map unit (0 decimal degrees, 1 metres), map coordinate system (a record of
// the coordinate-system table, 1..), map UTM zone 1..60, map hemisphere (0 north, 255 south), then
// the same four for the measuring projection, whose unit is always metres once the window applied.
#include "view/map_view_state.h"

#include <string>

namespace layerprops {

inline constexpr std::uint8_t HemisphereNorth = 0;
inline constexpr std::uint8_t HemisphereSouth = 255;

// Fills the bytes that are 0, in this order: the map's system takes the measuring one, a measuring
// zone 0 becomes 1, the map's zone takes the measuring zone, the map's hemisphere takes the
// measuring one. Marks nothing modified.
void CompleteMapProjection(view::MapProjectionSettingsRecord& settings);

// The zone a box's text gives: its number rounded half to even; false when that is not 1..60.
bool ZoneOfText(const std::string& text, int& zone);

// Writes each byte of wanted that differs from MapViewState.MapProjectionSettings; any byte written
// marks the project modified. True when a byte changed.
bool WriteMapProjection(const view::MapProjectionSettingsRecord& wanted);

} // namespace layerprops
