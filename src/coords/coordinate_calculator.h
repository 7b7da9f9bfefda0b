#pragma once
// The coordinate calculator's conversions between its three groups of boxes: geographic decimal
// degrees, geographic degrees-minutes-seconds, and UTM (zone, hemisphere, X, Y) on one system of
// SpheroidTable. The boxes hold text, as the user typed it or as a conversion wrote it in the
// locale's number form; every value is parsed again from its box each time it is needed.
#include <string>

namespace coords {

struct CrdCalcBoxes {
    std::string LatTxt, LngTxt;                                       // decimal degrees
    std::string LatDTxt, LatMTxt, LatSTxt, LngDTxt, LngMTxt, LngSTxt; // degrees, minutes, seconds
    std::string ZoneTxt, XXTxt, YYTxt;                                // zone; easting, northing (metres)
    std::string ZoneLtr;                                              // latitude band, shown only
    int Hemisphere = 0;                                               // option 0 "N", 1 "S"
    long Crs = 0;                                                     // item data of the chosen system
    // The groups' red "Error" labels.
    bool DDErr = false, DMSErr = false, zoneErr = false;
};

// A group's Convert button: 0 the DMS group, 1 the decimal-degree group, 2 the UTM group. Input out
// of range shows that group's error and changes no box.
void CalculateCmd(CrdCalcBoxes& boxes, int index);

// Degrees within ±90 (±180), minutes and seconds strictly within ±60, and the whole value within
// ±90 (±180), for both rows.
bool DmsInRange(const CrdCalcBoxes& boxes);
void ConvertDmsToDd(CrdCalcBoxes& boxes);
void ConvertDdToDms(CrdCalcBoxes& boxes);
void ConvertDdToUtm(CrdCalcBoxes& boxes);
void ConvertUtmToDd(CrdCalcBoxes& boxes);

// The zone typed in a box as the conversions use it: rounded half to even; valid when 1..60.
long zoneOfText(const std::string& text);
inline bool validZone(long zone) {
    return zone >= 1 && zone <= 60;
}

} // namespace coords
