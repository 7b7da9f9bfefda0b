#pragma once
// The text from the GPS receiver turned into the current fix. The link appends what the port
// delivered to the line buffer and calls ProcessNmeaLines, which cuts complete lines (ended by CR LF,
// CR or LF) and reads the NMEA 0183 sentences $GPRMC and $GPGGA. A sentence is read whole or not at
// all: one that cannot be read (a checksum present and wrong, fewer than eleven commas, an empty
// status or hemisphere letter, a position without "." or not a number, as receivers send before a
// fix, or beyond 90 degrees of latitude or 180 of longitude) leaves
// the fix as it was and is counted as a line like any other; an RMC with its status field still
// moves the link between Connecting and Connected. After every line, while Connected, the position
// box is drawn (trace on) and the automatic recorder counts the line.
#include "coords/gps_settings.h"

#include <string>

namespace coords {

struct NmeaInputRecord {
    std::string Buffer;       // received, not yet cut into lines
    std::string Line;         // the line being read
    bool EndedWithCr = false; // the last line ended with a CR at the end of the buffer: an LF may follow
};
inline NmeaInputRecord NmeaInput;

// Text that never brings a CR is cut to its last this many bytes, so that a wrong baud rate cannot
// grow the buffer without end.
inline constexpr std::size_t NmeaBufferCap = 64 * 1024;

// The latest values read.
struct GpsFixRecord {
    std::string TimeText; // "12:35:19 GMT"
    std::string DateText; // "23-03-94"
    char Status = ' ';    // "A" valid, "V" not valid
    double Latitude = 0;  // decimal degrees, negative south
    double Longitude = 0; // decimal degrees, negative west
    char LatLetter = ' '; // N or S
    char LonLetter = ' '; // E or W
    double Altitude = 0;  // metres, as NMEA gives it
    double Speed = 0;     // miles per hour
};
inline GpsFixRecord GpsFix;

// Empties the buffer and the fix.
void ClearNmeaReader();

// Consumes the complete lines of the buffer.
void ProcessNmeaLines();
// Read one sentence into GpsFix, project it and show it; false when the sentence cannot be read.
bool ParseGPRMC(const std::string& line);
bool ParseGPGGA(const std::string& line);
// An NMEA degrees-and-minutes field ("4807.038", "01131.000") to decimal degrees, without sign: the
// degrees end two characters before the ".". False for a text without "." or with a part that is
// not a number.
bool NmeaDegMinToDeg(const std::string& text, double& degrees);

// The fix's position in the display coordinate system: (longitude, latitude) on system 0
// (Geographic), else easting and northing in the fix's own UTM zone.
void ProjectGpsFix();

} // namespace coords
