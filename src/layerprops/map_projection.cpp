/*
 * Fills in, checks and stores the map's coordinate settings. Only WriteMapProjection touches the
 * shared view state; the other two work on what the caller passes in.
 */
#include "layerprops/map_projection.h"

#include "model/layer_table.h"
#include "platform/vb_runtime.h"

#include <array>
#include <cmath>

namespace layerprops {

void CompleteMapProjection(view::MapProjectionSettingsRecord& s) {
    // A system that is 0 on both sides stays 0; only the zones have a default of their own.
    if (s.MapCrs == 0) s.MapCrs = s.MeasureCrs;
    // Must come before the map zone is filled: with both zones 0, this gives 1 and the next step
    // copies that 1.
    if (s.MeasureZone == 0) s.MeasureZone = 1;
    if (s.MapZone == 0) s.MapZone = s.MeasureZone;
    if (s.MapHemisphere == 0) s.MapHemisphere = s.MeasureHemisphere;
}

bool ZoneOfText(const std::string& text, int& zone) {
    // Rounded before the range check, so that every zone that passes is the zone stored: "60.6"
    // would be zone 61.
    const double n = platform::RoundHalfEven(platform::ParseLocaleNumberLenient(text));
    // Written as a negated range so that a NaN is refused too; zone is left untouched on false.
    if (!(n >= 1 && n <= 60)) return false;
    zone = static_cast<int>(n);
    return true;
}

bool WriteMapProjection(const view::MapProjectionSettingsRecord& wanted) {
    view::MapProjectionSettingsRecord& s = view::MapViewState.MapProjectionSettings;
    const std::array<std::pair<std::uint8_t*, std::uint8_t>, 8> bytes = {{
        {&s.MapUnit, wanted.MapUnit},
        {&s.MapCrs, wanted.MapCrs},
        {&s.MapZone, wanted.MapZone},
        {&s.MapHemisphere, wanted.MapHemisphere},
        {&s.MeasureUnit, wanted.MeasureUnit},
        {&s.MeasureCrs, wanted.MeasureCrs},
        {&s.MeasureZone, wanted.MeasureZone},
        {&s.MeasureHemisphere, wanted.MeasureHemisphere},
    }};
    bool changed = false;
    // The flag is only ever raised here, so equal settings leave an earlier modified mark
    // standing.
    for (const auto& [stored, value] : bytes)
        if (*stored != value) {
            *stored = value;
            changed = true;
        }
    if (changed) model::ProjectModified = true;
    return changed;
}

} // namespace layerprops
