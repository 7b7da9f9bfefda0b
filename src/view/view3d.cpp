#include "view/view3d.h"

#include "platform/vb_runtime.h"

#include <cmath>

namespace view {

namespace {

// Offsets below this are taken as a flattened axis (about 0.00006 degrees from a right angle).
constexpr double FlatAxis = 1e-6;

// One pass of a matrix over the offsets, each result kept in single precision as the stored
// intermediates are.
void applyPass(const Matrix3& m, float& u, float& v, float& w) {
    const double du = u, dv = v, dw = w;
    u = static_cast<float>(m[0][0] * du + m[0][1] * dv + m[0][2] * dw);
    v = static_cast<float>(m[1][0] * du + m[1][1] * dv + m[1][2] * dw);
    w = static_cast<float>(m[2][0] * du + m[2][1] * dv + m[2][2] * dw);
}

// Rx then Ry over the offsets of (x, y) from the centre; w starts at 0 and is dropped after.
void forward(float& u, float& v) {
    float w = 0;
    applyPass(View3DState.Rx, u, v, w);
    applyPass(View3DState.Ry, u, v, w);
}

} // namespace

void ClearView3DState() {
    View3DState = View3DStateRecord{};
    Set3DAngles(0, 0, 0);
}

void Init3DCenter(long cx, long cy, long cz) {
    View3DState.CentreX = static_cast<float>(cx);
    View3DState.CentreY = static_cast<float>(cy);
    View3DState.CentreZ = static_cast<float>(cz);
    Set3DAngles(0, 0, 0);
    View3DState.View3DOn = 0;
}

void Set3DAngles(double ax, double ay, double az) {
    View3DStateRecord& s = View3DState;
    s.AngleX = static_cast<float>(ax);
    s.AngleY = static_cast<float>(ay);
    s.AngleZ = static_cast<float>(az);
    s.View3DOn = (ax != 0 || ay != 0 || az != 0) ? -1 : 0;

    const double cx = std::cos(static_cast<double>(s.AngleX)), sx = std::sin(static_cast<double>(s.AngleX));
    const double cy = std::cos(static_cast<double>(s.AngleY)), sy = std::sin(static_cast<double>(s.AngleY));
    const double cz = std::cos(static_cast<double>(s.AngleZ)), sz = std::sin(static_cast<double>(s.AngleZ));
    // Rows give u', v', w' from (u, v, w).
    s.Rx = Matrix3{{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}}};
    s.Ry = Matrix3{{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}}};
    s.Rz = Matrix3{{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}}};

    float x = s.CentreX + 1, y = s.CentreY + 1;
    Rotate3DPointSingle(x, y);
    s.UnitXYx = x - s.CentreX;
    s.UnitXYy = y - s.CentreY;
    x = s.CentreX + 1, y = s.CentreY;
    Rotate3DPointSingle(x, y);
    s.UnitXx = x - s.CentreX;
    x = s.CentreX, y = s.CentreY + 1;
    Rotate3DPointSingle(x, y);
    s.UnitYy = y - s.CentreY;
}

void Rotate3DPointSingle(float& x, float& y) {
    float u = x - View3DState.CentreX;
    float v = y - View3DState.CentreY;
    forward(u, v);
    x = View3DState.CentreX + u;
    y = View3DState.CentreY + v;
}

void Rotate3DPoint(std::int32_t& x, std::int32_t& y) {
    float u = static_cast<float>(x) - View3DState.CentreX;
    float v = static_cast<float>(y) - View3DState.CentreY;
    forward(u, v);
    x = static_cast<std::int32_t>(platform::RoundHalfEven(static_cast<double>(View3DState.CentreX) + u));
    y = static_cast<std::int32_t>(platform::RoundHalfEven(static_cast<double>(View3DState.CentreY) + v));
}

void Unrotate3DPoint(std::int32_t& x, std::int32_t& y) {
    const View3DStateRecord& s = View3DState;
    if (s.View3DOn == 0) return;
    if (std::fabs(s.UnitXx) < FlatAxis || std::fabs(s.UnitXYy) < FlatAxis || std::fabs(s.UnitYy) < FlatAxis)
        return;
    const double dx = static_cast<double>(x) - s.CentreX;
    const double dy = static_cast<double>(y) - s.CentreY;
    // The offset written as v times the image of (1, 1) plus s times the image of (1, 0); the
    // map-plane offset is then (v + s, v).
    const float v = static_cast<float>(dy / s.UnitXYy);
    const double along = (dx - s.UnitXYx * static_cast<double>(v)) / s.UnitXx;
    const double x0 = s.CentreX + static_cast<double>(v) + along;
    const double y0 = s.CentreY + along + (dy - s.UnitXYy * along) / s.UnitYy;
    x = static_cast<std::int32_t>(std::floor(x0 + 0.5));
    y = static_cast<std::int32_t>(std::floor(y0 + 0.5));
}

} // namespace view
