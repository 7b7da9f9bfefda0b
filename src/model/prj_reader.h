#pragma once
// The .prj reader: adds the transverse Mercator system that a data set's .prj file (well-known text,
// WKT1 in its ESRI or GDAL form) describes to SpheroidTable. The text is not parsed as a tree: a
// fixed set of keywords is searched for and the value after each one is taken.
#include "model/spheroid_table.h"

#include <string>

namespace model {

// The whole .prj file as read, its lines joined without any separator.
inline std::string PrjText;
// Whether PrjText names the transverse Mercator projection.
inline bool PrjIsTransverseMercator = false;

// Metres in one unit of the projected coordinates (the UNIT of the PROJCS; 1 for metres and when the
// text names none). The false easting and northing in SpheroidScratch are already in metres; a
// layer's coordinates are multiplied by it before they are converted.
inline double PrjLinearUnit = 1;
// The name of that unit as the text gives it ("" when it names none).
inline std::string PrjLinearUnitName;
// False when the text names a linear unit without a usable length (PrjLinearUnit is then 1).
inline bool PrjLinearUnitKnown = true;
// Degrees in one unit of geographic coordinates (the UNIT of the GEOGCS; 1 for degrees). The central
// meridian and latitude of origin in SpheroidScratch are already in degrees.
inline double PrjAngularUnit = 1;
// False when the GEOGCS names an angular unit without a usable size (PrjAngularUnit is then 1).
inline bool PrjAngularUnitKnown = true;
// Why the text cannot be taken as read, in words for a person; empty when it can. Set for a text in
// a form of well-known text the reader does not know (WKT2), and for longitudes counted from a prime
// meridian other than Greenwich.
inline std::string PrjUnreadable;

// The name of the text's datum for a person ("OSGB 1936"; "" when the text names none).
inline std::string PrjDatumName;
// Why longitudes and latitudes of the text's datum cannot be taken to WGS 84: its datum is neither
// WGS 84 nor one that coincides with it, the text states no TOWGS84 shift and the datum table knows
// none. Empty when they can (the shift, if any, is then in SpheroidScratch).
inline std::string PrjDatumUnshifted;
// What the text leaves unnamed and the reading took (a datum named "unknown" on the WGS 84 or GRS 1980
// ellipsoid, placed as WGS 84 as GDAL places it), for one log line; empty otherwise.
inline std::string PrjDatumAssumed;

// Resets the reader's module state (tests call it in SetUp).
void ClearPrjReader();

// The reader's module state, kept across a read made only to judge or measure a layer: a coordinate
// system read in progress elsewhere still wants its own.
class KeptPrjReader {
public:
    KeptPrjReader();
    ~KeptPrjReader();
    KeptPrjReader(const KeptPrjReader&) = delete;
    KeptPrjReader& operator=(const KeptPrjReader&) = delete;

private:
    std::string text_;
    SpheroidRecord scratch_;
    bool tm_;
    double unit_;
    bool unitKnown_;
    std::string unitName_;
    double angular_;
    bool angularKnown_;
    std::string unreadable_, datum_, unshifted_, assumed_;
};

// Reads the .prj that belongs to path (any file of the data set: the extension is replaced by
// "prj"), makes the folder of path the CurrentDir, and, when the file describes a transverse
// Mercator system with its ellipsoid, appends that system to SpheroidTable with its datum's shift to
// WGS 84 (the file's TOWGS84, else the datum table's, zero on WGS 84 and the datums that coincide
// with it). While the coordinate-system editor is open its projection list is refilled with the new
// system selected. A missing or unreadable file adds nothing silently; a transverse Mercator system
// the table cannot hold as stated (coordinates in another unit than the metre, a prime meridian
// other than Greenwich, a datum without a known shift, parameters that are not finite numbers or a
// scale factor that is not positive) adds nothing and says why in the message log.
void LoadPrjProjection(const std::string& path);

// Reads the .prj that belongs to path into PrjText (empty, and false, when there is none or it
// cannot be read); nothing else changes.
bool ReadPrjFile(const std::string& path);
// Takes text (a .prj's content, such as the one a converted layer owes) as PrjText, its line
// breaks dropped as ReadPrjFile drops them.
void SetPrjText(const std::string& text);

// Fills SpheroidScratch, PrjIsTransverseMercator, the units and PrjUnreadable from PrjText, starting
// from a clean record (no name, axes 0, false easting and northing 0, central meridian 0, scale
// factor 1, latitude of origin 0, no shift) so that nothing of an earlier read leaks into this one.
// Every value the text states is honoured: the false origin in its linear unit, the angles in its
// angular unit, the datum's TOWGS84 shift (position vector, arc-seconds, parts per million); a datum
// named without a shift takes the one the datum table gives, or sets PrjDatumUnshifted.
// PrjIsTransverseMercator holds only for the projection of that name (or its synonym Gauss_Kruger),
// not for its south-orientated variant. Returns whether the text states the semi-major axis and the
// inverse flattening of a usable ellipsoid.
bool ParsePrjText();

// The leading number of text with "." as the decimal separator whatever the locale (WKT numbers):
// blanks, tabs and line breaks are skipped wherever they occur, reading stops at the first character
// that cannot continue the number, and text without a digit gives 0.
double parsePrjNumber(const std::string& text);
// The same, telling whether text held a number at all (value 0 when not).
bool readPrjNumber(const std::string& text, double& value);

} // namespace model
