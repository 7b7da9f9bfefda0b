#pragma once
// The oblique 3D view: the map plane tilted about the picture's horizontal and vertical axes and
// projected back onto the picture (parallel projection). A pure screen-space transform of picture
// pixels about a centre; map coordinates and the window never change. Drawing passes pixels
// through the forward transform while the view is on; mouse pixels and picture corners go through
// the inverse before they become map coordinates.
//
// With offsets u = x - CentreX, v = y - CentreY the forward transform is
//   x' = CentreX + u cos AngleY + v sin AngleX sin AngleY,   y' = CentreY + v cos AngleX.
#include <array>
#include <cstdint>

namespace view {

using Matrix3 = std::array<std::array<double, 3>, 3>;

struct View3DStateRecord {
    float AngleX = 0;  // radians, about the picture's X axis (tilts the rows)
    float AngleY = 0;  // radians, about the picture's Y axis (tilts the columns)
    float AngleZ = 0;  // radians, about the viewing axis; built into Rz, never applied
    int View3DOn = 0;  // -1 while any angle is not 0
    float CentreX = 0; // picture pixels
    float CentreY = 0;
    float CentreZ = 0; // stored, never used
    Matrix3 Rx{};
    Matrix3 Ry{};
    Matrix3 Rz{};
    // Images of the unit steps (1, 0), (0, 1) and (1, 1) as offsets.
    float UnitXx = 1;
    float UnitYy = 1;
    float UnitXYx = 1;
    float UnitXYy = 1;
};

inline View3DStateRecord View3DState;

// Empties the state (flat view about 0, 0).
void ClearView3DState();

// Stores the centre (pixels) and makes the view flat.
void Init3DCenter(long cx, long cy, long cz);
// Stores the angles (radians, kept in single precision), sets View3DOn, builds the matrices and the
// unit images.
void Set3DAngles(double ax, double ay, double az);
// Forward transform of one pixel, rounded (halves to even). Callers test View3DOn; with all angles
// 0 the transform is the identity.
void Rotate3DPoint(std::int32_t& x, std::int32_t& y);
// Forward transform without rounding.
void Rotate3DPointSingle(float& x, float& y);
// Inverse transform of one pixel; nothing while the view is off. A tilt of a right angle, which
// flattens the map plane to a line and has no inverse, leaves the pixel as it is.
void Unrotate3DPoint(std::int32_t& x, std::int32_t& y);

} // namespace view
