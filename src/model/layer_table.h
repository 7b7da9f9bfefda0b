#pragma once
// The one table of layers. Slots 1..LayerCount are the user's layers in layer-list and drawing
// order; slots 0, -1 .. -100 are temporary work layers handed out by GetFreeTempLayer. Every
// procedure names a layer by its index here, and tests an index against LayerCount before it
// touches the record.
#include "model/layer_record.h"
#include "model/offset_array.h"

#include <array>
#include <cstdint>
#include <functional>

namespace model {

// Lowest temporary slot.
inline constexpr long FirstTempLayer = -100;
// What GetFreeTempLayer answers when all temporary slots are taken: below every slot, so callers
// must refuse (IsTempLayerSlot is false for it).
inline constexpr long NoFreeTempLayer = FirstTempLayer - 1;
// Project format version of a reset table and of every saved project.
inline constexpr double CurrentProjectVersion = 16.007;

struct LegendPoint {
    long X = 0;
    long Y = 0;
};

// ---- Module state ------------------------------------------------------------------------------

inline OffsetArray<LayerRecord> LayerTable{FirstTempLayer, 0};
inline long LayerCount = 0;
inline long ActiveLayer = 0; // 0 = none
inline double ProjectVersion = CurrentProjectVersion;
// Set by every change of layers, geometry, selection, symbology or settings.
inline bool ProjectModified = false;
// Outcome of the last layer load, project open or project save: 0 success, 2 an image-footprint
// .shp was refused, else the failing step's error code.
inline int LayerLoadResult = 0;
// The squares drawn as legend icons, in pixels.
inline std::array<std::array<LegendPoint, 4>, 4> LegendShapes{};

// ---- Random default colours --------------------------------------------------------------------

// The source of the random default colours: uniform values in [0, 1). Tests install a seeded one.
using LayerColorRandom = std::function<double()>;
// Installs a generator (an empty function restores the built-in one, seeded from the clock).
void SetLayerColorRandom(LayerColorRandom generator);
// Re-seeds the built-in generator, so that a run of defaults can be repeated.
void SeedLayerColorRandom(std::uint32_t seed);
// One colour component of a random default colour: the integer part of r * 255 + 1, 1..255.
std::uint8_t RandomColorComponent();
// The next uniform value in [0, 1) of the same generator (colours of new value classes).
double NextColorRandom();

// ---- Table operations --------------------------------------------------------------------------

// LayerCount and ActiveLayer 0, ProjectVersion reset, ProjectModified cleared; every temporary slot
// has its busy word, shape-file open flag and TableLoaded cleared. The table keeps its bounds.
void ClearLayerTable();
// Fills LegendShapes. (The layer list keeps its own control references in the view.)
void InitLayerModule();
// Gives slot i the defaults of a new layer, random colours included.
void InitLayerDefaults(long i);
// Assigns the empty record to slot i (nothing when i names no slot).
void ClearLayerRecord(long i);
// The first temporary slot 0, -1 .. -100 whose busy word, TableLoaded and shape-file open flag are
// all clear; NoFreeTempLayer when every one is taken.
long GetFreeTempLayer();
// True when i names a temporary slot (0 .. -100).
inline bool IsTempLayerSlot(long i) {
    return i <= 0 && i >= FirstTempLayer;
}
// True when i names an existing slot of the table (temporary or user).
inline bool IsLayerSlot(long i) {
    return i >= FirstTempLayer && i <= LayerCount && LayerTable.contains(i);
}
// Resizes the table to -100..LayerCount keeping the slots that stay in range.
void ResizeLayerTable();

// ---- Colour setters ----------------------------------------------------------------------------

// red + 256 * green + 65536 * blue, and back.
long RgbToLong(const RgbTriplet& rgb);
RgbTriplet LongToRgb(long color);

void SetLyrClassForeColor(long i, long color, long k);
void RgbToLyrClassForeColor(long i, const RgbTriplet& rgb, long k);
void SetLyrClassFillColor(long i, long color, long k);
void RgbToLyrClassFillColor(long i, const RgbTriplet& rgb, long k);
void SetLyrSelForeColor(long i, long color);
void RgbToLyrSelForeColor(long i, const RgbTriplet& rgb);
void SetLyrSelFillColor(long i, long color);
void RgbToLyrSelFillColor(long i, const RgbTriplet& rgb);
void SetLyrEditForeColor(long i, long color);
void RgbToLyrEditForeColor(long i, const RgbTriplet& rgb);
void SetLyrEditFillColor(long i, long color);
void RgbToLyrEditFillColor(long i, const RgbTriplet& rgb);
void SetLyrLabelColor(long i, long color);
void RgbToLyrLabelColor(long i, const RgbTriplet& rgb);
void SetLyrNetForeColor(long i, long color);
void RgbToLyrNetForeColor(long i, const RgbTriplet& rgb);
void SetLyrNetFillColor(long i, long color);
void RgbToLyrNetFillColor(long i, const RgbTriplet& rgb);

} // namespace model
