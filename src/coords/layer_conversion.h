#pragma once
// Converts one whole layer in place between geographic coordinates (decimal degrees, X longitude,
// Y latitude) and UTM metres on one system of SpheroidTable, for one UTM zone and hemisphere.
// Vector layers are converted vertex by vertex; an image layer is re-projected pixel by pixel into
// its own bitmap and placed at the converted corners of its extent. Runs under the layer busy
// protocol, reports into the caller's progress panel, stops after any feature or image row when the
// layer's stop request is set, and leaves the layer modified in memory only (the layer's next save
// writes the shapes with the .prj of the system they are now in, or the picture and its world file). A
// stopped conversion leaves the layer as it was. Every point of a layer takes the hemisphere chosen for the
// layer (no per-point false northing), and a complete conversion sets the map's unit and projection to the
// layer's new ones.
#include <string>

namespace model {
class ProgressPanel;
}

namespace coords {

// Set when a run-time error ended the last conversion; cleared when a conversion starts. A stopped
// conversion is not a failure.
inline bool CoordsConvertFailed = false;
// Set when a stop request ended the last conversion (the layer is unchanged); cleared when one starts.
inline bool CoordsConvertStopped = false;
// True when the last conversion was refused before it began (a system the layer's .prj contradicts,
// points its zone cannot hold): the refusal and the cancel notice are logged already.
inline bool CoordsConvertRefused = false;

// Resets the module state (tests call it in SetUp).
void ClearLayerConversion();

// Why the conversion of layer from UTM of crs (fromUtm), or to it, in zone and hemisphere, cannot run:
// a system this program cannot convert with, or one the layer's .prj contradicts (another projection,
// datum or unit, longitudes and latitudes in grads); "" when it can. The conversion itself refuses
// with this reason, and the window says it as soon as the layer is chosen.
std::string ConversionRefusal(long layer, long crs, bool fromUtm, long zone, bool south);

// Exactly one of source and target is 0 (geographic): a non-zero source converts UTM of that
// system to geographic, a source of 0 converts geographic to UTM of target. zone and south go to
// LatLonToUTM / UTMToLatLon unchanged. The caller has refused a busy layer and cleared its stop
// request. window may be null (no progress shown).
void ConvertLayerCoords(long layer, long source, long target, long zone, bool south,
                        model::ProgressPanel* window);

// The four passes the driver calls, by direction and layer kind; false when a stop request ended the
// pass, which then leaves the layer as it was.
bool LayerLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
bool LayerUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
bool ImageLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
bool ImageUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window);

} // namespace coords
