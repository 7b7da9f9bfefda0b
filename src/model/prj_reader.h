#pragma once
// The .prj reader: adds the transverse Mercator system that a data set's .prj file (well-known text,
// WKT1 in its ESRI or GDAL form) describes to SpheroidTable. The text is not parsed as a tree: a
// fixed set of keywords is searched for and the value after each one is taken.
#include <string>

namespace model {

// The whole .prj file as read, its lines joined without any separator.
inline std::string PrjText;
// Whether PrjText names the transverse Mercator projection.
inline bool PrjIsTransverseMercator = false;

// Resets the reader's module state (tests call it in SetUp).
void ClearPrjReader();

// Reads the .prj that belongs to path (any file of the data set: the extension is replaced by
// "prj"), makes the folder of path the CurrentDir, and, when the file describes a transverse
// Mercator system with its ellipsoid, appends that system to SpheroidTable with a zero datum shift.
// While the coordinate-system editor is open its projection list is refilled with the new system
// selected. A missing or unreadable file adds nothing; nothing is reported.
void LoadPrjProjection(const std::string& path);

// Reads the .prj that belongs to path into PrjText (empty, and false, when there is none or it
// cannot be read); nothing else changes.
bool ReadPrjFile(const std::string& path);

// Fills SpheroidScratch and PrjIsTransverseMercator from PrjText, starting from a clean record
// (no name, axes 0, false easting and northing 0, central meridian 0, scale factor 1, latitude of
// origin 0, no shift) so that nothing of an earlier read leaks into this one. Returns whether the
// text states the semi-major axis and the inverse flattening of a usable ellipsoid.
bool ParsePrjText();

// The leading number of text with "." as the decimal separator whatever the locale (WKT numbers):
// blanks, tabs and line breaks are skipped wherever they occur, reading stops at the first character
// that cannot continue the number, and text without a digit gives 0.
double parsePrjNumber(const std::string& text);
// The same, telling whether text held a number at all (value 0 when not).
bool readPrjNumber(const std::string& text, double& value);

} // namespace model
