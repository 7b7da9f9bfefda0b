#pragma once
// The .prj of the coordinates a layer holds after it was converted between geographic degrees and
// UTM metres on a SpheroidTable system, in the well-known text that shapefile readers expect, and
// writing it beside a data set.
//
// The geographic side of a conversion lies on the system's own ellipsoid, or on WGS 84 when the
// system carries a datum shift (as the conversion computes it), so that is what the text declares:
// a UTM system with a shift names it as TOWGS84 of its datum.
#include <string>

namespace model {

// Layer's features are now in the system text describes: its next save writes text as its .prj
// (LayerRecord::PendingPrj).
void SetPendingPrj(long layer, const std::string& text);
bool HasPendingPrj(long layer);

// UTM zone 1..60 of system (a SpheroidTable index from 1 on), in the southern hemisphere when
// south. "" when system names no entry or no ellipsoid. statedGeogcs, when given, is the GEOGCS
// clause of the .prj the coordinates came with, written as the projection's base instead of one made
// of the system's ellipsoid (a conversion without a datum shift keeps the datum the file stated).
std::string UtmPrjText(long system, long zone, bool south, const std::string& statedGeogcs = "");
// The geographic coordinates (degrees) that a conversion from UTM of system gives: the stated GEOGCS
// clause of the source's .prj when given and system has no datum shift (the coordinates stay on that
// datum, under the names GDAL reads: GCS_European_1950, D_North_American_1927, its TOWGS84 kept).
std::string GeographicPrjText(long system, const std::string& statedGeogcs = "");
// The GEOGCS[...] clause of a .prj text (the base of a PROJCS, or the whole of a geographic one), ""
// when it has none or its brackets do not close.
std::string GeogcsClause(const std::string& prjText);
// The GEOGCS clause with its own UNIT written as the degree (datum, ellipsoid and prime meridian as
// they stand): the angles written under it are degrees, whatever the clause counted in before.
std::string GeogcsInDegrees(const std::string& geogcs);

// Writes text as the .prj of the data set of path (beside it, then renamed into place; an existing
// .prj of any letter case is the one replaced) and removes the .qpj that some programs read in its
// place. False when the file could not be written; an existing .prj is then as it was.
bool WritePrjFile(const std::string& path, const std::string& text);

// Writes the .prj the layer owes beside path, when it owes one (which it then no longer does); true
// when there was nothing to write or it was written.
bool WritePendingPrj(long layer, const std::string& path);

} // namespace model
