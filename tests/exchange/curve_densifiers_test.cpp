// Circles, arcs and elliptical arcs as vertex chains: counts, pinned ends, and every vertex on its
// curve.
#include "exchange_fixture.h"

#include "exchange/curve_densifiers.h"
#include "model/shape_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace exchange_test {
namespace {

// Runs the densifiers on a fresh PolyLine feature and checks the chain each leaves in part 0.
// Every table row pairs a call with its expected vertex count, end points and a function that is 0
// on the curve, and one parameterized body checks them all around the shared centre (Cx, Cy). A
// separate test covers sweeps that must be refused with nothing appended.
constexpr double Cx = 100, Cy = 200;

struct CurveCase {
    const char* name;
    // Deferred as a callback because the table is built before a fixture, and so a layer or
    // feature, exists.
    std::function<void(long layer, long feature)> add;
    // Counts both ends: a full circle in 5 degree steps has 360 / 5 + 1 = 73, its first vertex
    // repeated as the last.
    std::size_t count;
    Xyz first, last;
    // Distance of (x, y) from the curve, 0 on it.
    std::function<double(double x, double y)> offCurve;
};

std::function<double(double, double)> circle(double r) {
    return [r](double x, double y) { return std::abs(std::hypot(x - Cx, y - Cy) - r); };
}

// The ellipse with semi-axes a (turned by theta) and b: |(u/a)^2 + (v/b)^2 - 1|.
std::function<double(double, double)> ellipse(double a, double b, double theta) {
    return [=](double x, double y) {
        // Turns the offset from the centre by -theta into the ellipse's own axes: for theta = -90
        // degrees, (Cx, Cy - 10) gives u = 10, v = 0.
        const double u = std::cos(theta) * (x - Cx) + std::sin(theta) * (y - Cy);
        const double v = -std::sin(theta) * (x - Cx) + std::cos(theta) * (y - Cy);
        return std::abs(u * u / (a * a) + v * v / (b * b) - 1);
    };
}

Xyz polar(double r, double degrees) {
    return {Cx + r * std::cos(degrees * M_PI / 180), Cy + r * std::sin(degrees * M_PI / 180)};
}

// DxfFixture already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class CurveTest : public DxfFixture, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveTest, ChainsLieOnTheCurveWithPinnedEnds) {
    const CurveCase& c = GetParam();
    const long l = addLayer(model::ShapeTypeCode::PolyLine);
    const long f = addFeature(l, {});
    c.add(l, f);
    const model::ShpPart& p = feature(l, f).Parts[0];
    // The stored count and the vector's size are separate values and must agree. A mismatch ends
    // the test here, before front() and back() could touch an empty vector.
    ASSERT_EQ(static_cast<std::size_t>(p.NumPoints), c.count);
    ASSERT_EQ(p.Points.size(), c.count);
    EXPECT_NEAR(p.Points.front().X, c.first.x, 1e-9);
    EXPECT_NEAR(p.Points.front().Y, c.first.y, 1e-9);
    EXPECT_NEAR(p.Points.back().X, c.last.x, 1e-9);
    EXPECT_NEAR(p.Points.back().Y, c.last.y, 1e-9);
    for (const model::ShpPoint& v : p.Points)
        EXPECT_LT(c.offCurve(v.X, v.Y), 1e-9);
}

// An arc whose end lies below its start runs on through 0: 350 to 10 sweeps 20 degrees, 20 / 5 + 1
// = 5 vertices.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveTest,
    ::testing::Values(
        CurveCase{"CircleRadius10Steps5Degrees",
                  [](long l, long f) { exchange::AddCircleVertices(l, f, 0, Cx, Cy, 0, 10); }, 73,
                  polar(10, 0), polar(10, 0), circle(10)},
        CurveCase{"CircleRadius100Steps1Degree",
                  [](long l, long f) { exchange::AddCircleVertices(l, f, 0, Cx, Cy, 0, 100); }, 361,
                  polar(100, 0), polar(100, 0), circle(100)},
        CurveCase{"ArcAcrossZero",
                  [](long l, long f) { exchange::AddArcVertices(l, f, 0, Cx, Cy, 0, 10, 350, 10); }, 5,
                  polar(10, 350), polar(10, 10), circle(10)},
        CurveCase{"ArcQuarter",
                  [](long l, long f) { exchange::AddArcVertices(l, f, 0, Cx, Cy, 0, 10, 0, 90); }, 19,
                  polar(10, 0), polar(10, 90), circle(10)},
        CurveCase{"ArcWithEqualAnglesIsAFullCircle",
                  [](long l, long f) { exchange::AddArcVertices(l, f, 0, Cx, Cy, 0, 10, 30, 30); }, 73,
                  polar(10, 30), polar(10, 30), circle(10)},
        CurveCase{"EllipseUpperHalf",
                  [](long l, long f) {
                      // Half a turn gives 33 vertices and the quarter below 17, so both step by pi
                      // / 32.
                      exchange::AddEllipseArcVertices(l, f, 0, Cx, Cy, 10, 0, 0, 0.5, 0, M_PI, 32);
                  },
                  33,
                  {Cx + 10, Cy},
                  {Cx - 10, Cy},
                  ellipse(10, 5, 0)},
        CurveCase{"EllipseQuarterOnADownwardAxis",
                  [](long l, long f) {
                      // The long axis (0, -10) points down and the short one lies a quarter turn
                      // counter-clockwise from it, so parameter pi / 2 ends at (Cx + 5, Cy).
                      exchange::AddEllipseArcVertices(l, f, 0, Cx, Cy, 0, -10, 0, 0.5, 0, M_PI / 2, 32);
                  },
                  17,
                  {Cx, Cy - 10},
                  {Cx + 5, Cy},
                  ellipse(10, 5, -M_PI / 2)},
        CurveCase{"CircleToolThroughAPoint",
                  [](long l, long f) { exchange::AddCircleThroughPoint(l, f, 0, Cx, Cy, 0, Cx + 3, Cy + 4); },
                  73,
                  {Cx + 3, Cy + 4},
                  {Cx + 3, Cy + 4},
                  circle(5)}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST_F(DxfFixture, UnboundedSweepsAppendNothing) {
    const long l = addLayer(model::ShapeTypeCode::PolyLine);
    const long f = addFeature(l, {});
    EXPECT_FALSE(exchange::AddArcVertices(l, f, 0, 0, 0, 0, 1, 0, 1e300));
    // Doubles near 1e20 are 16384 apart, so both angles are the same value, yet this is refused
    // where 30 to 30 makes a full circle.
    EXPECT_FALSE(exchange::AddArcVertices(l, f, 0, 0, 0, 0, 1, 1e20, 1e20 + 10));
    // At pi / 32 a step this sweep would need about 1e10 vertices.
    EXPECT_FALSE(exchange::AddEllipseArcVertices(l, f, 0, 0, 0, 1, 0, 0, 1, 0, 1e9, 32));
    // A refusal must leave no partial chain behind.
    EXPECT_EQ(feature(l, f).Parts[0].NumPoints, 0);
}

} // namespace
} // namespace exchange_test
