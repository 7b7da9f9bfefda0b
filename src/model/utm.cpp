/*
 * Converts single points between degrees and projected metres with closed series, without
 * iterating. The forward path checks the input, moves the point to the system's datum through
 * geocentric coordinates where a shift exists, projects it in radians, then applies scale and
 * false origin; the inverse path undoes these steps in the opposite order. Both directions take
 * their meridian arcs from ArcSeries and their constants from SpheroidTable, which is only read
 * here. The variants that return a pair wrap the bool ones and drop the flag, so a failure reaches
 * their callers as (0, 0).
 */
#include "model/utm.h"

#include "model/datum_shift.h"
#include "model/spheroid_table.h"

#include <cmath>

namespace model {

namespace {

const SpheroidRecord& systemRecord(long system) {
    // The index is not checked here. The conversions call usableSystem first; the public building
    // blocks leave a valid index to their caller.
    return SpheroidTable[static_cast<std::size_t>(system)];
}

// The meridian-arc series of an ellipsoid in the third flattening n = (a − b) / (a + b), and its
// inverse (the footpoint series), to the fifth power of n.
struct ArcSeries {
    // alpha carries the unit of the axes, the other coefficients are pure numbers. For a sphere n
    // is 0, so they vanish and the arc is simply radius times angle.
    double alpha, beta, gamma, delta, epsilon;
    double betaI, gammaI, deltaI, epsilonI;

    ArcSeries(double a, double b) {
        // For the WGS 84 axes n is about 0.00168, so its fifth power is near 1e-14 and the terms
        // left out are negligible.
        const double n = (a - b) / (a + b);
        const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
        alpha = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
        beta = -3 * n / 2 + 9 * n3 / 16 - 3 * n5 / 32;
        gamma = 15 * n2 / 16 - 15 * n4 / 32;
        delta = -35 * n3 / 48 + 105 * n5 / 256;
        epsilon = 315 * n4 / 512;
        betaI = 3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512;
        gammaI = 21 * n2 / 16 - 55 * n4 / 32;
        deltaI = 151 * n3 / 96 - 417 * n5 / 128;
        epsilonI = 1097 * n4 / 512;
    }

    // Odd in phi, so southern latitudes give negative arcs. At a pole the sine terms vanish and
    // alpha times π/2 remains, about 10,001,966 m on WGS 84.
    double arc(double phi) const {
        return alpha * (phi + beta * std::sin(2 * phi) + gamma * std::sin(4 * phi) +
                        delta * std::sin(6 * phi) + epsilon * std::sin(8 * phi));
    }

