#pragma once
// The Google Earth link: connecting to a running Google Earth and letting it go, flying its camera
// to a point, reading its camera and view bounds, panning it, saving its view as a rectified image
// layer, and the synchronised mode in which the map drawing puts Google Earth's picture under the
// map (the backdrop, earth_backdrop.h). Google Earth is reached through platform::GEApp(); the
// flags GEConnected and GESynced and the bounds GEViewBounds are platform state that the map
// drawing reads.
//
// States: not connected -> connected (GEConnected) -> synchronised (GESynced) -> back. Leaving the
// connection always ends synchronisation, and ending synchronisation always disconnects. A failed
// call while flying, refreshing or panning drops the link to not connected.
//
// Camera range and altitude: a flight to altitude a sets the range to a * 3.46; the altitude shown
// for a range r is Int(Int(r + 0.5) / 3.46).
#include <string>

namespace exchange {

inline constexpr double GERangeFactor = 3.46;
// The correction of a saved view's extents when the shift box is ticked.
inline constexpr double GEDefaultShiftFactor = 0.9545;

// What the link asks of the Google Earth window while it is loaded.
class GoogleEarthWindow {
public:
    virtual ~GoogleEarthWindow() = default;
    // Shows whether the link is connected.
    virtual void CheckConn() = 0;
    // The camera into the window's boxes: latitude and longitude in degrees, altitude in metres.
    virtual void ShowCamera(double lat, double lon, double altitude) = 0;
};

// The Google Earth window, set by that window at its load (nullptr while there is none).
inline GoogleEarthWindow* GEForm = nullptr;

// Resets the link's own state (not connected, not synchronised, no window) and restores the
// platform's stand-in link. Tests call it in SetUp.
void ClearGoogleEarthLink();

// Connects when not connected, disconnects when connected.
void GEConnectToggle();
// Starts synchronisation (connecting first when needed); ends it and disconnects.
void GESyncOn();
void GESyncOff();
// Flies to lat, lon (degrees) from altitude alt (metres; 0 keeps the current range). quiet: no
// success line; force: no busy test. Nothing when lat or lon is exactly 0.
void GEGotoLatLon(double lat, double lon, double alt, bool quiet, bool force);
// The camera into the Google Earth window and the view extents into GEViewBounds.
void GERefreshCoords(bool force);
// Moves the camera's focus point by the offsets in degrees.
void GEPanView(double dLat, double dLon);
// Saves Google Earth's view into file (JPEG) as an image layer's files: the picture, its footprint
// set with the two control points of the view extents corrected by shift, and its world file.
// Called when Google Earth's view is complete. False when nothing usable was written (the caller
// reports the cancel).
bool GESaveRectifiedImage(const std::string& file, double shift);

// The altitude shown for a camera range.
double GEAltitudeOfRange(double range);
// A map point (map units of the map's projection settings) as latitude and longitude: a map in
// metres is taken back from its UTM zone, a map in degrees passes unchanged. False when the
// conversion fails.
bool GEMapPointToLatLon(double x, double y, double& lat, double& lon);
// A point in degrees in the map's units (the inverse of the above).
bool GELatLonToMapPoint(double lat, double lon, double& x, double& y);

// Map-side commands that fly Google Earth: the middle of a feature's box, and of a layer's extent,
// at altitude (metres; 0 keeps the range).
void GEGoToFeature(long layer, long feature, double altitude);
void GEGoToLayer(long layer, double altitude);

} // namespace exchange
