#pragma once
// Fixes recorded as points of a PointZ shapefile: one at the press of a button, or automatically
// every given number of NMEA lines. The file is held in a temporary layer slot, marked busy, from
// connecting to disconnecting; the points reach the disk when it is closed.
//
// A point: X = longitude, Y = latitude (decimal degrees, signed), Z = altitude (metres), M = 0.
// Its table row gets, by name where the table has the field: "ID" (the record number), "GPS_LAT",
// "GPS_LNG", "GPS_ALT", "GPS_DATE", "GPS_TIME", "GPS_SPEED" (miles per hour), and the fields of the
// GPS layout that new point files get: "Lon", "Lat" and "GPSDate" (the fix's UTC date and time as a
// date serial).
//
// An existing file is appended to; one that cannot be opened as a PointZ layer, or that belongs to
// a loaded layer, is never replaced: the recording is cancelled with a notice and nothing is written.
#include "model/layer_table.h"

#include <string>

namespace coords {

// The slot holding the point file; NoFreeTempLayer while none is open.
inline long GpsPointLayer = model::NoFreeTempLayer;
// The busy function name of the slot.
inline constexpr const char* GpsPointBusyName = "Make New Convert Shape File";

// Forgets the slot (tests; the files are closed by CloseGpsPointLayer).
void ClearGpsRecorder();

// Opens the point file at path (created when missing) in a free temporary slot; nothing for a
// blank path.
void OpenGpsPointLayer(const std::string& path);
// Creates an empty point file (PointZ shapes and the GPS table layout) and closes it; the outcome
// is in ShpIOError and DbfError.
void CreateGpsPointFile(const std::string& path);
// Saves and closes the point file and frees the slot; nothing when none is open.
void CloseGpsPointLayer();
// True while the point file is open.
bool GpsPointLayerOpen();
// Appends the current fix as a point (only while the point file is open).
void AddGPSPoint();
// Counts one NMEA line and adds a point when the interval is reached.
void GpsAutoPointTick();

} // namespace coords