    // Dividing by alpha turns the arc into an angle that grows evenly with distance; the sine
    // terms then correct it to a geodetic latitude in one pass.
    double footpoint(double y) const {
        const double yp = y / alpha;
        return yp + betaI * std::sin(2 * yp) + gammaI * std::sin(4 * yp) + deltaI * std::sin(6 * yp) +
               epsilonI * std::sin(8 * yp);
    }
};

// A system the series can be computed on: it exists and has two positive axes.
bool usableSystem(long system) {
    // Must come before systemRecord, which would otherwise index outside the table.
    if (!isSpheroidIndex(system)) return false;
    const SpheroidRecord& s = systemRecord(system);
    // A NaN axis already fails the comparison with 0, but an infinite one passes it, hence the
    // finiteness tests.
    return s.SemiMajor > 0 && s.SemiMinor > 0 && std::isfinite(s.SemiMajor) && std::isfinite(s.SemiMinor);
}

// A system with its own meridian, stored in degrees, ignores zone altogether.
double centralMeridianOf(const SpheroidRecord& s, long zone) {
    return s.CentralMeridian == ZoneCentralMeridian ? UTMCentralMeridian(zone) : DegToRad(s.CentralMeridian);
}

bool finitePair(const UTMPair& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

double DegToRad(double x) {
    return x / 180 * CoordPi;
}
double RadToDeg(double x) {
    return x / CoordPi * 180;
}

long GetUTMZone(double lat, double lon) {
    // Converting NaN or infinity to long is undefined, so such a longitude leaves before the cast
    // below. A NaN latitude only fails the exception tests and keeps the plain zone.
    if (!std::isfinite(lon)) return 0;
    // Longitude normalised into [-180, 180) with floor, as the zone numbering counts from -180.
    double l = (lon + 180) - std::floor((lon + 180) / 360) * 360 - 180;
    // Rounding can land a value a hair below -180 on +180 itself, which is -180 again.
    if (!(l >= -180 && l < 180)) l = -180;
    // Longitude 4.5 gives 184.5 / 6 = 30.75, floored to 30, hence zone 31.
    long zone = static_cast<long>(std::floor((l + 180) / 6)) + 1;
    // Keeps the result in range should the quotient round up to 60, which would give 61.
    if (zone > 60) zone = 60;
    // Zone 32 reaches west to 3° here: a point at 60° N, 5° E gets 32 instead of 31.
    if (lat >= 56 && lat < 64 && l >= 3 && l < 12) zone = 32;
    // Between 0° and 42° E only the odd zones remain at these latitudes; 10° E, plainly zone 32,
    // becomes 33.
    if (lat >= 72 && lat < 84) {
        if (l >= 0 && l < 9)
            zone = 31;
        else if (l >= 9 && l < 21)
            zone = 33;
        else if (l >= 21 && l < 33)
            zone = 35;
        else if (l >= 33 && l < 42)
            zone = 37;
    }
    return zone;
}

std::string GetUTMBandLetter(double lat) {
    // Band X runs twelve degrees with both ends inside; the others are eight degrees, closed below.
    if (lat >= 72 && lat <= 84) return "X";
    static const char letters[] = "CDEFGHJKLMNPQRSTUVW"; // band k covers [-80 + 8k, -72 + 8k)
    for (int band = 18; band >= 0; --band)
        if (lat >= -80 + 8.0 * band && lat < -72 + 8.0 * band) return std::string(1, letters[band]);
    // NaN also ends here, since it fails each comparison above.
    return "Z";
}

bool IsNegativeValue(double x) {
    return x < 0;
}

double MeridianArc(double phi, long system) {
    const SpheroidRecord& s = systemRecord(system);
    return ArcSeries(s.SemiMajor, s.SemiMinor).arc(phi);
}

double UTMCentralMeridian(long zone) {
    // Whole degrees, exact in a Double, before the conversion.
    return DegToRad(6.0 * static_cast<double>(zone) - 183);
}

double FootpointLatitude(double y, long system) {
    const SpheroidRecord& s = systemRecord(system);
    return ArcSeries(s.SemiMajor, s.SemiMinor).footpoint(y);
}

UTMPair MapLatLonToXY(double phi, double lambda, double lambda0, long system) {
    const SpheroidRecord& s = systemRecord(system);
    const double a = s.SemiMajor, b = s.SemiMinor;
    const ArcSeries series(a, b);
    const double phi0 = DegToRad(s.LatitudeOfOrigin);

    // The second eccentricity squared; with it, n below is the radius of curvature in the prime
    // vertical, not the flattening n of ArcSeries.
    const double ep2 = (a * a - b * b) / (b * b);
    const double c = std::cos(phi);
    const double nu2 = ep2 * c * c;
    const double n = a * a / (b * std::sqrt(1 + nu2));
    const double t = std::tan(phi);
    const double t2 = t * t;
    // Longitude from the central meridian, the short way round: a point just across the
    // antimeridian from its meridian (zone 60 and -179°) is 4° away, not 356°.
    double l = lambda - lambda0;
    // A single turn suffices as long as the difference is no more than 3π either way.
    if (l > CoordPi)
        l -= 2 * CoordPi;
    else if (l < -CoordPi)
        l += 2 * CoordPi;

    const double l3coef = 1 - t2 + nu2;
    const double l4coef = 5 - t2 + 9 * nu2 + 4 * (nu2 * nu2);
    const double l5coef = 5 - 18 * t2 + (t2 * t2) + 14 * nu2 - 58 * t2 * nu2;
    const double l6coef = 61 - 58 * t2 + (t2 * t2) + 270 * nu2 - 330 * t2 * nu2;
    const double l7coef = 61 - 479 * t2 + 179 * (t2 * t2) - (t2 * t2 * t2);
    const double l8coef = 1385 - 3111 * t2 + 543 * (t2 * t2) - (t2 * t2 * t2);

    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c, c6 = c5 * c, c7 = c6 * c, c8 = c7 * c;
    const double lp2 = l * l, lp3 = lp2 * l, lp4 = lp3 * l, lp5 = lp4 * l, lp6 = lp5 * l, lp7 = lp6 * l,
                 lp8 = lp7 * l;

    UTMPair xy;
    // Easting has only odd powers of l and northing only even ones, so points mirrored about the
    // central meridian share a northing and have opposite x. In each term the cosine powers
    // outweigh the tangent powers, which keeps the sums finite close to a pole.
    xy.x = n * c * l + (n / 6 * c3 * l3coef * lp3) + (n / 120 * c5 * l5coef * lp5) +
           (n / 5040 * c7 * l7coef * lp7);
    xy.y = series.arc(phi) - series.arc(phi0) + (t / 2 * n * c2 * lp2) + (t / 24 * n * c4 * l4coef * lp4) +
           (t / 720 * n * c6 * l6coef * lp6) + (t / 40320 * n * c8 * l8coef * lp8);
    return xy;
}

UTMPair MapXYToLatLon(double x, double y, double lambda0, long system) {
    const SpheroidRecord& s = systemRecord(system);
    const double a = s.SemiMajor, b = s.SemiMinor;
    const ArcSeries series(a, b);
    const double phi0 = DegToRad(s.LatitudeOfOrigin);

    // Adding the arc of the origin back makes y count from the equator. phif is the latitude on
    // the central meridian with that northing, and the terms in x correct it.
    const double phif = series.footpoint(y + series.arc(phi0));
    const double ep2 = (a * a - b * b) / (b * b);
    const double cf = std::cos(phif);
    const double nuf2 = ep2 * cf * cf;
    const double nf = a * a / (b * std::sqrt(1 + nuf2));
    const double tf = std::tan(phif);
    const double tf2 = tf * tf;
    const double tf4 = tf2 * tf2;

    // Powers of Nf built up one factor at a time.
    double nfpow = nf;
    // The odd fractions, used for longitude, divide by cos(phif) and so grow without limit towards
    // a pole.
    const double x1frac = 1 / (nfpow * cf);
    nfpow *= nf;
    const double x2frac = tf / (2 * nfpow);
    nfpow *= nf;
    const double x3frac = 1 / (6 * nfpow * cf);
    nfpow *= nf;
    const double x4frac = tf / (24 * nfpow);
    nfpow *= nf;
    const double x5frac = 1 / (120 * nfpow * cf);
    nfpow *= nf;
    const double x6frac = tf / (720 * nfpow);
    nfpow *= nf;
    const double x7frac = 1 / (5040 * nfpow * cf);
    nfpow *= nf;
    const double x8frac = tf / (40320 * nfpow);

    // Signs are held in the polynomials. This one is negative, so in the north the leading
    // correction lowers the latitude: at equal northing, a point off the meridian lies nearer the
    // equator.
    const double x2poly = -1 - nuf2;
    const double x3poly = -1 - 2 * tf2 - nuf2;
    const double x4poly =
        5 + 3 * tf2 + 6 * nuf2 - 6 * tf2 * nuf2 - 3 * (nuf2 * nuf2) - 9 * tf2 * (nuf2 * nuf2);
    const double x5poly = 5 + 28 * tf2 + 24 * tf4 + 6 * nuf2 + 8 * tf2 * nuf2;
    const double x6poly = -61 - 90 * tf2 - 45 * tf4 - 107 * nuf2 + 162 * tf2 * nuf2;
    const double x7poly = -61 - 662 * tf2 - 1320 * tf4 - 720 * (tf4 * tf2);
    const double x8poly = 1385 + 3633 * tf2 + 4095 * tf4 + 1575 * (tf4 * tf2);

    const double xp2 = x * x, xp3 = xp2 * x, xp4 = xp3 * x, xp5 = xp4 * x, xp6 = xp5 * x, xp7 = xp6 * x,
                 xp8 = xp7 * x;

    UTMPair lp;
    lp.y =
        phif + x2frac * x2poly * xp2 + x4frac * x4poly * xp4 + x6frac * x6poly * xp6 + x8frac * x8poly * xp8;
    lp.x = lambda0 + x1frac * x + x3frac * x3poly * xp3 + x5frac * x5poly * xp5 + x7frac * x7poly * xp7;
    return lp;
}

namespace {

// pointHemisphere: a negative scaled northing takes the southern false northing whatever south says.
bool latLonToUTM(double lat, double lon, long zone, bool south, bool pointHemisphere, long system,
                 UTMPair& result) {
    // Cleared first, so each refusal below leaves (0, 0).
    result = UTMPair{};
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return false;
    // NaN passes the range comparisons above because they are all false for it; this line catches
    // it.
    if (!std::isfinite(lat) || !std::isfinite(lon) || !usableSystem(system)) return false;
    const SpheroidRecord& s = systemRecord(system);

    double phi = DegToRad(lat);
    double lambda = DegToRad(lon);
    if (hasDatumShift(system)) {
        // WGS 84 to the system's datum: the stored shift runs the other way, so every value is
        // negated (a first-order inverse of the shift).
        if (!usableSystem(WGS84System)) return false;
        GeocentricPoint g = GeodeticToGeocentric(lambda, phi, WGS84System);
        HelmertShift(g.X, g.Y, g.Z, -s.ShiftDX, -s.ShiftDY, -s.ShiftDZ, -s.RotXRad, -s.RotYRad, -s.RotZRad,
                     -s.ShiftScale);
        const GeodeticPoint p = GeocentricToGeodetic(g.X, g.Y, g.Z, system);
        lambda = p.lambda;
        phi = p.phi;
    }

    UTMPair xy = MapLatLonToXY(phi, lambda, centralMeridianOf(s, zone), system);
    // With a scale of 0.9996 and a false easting of 500000, an x of 100000 becomes 599960.
    xy.x = xy.x * s.ScaleFactor + s.FalseEasting;
    // Scaled but not yet offset, because the sign tested below is meaningful only before a false
    // northing is added. A y of -1000 at 0.9996 is -999.6; a southern false northing of 10000000
    // makes it 9999000.4.
    xy.y = xy.y * s.ScaleFactor;
    // A negative scaled northing lies south of the origin: it takes the southern false northing even
    // when the caller asked for the northern one.
    if ((pointHemisphere && xy.y < 0) || south)
        xy.y = xy.y + s.FalseNorthingSouth;
    else
        xy.y = xy.y + s.FalseNorthing;
    // Tested before result is written, so an overflow or NaN from the series never reaches the
    // caller.
    if (!finitePair(xy)) return false;
    result = xy;
    return true;
}

} // namespace

bool tryLatLonToUTM(double lat, double lon, long zone, bool south, long system, UTMPair& result) {
    return latLonToUTM(lat, lon, zone, south, true, system, result);
}

bool tryLatLonToUTMInHemisphere(double lat, double lon, long zone, bool south, long system, UTMPair& result) {
    return latLonToUTM(lat, lon, zone, south, false, system, result);
}

UTMPair LatLonToUTMInHemisphere(double lat, double lon, long zone, bool south, long system) {
    UTMPair result;
    tryLatLonToUTMInHemisphere(lat, lon, zone, south, system, result);
    return result;
}

UTMPair LatLonToUTM(double lat, double lon, long zone, bool south, long system) {
    UTMPair result;
    tryLatLonToUTM(lat, lon, zone, south, system, result);
    return result;
}

bool tryUTMToLatLon(double x, double y, long zone, bool south, long system, UTMPair& result) {
    result = UTMPair{};
    if (!usableSystem(system)) return false;
    const SpheroidRecord& s = systemRecord(system);
    // Prevents the divisions below from giving infinity or NaN.
    if (s.ScaleFactor == 0) return false;

    const double xp = (x - s.FalseEasting) / s.ScaleFactor;
    // south must name the false northing that was really added. A point that LatLonToUTM moved to
    // the southern one despite south being false needs true here to come back.
    const double yp = (y - (south ? s.FalseNorthingSouth : s.FalseNorthing)) / s.ScaleFactor;
    UTMPair lp = MapXYToLatLon(xp, yp, centralMeridianOf(s, zone), system);
    if (hasDatumShift(system)) {
        // The system's datum to WGS 84 with the shift as stored.
        if (!usableSystem(WGS84System)) return false;
        // From MapXYToLatLon on, x holds longitude and y latitude, both in radians until the
        // conversion to degrees below.
        const GeodeticPoint p = ShiftToWGS84(lp.x, lp.y, system);
        lp.x = p.lambda;
        lp.y = p.phi;
    }
    UTMPair degrees{RadToDeg(lp.x), RadToDeg(lp.y)};
    if (!finitePair(degrees)) return false;
    result = degrees;
    return true;
}

UTMPair UTMToLatLon(double x, double y, long zone, bool south, long system) {
    UTMPair result;
    tryUTMToLatLon(x, y, zone, south, system, result);
    return result;
}

} // namespace model
