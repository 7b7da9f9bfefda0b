#pragma once
// The state of the GPS module (one instance, set by InitGPSDefaults at start-up): the link's
// settings as the GPS window sets them, and the window itself as the link and the NMEA reader reach
// it. What the map drawing reads (the link state, the trace switch and style, the position) lives in
// view/gps_state.h; the open flag GPSFormOpen in tool_window_flags.h.
#include <string>

namespace coords {

// GpsLinkState values (view::GpsLinkState).
inline constexpr int GpsInitial = 0;    // nothing done since start-up
inline constexpr int GpsReady = 1;      // a port is chosen and closed
inline constexpr int GpsConnecting = 2; // the port is open, no valid fix reported
inline constexpr int GpsConnected = 3;  // the port is open and the last RMC status was "A"

struct GpsSettingsRecord {
    int GpsPortChosen = 0;        // 1 while the GPS window shows a chosen port
    int GPSTimerBusy = 0;         // re-entrancy guard of the main window's GPS timer
    int ComPort = 0;              // chosen port 1..16, 0 = none
    int WriteToFile = 0;          // 1 = record points into the point file
    std::string PointFilePath;    // the GPS point file
    int AutoAdd = 0;              // 1 = add points automatically
    std::string Interval = "200"; // automatic adding interval, in NMEA lines
    long LineCounter = 0;         // lines counted towards the interval
    long DisplaySystem = 0;       // SpheroidTable index the fix is shown in (0 Geographic)
    double MaxSpeed = 0;          // miles per hour, the largest speed since start-up
};
inline GpsSettingsRecord GpsSettings;

// The texts the GPS window shows of a fix. An RMC sentence sets all of them; a GGA sentence leaves
// the speed and the date (hasSpeedAndDate false).
struct GpsFixTexts {
    std::string txtUTC, txtLat, txtLong, txtAlt;
    bool hasSpeedAndDate = false;
    std::string txtSpeed, txtDate;
};

// The GPS window as the link and the reader reach it: set by the window while it is loaded, and
// used only while GPSFormOpen is set.
class GpsWindowLink {
public:
    virtual ~GpsWindowLink() = default;
    // Shows the link status and enables the controls for it.
    virtual void ShowStat() = 0;
    virtual void ShowFix(const GpsFixTexts& texts) = 0;
};
inline GpsWindowLink* GPSForm = nullptr;

// The window's ShowStat while it is open.
void ShowGpsStat();

} // namespace coords
