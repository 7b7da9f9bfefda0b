#include "coords/nmea_reader.h"

#include "coords/gps_recorder.h"
#include "coords/tool_window_flags.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"
#include "view/gps_state.h"
#include "view/rubber_band.h"

#include <array>
#include <cmath>
#include <optional>

namespace coords {

namespace {

constexpr double KnotsToMph = 1.151;

// Fields 1..11 of a sentence: the texts between its commas, field 1 the sentence name. A sentence
// with fewer than eleven commas has no fields.
using NmeaFields = std::array<std::string, 12>;

std::optional<NmeaFields> splitFields(const std::string& line) {
    NmeaFields f;
    std::size_t q = 0;
    for (int k = 1; k <= 11; ++k) {
        const std::size_t p = line.find(',', q + 1);
        if (p == std::string::npos) return std::nullopt;
        f[static_cast<std::size_t>(k)] = line.substr(q + 1, p - q - 1);
        q = p;
    }
    return f;
}

// Characters from (1-based) position start, at most count of them; "" past the end.
std::string mid(const std::string& s, std::size_t start, std::size_t count) {
    return start - 1 < s.size() ? s.substr(start - 1, count) : std::string();
}

std::string timeText(const std::string& field) {
    return mid(field, 1, 2) + ":" + mid(field, 3, 2) + ":" + mid(field, 5, 2) + " GMT";
}

std::string dateText(const std::string& field) {
    const std::string last = field.size() >= 2 ? field.substr(field.size() - 2) : field;
    return mid(field, 1, 2) + "-" + mid(field, 3, 2) + "-" + last;
}

bool number(const std::string& text, double& out) {
    return platform::ParseLocaleNumber(text, '.', out) == platform::NumberParse::Ok;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A sentence's checksum, when it has one ("*" and two hex digits after its last field), is the XOR of
// every character between "$" and "*". A sentence whose "*" is not followed by two hex digits, or
// whose checksum differs, is refused: it was damaged on the way.
bool checksumHolds(const std::string& line, const char* name) {
    const std::size_t start = line.find(name);
    if (start == std::string::npos) return false;
    const std::size_t star = line.find('*', start);
    if (star == std::string::npos) return true;
    std::size_t end = line.size();
    while (end > star + 1 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    if (end != star + 3) return false;
    const int high = hexDigit(line[star + 1]), low = hexDigit(line[star + 2]);
    if (high < 0 || low < 0) return false;
    unsigned sum = 0;
    for (std::size_t k = start + 1; k < star; ++k)
        sum ^= static_cast<unsigned char>(line[k]);
    return sum == static_cast<unsigned>(high * 16 + low);
}

// The position fields shared by both sentences: latitude and its letter, longitude and its letter,
// signed by the letters. A latitude beyond 90 or a longitude beyond 180 degrees is no position.
bool readPosition(const std::string& lat, const std::string& ns, const std::string& lon,
                  const std::string& ew, GpsFixRecord& fix) {
    if (ns.empty() || ew.empty()) return false;
    if (!NmeaDegMinToDeg(lat, fix.Latitude) || !NmeaDegMinToDeg(lon, fix.Longitude)) return false;
    fix.LatLetter = ns[0];
    fix.LonLetter = ew[0];
    if (fix.LatLetter == 'S') fix.Latitude = -fix.Latitude;
    if (fix.LonLetter == 'W') fix.Longitude = -fix.Longitude;
    return std::fabs(fix.Latitude) <= 90 && std::fabs(fix.Longitude) <= 180;
}

// The RMC status letter moves the link while the window is open.
void followStatus(char status) {
    if (!GPSFormOpen) return;
    if (status == 'V') view::GpsLinkState = GpsConnecting;
    if (status == 'A') view::GpsLinkState = GpsConnected;
    ShowGpsStat();
}

GpsFixTexts positionTexts() {
    GpsFixTexts t;
    t.txtUTC = GpsFix.TimeText;
    t.txtLat = platform::GeneralNumberText(view::GPSPosition.Y) + GpsFix.LatLetter;
    t.txtLong = platform::GeneralNumberText(view::GPSPosition.X) + GpsFix.LonLetter;
    t.txtAlt = platform::FormatNumber(GpsFix.Altitude, "0.00") + " m";
    return t;
}

void showFix(bool rmc) {
    if (!GPSFormOpen || !GPSForm) return;
    GpsFixTexts t = positionTexts();
    if (rmc) {
        t.hasSpeedAndDate = true;
        t.txtSpeed = platform::FormatNumber(GpsFix.Speed, "0.00") + " (" +
                     platform::FormatNumber(GpsSettings.MaxSpeed, "0.00") + " MAX)";
        t.txtDate = GpsFix.DateText;
    }
    GPSForm->ShowFix(t);
}

} // namespace

void ClearNmeaReader() {
    NmeaInput = {};
    GpsFix = {};
}

bool NmeaDegMinToDeg(const std::string& text, double& degrees) {
    const std::size_t dot = text.find('.');
    // The degrees are the characters before the two whole-minute digits.
    if (dot == std::string::npos || dot < 2) return false;
    const std::string degreePart = text.substr(0, dot - 2);
    double d = 0, m = 0;
    if (!degreePart.empty() && !number(degreePart, d)) return false;
    if (!number(text.substr(dot - 2), m)) return false;
    degrees = d + m / 60;
    return true;
}

void ProjectGpsFix() {
    const double lat = GpsFix.Latitude, lon = GpsFix.Longitude;
    if (GpsSettings.DisplaySystem == 0) {
        // Geographic: the position stays in degrees, as the map in degrees draws it.
        view::GPSPosition = {lon, lat};
        return;
    }
    // The fix's own zone, whatever the zone of the map.
    const long zone = model::GetUTMZone(lat, lon);
    const model::UTMPair p =
        model::LatLonToUTM(lat, lon, zone, model::IsNegativeValue(lat), GpsSettings.DisplaySystem);
    view::GPSPosition = {p.x, p.y};
}

bool ParseGPRMC(const std::string& line) {
    if (!checksumHolds(line, "$GPRMC")) return false;
    const std::optional<NmeaFields> f = splitFields(line);
    if (!f) return false;
    const NmeaFields& field = *f;
    if (field[3].empty()) return false;
    GpsFixRecord fix = GpsFix;
    if (!field[2].empty()) fix.TimeText = timeText(field[2]);
    fix.Status = field[3][0];
    if (!readPosition(field[4], field[5], field[6], field[7], fix)) {
        followStatus(fix.Status);
        return false;
    }
    fix.Speed = platform::ParseLocaleNumberLenient(field[8]) * KnotsToMph;
    fix.DateText = dateText(field[10]);
    GpsFix = fix;
    if (fix.Speed > GpsSettings.MaxSpeed) GpsSettings.MaxSpeed = fix.Speed;
    ProjectGpsFix();
    followStatus(fix.Status);
    showFix(true);
    return true;
}

bool ParseGPGGA(const std::string& line) {
    if (!checksumHolds(line, "$GPGGA")) return false;
    const std::optional<NmeaFields> f = splitFields(line);
    if (!f) return false;
    const NmeaFields& field = *f;
    GpsFixRecord fix = GpsFix;
    if (!field[2].empty()) fix.TimeText = timeText(field[2]);
    if (!readPosition(field[3], field[4], field[5], field[6], fix)) return false;
    if (!number(field[10], fix.Altitude)) return false;
    GpsFix = fix;
    ProjectGpsFix();
    showFix(false);
    return true;
}

void ProcessNmeaLines() {
    std::string& buffer = NmeaInput.Buffer;
    for (std::size_t end = buffer.find_first_of("\r\n"); end != std::string::npos;
         end = buffer.find_first_of("\r\n")) {
        // The LF of a CR LF whose CR ended the text received before.
        if (end == 0 && buffer[0] == '\n' && NmeaInput.EndedWithCr) {
            NmeaInput.EndedWithCr = false;
            buffer.erase(0, 1);
            continue;
        }
        NmeaInput.Line = buffer.substr(0, end);
        // The line and its line end (CR LF, CR or LF) leave the buffer before the line is read, so
        // that a failure further on never reads it twice.
        const bool crLf = buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n';
        NmeaInput.EndedWithCr = buffer[end] == '\r' && end + 1 == buffer.size();
        buffer.erase(0, crLf ? end + 2 : end + 1);
        if (NmeaInput.Line.find("$GPRMC") != std::string::npos)
            ParseGPRMC(NmeaInput.Line);
        else if (NmeaInput.Line.find("$GPGGA") != std::string::npos)
            ParseGPGGA(NmeaInput.Line);
        if (view::GpsLinkState == GpsConnected) {
            if (view::GPSTraceOn != 0) view::DrawGpsBox();
            if (GpsSettings.WriteToFile != 0 && GpsSettings.AutoAdd != 0) GpsAutoPointTick();
        }
    }
    if (buffer.size() > NmeaBufferCap) buffer.erase(0, buffer.size() - NmeaBufferCap);
}

} // namespace coords
