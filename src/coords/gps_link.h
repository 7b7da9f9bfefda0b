#pragma once
// The connection to a GPS receiver on a serial port. The main window owns the two serial controls
// (GPSport carries the link, ComPort only probes which ports open) and the 50 ms GPSTimer, and calls
// in at start-up (InitGPSDefaults), on every tick (GPSTimerTick) and at shut-down (GPSDisconnect);
// the GPS window connects and disconnects.
//
// Link states (view::GpsLinkState): 0 initial, 1 Ready (a port chosen, closed), 2 Connecting (open,
// no valid fix), 3 Connected (open, the last RMC status "A"). Only a failure of the port (device gone,
// read error) or of the recorder ends an open link from the inside: the port is closed, the point
// file saved and closed, and the link is Ready again.
#include "coords/gps_settings.h"

namespace coords {

// The settings of GpsSettings to their defaults, the trace off in red 1 pixel wide, the link state
// 0, the maximum speed 0; the line buffer and the fix emptied.
void InitGPSDefaults();

// True when port (1..16) can be opened now: not held by the GPS link, this program or another.
bool IsComPortFree(int port);
// GPSport on the chosen port at "4800,N,8,1"; false when it does not open.
bool OpenGpsPort();
void CloseGpsPort();

// From Ready: opens the port (Connecting) and, when writing to a file, the point file; a port that
// does not open leaves the link Ready. The window shows the outcome.
void GPSConnect();
// Closes an open link (the point file saved and closed); the link is Ready afterwards.
void GPSDisconnect();
// While the link is open: the received text to the NMEA reader. A failure ends the link as
// GPSDisconnect does.
void GPSTimerTick();

} // namespace coords
