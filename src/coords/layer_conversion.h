#pragma once
// Converts one whole layer in place between geographic coordinates (decimal degrees, X longitude,
// Y latitude) and UTM metres on one system of SpheroidTable, for one UTM zone and hemisphere.
// Vector layers are converted vertex by vertex; an image layer is re-projected pixel by pixel into
// its own bitmap and placed at the converted corners of its extent. Runs under the layer busy
// protocol, reports into the caller's progress panel, stops after any feature or image row when the
// layer's stop request is set, and leaves the layer modified in memory only (the layer's next save
// writes the shapes, or the picture and its world file).
namespace model {
class ProgressPanel;
}

namespace coords {

// Set when a run-time error ended the last conversion; cleared when a conversion starts. A stopped
// conversion is not a failure.
inline bool CoordsConvertFailed = false;

// Resets the module state (tests call it in SetUp).
void ClearLayerConversion();

// Exactly one of source and target is 0 (geographic): a non-zero source converts UTM of that
// system to geographic, a source of 0 converts geographic to UTM of target. zone and south go to
// LatLonToUTM / UTMToLatLon unchanged. The caller has refused a busy layer and cleared its stop
// request. window may be null (no progress shown).
void ConvertLayerCoords(long layer, long source, long target, long zone, bool south,
                        model::ProgressPanel* window);

// The four passes the driver calls, by direction and layer kind.
void LayerLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
void LayerUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
void ImageLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window);
void ImageUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window);

} // namespace coords
