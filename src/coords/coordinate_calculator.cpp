/*
 * Converts between the three box groups, with decimal degrees as the hub: degrees-minutes-seconds
 * go to decimal degrees and on to UTM, and UTM goes to decimal degrees and on to
 * degrees-minutes-seconds. CalculateCmd tests the source group first, then runs two conversions in
 * a fixed order, since the second reads the text the first has just written. What a box shows
 * after rounding is therefore what the next step computes with.
 */
#include "coords/coordinate_calculator.h"

#include "model/number_services.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "platform/vb_runtime.h"

#include <cmath>

namespace coords {

namespace {

constexpr const char* DegreesPicture = "0.000000000";
constexpr const char* WholePicture = "0#";
constexpr const char* PartPicture = "0#.#####";

double parse(const std::string& text) {
    return platform::ParseLocaleNumberLenient(text);
}

// A box written by a conversion, read back whole in the locale.
double direct(const std::string& text) {
    double v = 0;
    platform::TryParseLocaleNumber(text, v);
    return v;
}

// Truncation towards zero, without a negative zero (which would format as "-00").
double fix(double x) {
    return std::trunc(x) + 0.0;
}

// The sum is tested as well as the parts: 90, 0, 1 passes part by part, but its 90.00028 degrees
// exceed the limit of 90.
bool rowInRange(const std::string& d, const std::string& m, const std::string& s, double limit) {
    const double D = parse(d), M = parse(m), S = parse(s);
    const double all = D + M / 60 + S / 3600;
    return D >= -limit && D <= limit && M > -60 && M < 60 && S > -60 && S < 60 && all >= -limit &&
           all <= limit;
}

void dmsToDd(std::string& degreesBox, std::string& d, std::string& m, std::string& s) {
    // The boxes are rewritten before the sum, so the decimal degrees match what is shown; a
    // fraction typed in the degrees box is rounded away here.
    d = platform::FormatNumber(parse(d), WholePicture);
    m = platform::FormatNumber(parse(m), PartPicture);
    s = platform::FormatNumber(parse(s), PartPicture);
    // The parts add as they stand: a negative value carries its sign on every non-zero part.
    degreesBox = platform::FormatNumber(direct(d) + direct(m) / 60 + direct(s) / 3600, DegreesPicture);
}

// Each part is cut off and the rest passed down: 30.5125 gives 30, then 0.5125 * 60 = 30.75 gives
// 30, then 0.75 * 60 gives 45. A negative value gives -30, -30, -45, the signs dmsToDd expects.
void ddToDms(std::string& degreesBox, std::string& d, std::string& m, std::string& s) {
    degreesBox = platform::FormatNumber(parse(degreesBox), DegreesPicture);
    const double x = parse(degreesBox);
    d = platform::FormatNumber(fix(x), WholePicture);
    const double D = parse(d);
    m = platform::FormatNumber(fix((x - D) * 60), PartPicture);
    const double M = parse(m);
    s = platform::FormatNumber(((x - D) * 60 - M) * 60, PartPicture);
    // Seconds that round to ±60 at five decimals carry into the minutes, and minutes that reach ±60
    // so carry into the degrees (30.999999999 gives 31, 00, 00.).
    const double S = parse(s);
    // An exact comparison works because S was read back from text already rounded to five
    // decimals.
    if (S == 60 || S == -60) {
        const double step = S > 0 ? 1 : -1;
        m = platform::FormatNumber(parse(m) + step, PartPicture);
        s = platform::FormatNumber(0, PartPicture);
        if (parse(m) == 60 * step) {
            d = platform::FormatNumber(parse(d) + step, WholePicture);
            m = platform::FormatNumber(0, PartPicture);
        }
    }
}

double latitudeOfOrigin(long crs) {
    return model::isSpheroidIndex(crs) ? model::SpheroidTable[static_cast<std::size_t>(crs)].LatitudeOfOrigin
                                       : 0;
}

} // namespace

// "36.5" gives 36 and "37.5" gives 38. A value that is not finite or too large becomes 0, which
// validZone rejects, and the limit keeps the cast to long defined.
long zoneOfText(const std::string& text) {
    const double z = platform::RoundHalfEven(parse(text));
    return std::isfinite(z) && std::fabs(z) < 1e9 ? static_cast<long>(z) : 0;
}

bool DmsInRange(const CrdCalcBoxes& b) {
    return rowInRange(b.LatDTxt, b.LatMTxt, b.LatSTxt, 90) &&
           rowInRange(b.LngDTxt, b.LngMTxt, b.LngSTxt, 180);
}

void ConvertDmsToDd(CrdCalcBoxes& b) {
    dmsToDd(b.LatTxt, b.LatDTxt, b.LatMTxt, b.LatSTxt);
    dmsToDd(b.LngTxt, b.LngDTxt, b.LngMTxt, b.LngSTxt);
    b.DDErr = false;
}

void ConvertDdToDms(CrdCalcBoxes& b) {
    ddToDms(b.LatTxt, b.LatDTxt, b.LatMTxt, b.LatSTxt);
    ddToDms(b.LngTxt, b.LngDTxt, b.LngMTxt, b.LngSTxt);
    // Tested again because ConvertUtmToDd can hand over degrees outside the range.
    b.DMSErr = !DmsInRange(b);
}

void ConvertDdToUtm(CrdCalcBoxes& b) {
    const double lat = parse(b.LatTxt), lon = parse(b.LngTxt);
    b.ZoneTxt = platform::GeneralNumberText(static_cast<double>(model::GetUTMZone(lat, lon)));
    b.ZoneLtr = model::GetUTMBandLetter(lat);
    const model::UTMPair p = model::LatLonToUTM(lat, lon, zoneOfText(b.ZoneTxt), lat < 0, b.Crs);
    b.XXTxt = platform::GeneralNumberText(p.x);
    b.YYTxt = platform::GeneralNumberText(p.y);
    b.Hemisphere = lat < latitudeOfOrigin(b.Crs) ? 1 : 0;
    b.zoneErr = false;
}

void ConvertUtmToDd(CrdCalcBoxes& b) {
    const model::UTMPair p =
        model::UTMToLatLon(parse(b.XXTxt), parse(b.YYTxt), zoneOfText(b.ZoneTxt), b.Hemisphere == 1, b.Crs);
    b.LatTxt = platform::FormatNumber(p.y, DegreesPicture);
    b.LngTxt = platform::FormatNumber(p.x, DegreesPicture);
    const double lat = parse(b.LatTxt), lon = parse(b.LngTxt);
    b.ZoneLtr = model::GetUTMBandLetter(lat);
    // Written as a negated range test so that a NaN counts as an error too.
    b.DDErr = !(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180);
}

void CalculateCmd(CrdCalcBoxes& b, int index) {
    switch (index) {
    case 0:
        if (!DmsInRange(b)) {
            b.DMSErr = true;
            return;
        }
        ConvertDmsToDd(b);
        ConvertDdToUtm(b);
        b.DMSErr = false;
        return;
    case 1: {
        const double lat = parse(b.LatTxt), lon = parse(b.LngTxt);
        if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) {
            b.DDErr = true;
            return;
        }
        // Must run before ConvertDdToUtm: it rewrites the decimal boxes at nine decimals, and both
        // other groups then come from the same rounded value.
        ConvertDdToDms(b);
        ConvertDdToUtm(b);
        b.DDErr = false;
        return;
    }
    case 2:
        if (!validZone(zoneOfText(b.ZoneTxt))) {
            b.zoneErr = true;
            return;
        }
        // May set DDErr; the degrees are still passed on, and ConvertDdToDms sets DMSErr by its
        // own test.
        ConvertUtmToDd(b);
        ConvertDdToDms(b);
        b.zoneErr = false;
        return;
    default:
        return;
    }
}

} // namespace coords
