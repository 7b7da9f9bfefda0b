#pragma once
// The coordinate-system table: every conversion between latitude/longitude and projected
// coordinates names its system by an index into SpheroidTable. Entry 0 is plain geographic
// coordinates, entries 1..23 are built-in ellipsoids with UTM parameters (23 is WGS 84, the datum on
// the other side of every datum shift), entries from 24 on are the user's systems read from .prj
// files, added in the coordinate-system editor or read from a project.
#include <string>
#include <vector>

namespace model {

class ComboList;

// π as the coordinate-system code has always used it (15 significant digits). Stored projects and
// computed figures depend on these digits, so it is not M_PI.
inline constexpr double CoordPi = 3.14159265358979;

// Index of the WGS 84 entry, the pivot of every datum shift.
inline constexpr long WGS84System = 23;
// Index of the last built-in entry; user systems start after it.
inline constexpr long LastBuiltinSystem = 23;

struct SpheroidRecord {
    std::string Code;              // ellipsoid code (two letters; the SPHEROID name for a .prj system)
    std::string Name;              // name shown in the lists
    double SemiMajor = 0;          // a, metres
    double SemiMinor = 0;          // b, metres
    double InvFlattening = 0;      // 1/f; 0 for the geographic entry
    double FalseEasting = 0;       // metres
    double FalseNorthing = 0;      // metres, north of the equator
    double FalseNorthingSouth = 0; // metres, southern hemisphere
    double CentralMeridian = 0;    // degrees; 9999 = the central meridian of the caller's UTM zone
    double ScaleFactor = 0;        // on the central meridian
    double LatitudeOfOrigin = 0;   // degrees
    // Seven-parameter shift from this system's datum to WGS 84 (position-vector convention).
    double ShiftDX = 0, ShiftDY = 0, ShiftDZ = 0; // metres
    double RotXSec = 0, RotXRad = 0;              // rotation about X: arc-seconds as entered, radians
    double RotYSec = 0, RotYRad = 0;
    double RotZSec = 0, RotZRad = 0;
    double ShiftScale = 0; // parts per million, 0 = none
};

// The least scale factor, and the least length in metres of a unit of coordinates, that PROJ (and so
// GDAL) takes: it writes them with ten significant decimals, and a smaller one reads as 0.
inline constexpr double LeastProjParameter = 1e-9;

// The central meridian value that stands for "the zone's central meridian".
inline constexpr double ZoneCentralMeridian = 9999;

// Module state of the coordinate-system module. SpheroidTable has lower bound 0, so a vector.
inline std::vector<SpheroidRecord> SpheroidTable;
// The copy that the coordinate-system editor takes when it opens and restores on cancel.
inline std::vector<SpheroidRecord> SpheroidTableSaved;
// Scratch record of the .prj reader and of the project reader's user systems.
inline SpheroidRecord SpheroidScratch;
// True while the coordinate-system editor is open (set and cleared by the editor). The editor
// itself is reached through WindowHooks::datumProjectionCombo().
inline bool DatumFormOpen = false;

// Rebuilds the table with the 24 built-in entries only (start-up and every closed project).
void InitSpheroidTable();
// Resets every piece of module state of the coordinate-system module (tests call it in SetUp):
// the built-in table, an empty saved copy, an empty scratch record, the editor closed.
void ClearCoordinateSystems();

// Index of the last entry.
inline long spheroidUpperBound() {
    return static_cast<long>(SpheroidTable.size()) - 1;
}
// True when index names an entry of the table.
inline bool isSpheroidIndex(long index) {
    return index >= 0 && index <= spheroidUpperBound();
}

// Fills entry index (name before code). Ignored when index names no entry. An inverse flattening
// of 0 is replaced by CalcInvFlattening(a, b); the last seven values go through SetDatumShift.
void SetSpheroidRecord(long index, const std::string& name, const std::string& code, double a, double b,
                       double invFlattening, double falseEasting, double falseNorthing,
                       double falseNorthingSouth, double centralMeridian, double scaleFactor,
                       double latitudeOfOrigin, double dX, double dY, double dZ, double rX, double rY,
                       double rZ, double scale);
// Appends one entry filled as SetSpheroidRecord does.
void AddSpheroidRecord(const std::string& name, const std::string& code, double a, double b,
                       double invFlattening, double falseEasting, double falseNorthing,
                       double falseNorthingSouth, double centralMeridian, double scaleFactor,
                       double latitudeOfOrigin, double dX, double dY, double dZ, double rX, double rY,
                       double rZ, double scale);
// Removes a user system (index 24 and up), moving the later entries down by one. Built-in entries
// keep their fixed indexes (projects store them), so an index below 24 or past the end is refused;
// returns whether an entry was removed.
bool DeleteSpheroidRecord(long index);
// Stores the seven shift values of entry index; rotations in arc-seconds, kept beside their radian
// copies. Ignored when index names no entry.
void SetDatumShift(long index, double dX, double dY, double dZ, double rX, double rY, double rZ,
                   double scale);
// The same seven values stored in a record that is not (yet) in the table.
void SetRecordDatumShift(SpheroidRecord& r, double dX, double dY, double dZ, double rX, double rY, double rZ,
                         double scale);

// Why a coordinate system cannot be computed on, in words for a person ("" when it can): an axis,
// false origin or angle that is not a finite number (or whose squares and ratios are not), a
// semi-minor axis above the semi-major one, a central meridian beyond ±360° or a latitude of origin
// beyond ±90°, a scale factor that is not positive, or a datum shift that is not finite.
std::string coordinateSystemProblem(const SpheroidRecord& s);

// b = a − a / invFlattening; 0 when invFlattening is 0.
double CalcSemiMinorAxis(double a, double invFlattening);
// 1 / ((a − b) / a); 0 when a is 0 or a equals b.
double CalcInvFlattening(double a, double b);
// Arc-seconds to radians with CoordPi.
double ArcSecToRad(double x);

// Clears the list and adds the Name of every entry from first to the last entry, item data = the
// entry index. Selects nothing.
void FillSpheroidCombo(ComboList& combo, long first);
// The same for the entries from first to 23 only (no user systems).
void FillBuiltinSpheroidCombo(ComboList& combo, long first);

} // namespace model
