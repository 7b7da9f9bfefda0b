#pragma once
// The GPS state that the map reads: whether the trace is on, the link state, the last position in
// map coordinates and the trace style. The GPS module writes it after each fix; the window
// computation takes the position into the full extent, and the GPS box is drawn from it.
#include <cstdint>

namespace view {

// GpsLinkState value of a connected receiver with a valid fix.
inline constexpr int GpsLinkConnectedFix = 3;

struct GPSPositionRecord {
    double X = 0; // map coordinates
    double Y = 0;
};

struct GPSTraceStyleRecord {
    long Color = 0;         // Long colour (red + 256 * green + 65536 * blue)
    std::uint8_t Width = 0; // pixels
};

inline std::uint8_t GPSTraceOn = 0; // non-zero while the trace is on
inline int GpsLinkState = 0;
inline GPSPositionRecord GPSPosition;
inline GPSTraceStyleRecord GPSTraceStyle;

// Trace off, link down, position and style 0.
void ClearGpsState();

// True when the trace is on and the link has a valid fix: the position then counts in the full
// extent.
inline bool GpsTraceShowsPosition() {
    return GPSTraceOn != 0 && GpsLinkState == GpsLinkConnectedFix;
}

} // namespace view
