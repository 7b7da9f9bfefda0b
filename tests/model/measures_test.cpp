#include "model/measures.h"

#include "../support/test_support.h"
#include "edit_fixture.h"
#include "model/binary_io.h"
#include "model/feature_access.h"
#include "model/geometry_edit.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "tool_runs.h"

#include <cmath>
#include <sstream>

using namespace model;
using edit_test::EditFixture;
using edit_test::V;
using Ring = std::vector<std::pair<double, double>>;

namespace {

// Map and measuring units equal: plane measures in map units.
const MeasureSettings planar{1, 1, 23, 1, 0};

const Ring unitSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

// The number and rounding cases run under both decimal separators.
class MeasuresLocaleTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        ClearCoordinateSystems();
    }
};

TEST_F(MeasuresLocaleTest, PlaneLengthsByShapeType) {
    struct Case {
        const char* name;
        long type;
        Ring part;
        double length;
    } cases[] = {
        {"line (0,0)-(3,4)", ShapeTypeCode::PolyLine, {{0, 0}, {3, 4}}, 5},
        {"closed ring as polygon", ShapeTypeCode::Polygon, unitSquare, 4},
        {"closed ring as polyline", ShapeTypeCode::PolyLineZ, unitSquare, 4},
        {"open ring as polygon", ShapeTypeCode::PolygonM, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 4},
        {"open ring as polyline", ShapeTypeCode::PolyLine, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 3},
        {"image footprint: the rectangle's perimeter",
         ShapeTypeCode::RasterImage,
         {{0, 0}, {0, 2}, {3, 2}, {3, 0}, {0, 0}},
         10},
        {"mask layout", ShapeTypeCode::MaskLayer, {{0, 0}, {0, 2}}, 2},
        {"point", ShapeTypeCode::Point, {{5, 5}}, 0},
        {"multipoint", ShapeTypeCode::MultiPointZ, {{0, 0}, {3, 4}}, 0},
        {"a third", ShapeTypeCode::PolyLine, {{0, 0}, {1.0 / 3, 0}}, 0.333333333},
        {"two thirds rounds up", ShapeTypeCode::PolyLine, {{0, 0}, {2.0 / 3, 0}}, 0.666666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long i = addLayer(c.type);
        long f = addFeature(i, c.part);
        EXPECT_EQ(PartLengthMapUnits(i, f, 0), c.length);
        EXPECT_EQ(PartLength(i, f, 0, planar), c.length);
        EXPECT_EQ(FeatureLength(i, f, planar), c.length);
    }
}

TEST_F(MeasuresLocaleTest, PlaneAreasByShapeType) {
    struct Case {
        const char* name;
        long type;
        Ring part;
        double area;
    } cases[] = {
        {"unit square polygon, clockwise", ShapeTypeCode::Polygon, unitSquare, 1},
        {"unit square polyline, measured as closed",
         ShapeTypeCode::PolyLine,
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         1},
        {"counter-clockwise ring", ShapeTypeCode::PolygonZ, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
        {"far from the origin",
         ShapeTypeCode::Polygon,
         {{500000, 3500000}, {500000, 3500010}, {500010, 3500010}, {500010, 3500000}, {500000, 3500000}},
         100},
        {"a third", ShapeTypeCode::Polygon, {{0, 0}, {0, 1}, {2.0 / 3, 0}}, 0.333333333},
        {"point", ShapeTypeCode::PointM, {{1, 1}}, 0},
        {"multipoint", ShapeTypeCode::MultiPoint, unitSquare, 0},
        {"image footprint", ShapeTypeCode::RasterImage, unitSquare, 0},
        {"mask layout", ShapeTypeCode::MaskLayer, unitSquare, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long i = addLayer(c.type);
        long f = addFeature(i, c.part);
        EXPECT_EQ(PartArea(i, f, 0, planar), c.area);
        EXPECT_EQ(FeatureArea(i, f, planar), c.area);
    }
}

TEST_F(MeasuresLocaleTest, PolygonHolesAreTakenAwayFromTheFeatureArea) {
    long i = addLayer(ShapeTypeCode::Polygon);
    // Outer ring clockwise, hole counter-clockwise, as shapefiles store them.
    long f = addFeatureParts(
        i, {{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}});
    EXPECT_EQ(PartArea(i, f, 0, planar), 4);
    EXPECT_EQ(PartArea(i, f, 1, planar), 1) << "one ring alone counts positive";
    EXPECT_EQ(FeatureArea(i, f, planar), 3);
    // Two islands add; a deleted hole no longer subtracts.
    long g = addFeatureParts(i, {unitSquare, {{3, 0}, {3, 1}, {4, 1}, {4, 0}, {3, 0}}});
    EXPECT_EQ(FeatureArea(i, g, planar), 2);
    DeletePart(i, f, 1, false);
    EXPECT_EQ(FeatureArea(i, f, planar), 4);
    // A polyline's parts each count positive, whatever their direction.
    long l = addLayer(ShapeTypeCode::PolyLine);
    long h = addFeatureParts(l, {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}});
    EXPECT_EQ(FeatureArea(l, h, planar), 5);
}

TEST_F(MeasuresLocaleTest, PartsAreRoundedAndTheirSumAgain) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    const double third = 1.0 / 3;
    long f = addFeatureParts(i, {{{0, 0}, {third, 0}}, {{0, 1}, {third, 1}}, {{0, 2}, {third, 2}}});
    EXPECT_EQ(PartLength(i, f, 1, planar), 0.333333333);
    EXPECT_EQ(FeatureLength(i, f, planar), 0.999999999) << "the sum of the rounded parts";
}

TEST_F(MeasuresLocaleTest, WhatMeasuresZero) {
    long i = addLayer(ShapeTypeCode::Polygon);
    long f = addFeatureParts(i, {unitSquare, {{5, 5}, {5, 6}, {6, 6}, {5, 5}}});
    long g = addFeature(i, unitSquare);
    DeletePart(i, f, 1, false);
    DeleteFeature(i, g, false);
    struct Case {
        const char* name;
        long feature, part;
    } cases[] = {
        {"deleted part", f, 1},    {"part not below NumParts", f, 2},
        {"negative part", f, -1},  {"feature beyond the count", g + 1, 0},
        {"deleted feature", g, 0}, {"negative feature", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PartLengthMapUnits(i, c.feature, c.part), 0);
        EXPECT_EQ(PartLength(i, c.feature, c.part, planar), 0);
        EXPECT_EQ(PartArea(i, c.feature, c.part, planar), 0);
    }
    EXPECT_EQ(FeatureLength(i, g, planar), 0);
    EXPECT_EQ(FeatureArea(i, g, planar), 0);
    EXPECT_EQ(FeatureLength(i, g + 1, planar), 0);
    EXPECT_EQ(FeatureLength(99, 1, planar), 0);
}

TEST_F(MeasuresLocaleTest, DistancesAndPointProjection) {
    EXPECT_EQ(Distance2D(1, 1, 4, 5), 5);
    EXPECT_EQ(DistanceSquared2D(1, 1, 4, 5), 25);
    EXPECT_EQ(Distance2D(0, 0, 1.0 / 3, 0), 1.0 / 3) << "not rounded";
    EXPECT_EQ(ProjectPointX(12.5, 47.25, 33, false, planar), 12.5);
    EXPECT_EQ(ProjectPointY(12.5, 47.25, 33, false, planar), 47.25);
    const MeasureSettings degrees{0, 1, 23, 33, 0};
    const UTMPair utm = LatLonToUTM(47.25, 12.5, 33, false, 23);
    EXPECT_EQ(ProjectPointX(12.5, 47.25, 33, false, degrees), utm.x);
    EXPECT_EQ(ProjectPointY(12.5, 47.25, 33, false, degrees), utm.y);
    const ShpPoint p = ProjectPoint({12.5, 47.25}, 33, false, degrees);
    EXPECT_EQ(p.X, utm.x);
    EXPECT_EQ(p.Y, utm.y);
}

TEST_F(MeasuresLocaleTest, ProjectedMeasuresUseTheMeasuringSettingsAsTheyStand) {
    long i = addLayer(ShapeTypeCode::Polygon);
    // A one-minute square near 35° N, 80° W, clockwise.
    const double m = 1.0 / 60;
    long f = addFeature(i, {{-80, 35}, {-80, 35 + m}, {-80 + m, 35 + m}, {-80 + m, 35}, {-80, 35}});
    for (MeasureSettings s : {MeasureSettings{0, 1, 23, 17, 0}, MeasureSettings{0, 1, 23, 18, 0},
                              MeasureSettings{1, 0, 23, 17, 255}}) {
        SCOPED_TRACE(::testing::Message()
                     << "zone " << s.MeasureZone << " hemisphere " << s.MeasureHemisphere);
        double length = 0, twice = 0;
        std::vector<UTMPair> v;
        for (const ShpPoint& q : feature(i, f).Parts[0].Points)
            v.push_back(LatLonToUTM(q.Y, q.X, s.MeasureZone, s.MeasureHemisphere != 0, s.MeasureCrs));
        for (std::size_t k = 1; k < v.size(); ++k) {
            length += std::hypot(v[k].x - v[k - 1].x, v[k].y - v[k - 1].y);
            // Relative to the first vertex, as the products of coordinates in the millions lose digits.
            twice += (v[k - 1].x - v[0].x) * (v[k].y - v[0].y) - (v[k].x - v[0].x) * (v[k - 1].y - v[0].y);
        }
        EXPECT_NEAR(PartLength(i, f, 0, s), length, 1e-8);
        EXPECT_NEAR(FeatureArea(i, f, s), std::fabs(twice) / 2, 1e-6);
        EXPECT_GT(PartLength(i, f, 0, s), 6000) << "metres, not degrees";
        EXPECT_NEAR(PartLengthMapUnits(i, f, 0), 4 * m, 1e-9) << "map units stay degrees";
    }
}

TEST_F(MeasuresLocaleTest, FeatureAndLayerBoxConversions) {
    long i = addLayer(ShapeTypeCode::PolyLineZ);
    long f = addVFeature(i, {{{12, 47, 1, 500}, {13, 48, 2, 600}}, {{12.5, 47.5, 3, 700}}});
    RecalcFeatureExtent(i, f);
    RecalcLayerExtent(i);
    DeletePart(i, f, 1, false);
    ShpFeature before = feature(i, f);
    const ShpFileHeader box = LayerTable[i].Shape.ShpHeader;

    FeatureLatLongToUTM(i, f, 33, false, 23);
    const ShpFeature& after = feature(i, f);
    const UTMPair v0 = LatLonToUTM(47, 12, 33, false, 23), v1 = LatLonToUTM(48, 13, 33, false, 23);
    EXPECT_EQ(after.Parts[0].Points[0].X, v0.x);
    EXPECT_EQ(after.Parts[0].Points[1].Y, v1.y);
    EXPECT_EQ(after.Parts[1].Points[0].X, 12.5) << "a deleted part's kept vertex is not converted";
    const UTMPair upperLeft = LatLonToUTM(before.Ymax, before.Xmin, 33, false, 23);
    const UTMPair lowerRight = LatLonToUTM(before.Ymin, before.Xmax, 33, false, 23);
    EXPECT_EQ(after.Xmin, upperLeft.x);
    EXPECT_EQ(after.Ymax, upperLeft.y);
    EXPECT_EQ(after.Xmax, lowerRight.x);
    EXPECT_EQ(after.Ymin, lowerRight.y);
    EXPECT_EQ(after.Parts[0].Z, before.Parts[0].Z);
    EXPECT_EQ(after.Zmax, before.Zmax);
    EXPECT_EQ(after.LabelX, before.LabelX);

    FeatureUTMToLatLong(i, f, 23, 33, false);
    EXPECT_NEAR(feature(i, f).Parts[0].Points[1].X, 13, 1e-9);
    EXPECT_NEAR(feature(i, f).Parts[0].Points[1].Y, 48, 1e-9);
    EXPECT_NEAR(feature(i, f).Xmin, before.Xmin, 1e-9);

    LayerBoxLatLongToUTM(i, 33, false, 23);
    const ShpFileHeader& h = LayerTable[i].Shape.ShpHeader;
    EXPECT_EQ(h.Xmin, LatLonToUTM(box.Ymax, box.Xmin, 33, false, 23).x) << "stored as computed";
    EXPECT_EQ(h.Ymin, LatLonToUTM(box.Ymin, box.Xmax, 33, false, 23).y);
    LayerBoxUTMToLatLong(i, 23, 33, false);
    EXPECT_NEAR(h.Xmax, box.Xmax, 1e-9);
    EXPECT_NEAR(h.Ymax, box.Ymax, 1e-9);

    // Points set their box to the converted vertex; multipoints convert part 0's vertices.
    long p = addLayer(ShapeTypeCode::Point);
    long g = addFeature(p, {{12, 47}});
    FeatureLatLongToUTM(p, g, 33, false, 23);
    EXPECT_EQ(feature(p, g).Xmin, v0.x);
    EXPECT_EQ(feature(p, g).Ymax, v0.y);
    long mp = addLayer(ShapeTypeCode::MultiPoint);
    long h2 = addFeature(mp, {{12, 47}, {13, 48}});
    FeatureLatLongToUTM(mp, h2, 33, false, 23);
    EXPECT_EQ(feature(mp, h2).Parts[0].Points[1].X, v1.x);
    // Deleted features are left alone.
    DeleteFeature(mp, h2, false);
    const double x = feature(mp, h2).Parts[0].Points[0].X;
    FeatureUTMToLatLong(mp, h2, 23, 33, false);
    EXPECT_EQ(feature(mp, h2).Parts[0].Points[0].X, x);
}

// ---- Against independent tools ---------------------------------------------------------------

class MeasuresTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        ClearCoordinateSystems();
    }

    // Reads the polygon or polyline records of a .shp into a new layer of its type, in file order
    // (a small reader of its own, so that the measures are checked apart from the layer reader).
    long readShapes(const std::string& path) {
        BinaryReader r;
        EXPECT_TRUE(r.open(path)) << path;
        r.seek(32);
        const long type = r.i32();
        long i = addLayer(type);
        std::uint64_t pos = 100;
        while (pos + 8 <= r.size()) {
            r.seek(pos);
            r.i32be();
            const std::uint64_t length = static_cast<std::uint64_t>(r.i32be()) * 2;
            pos += 8 + length;
            AddNewFeature(i);
            const long f = LayerTable[i].Shape.FeatureCount;
            if (r.i32() == 0) {
                feature(i, f).ShapeType = 0;
                continue;
            }
            r.skip(32);
            const long parts = r.i32(), points = r.i32();
            std::vector<long> starts;
            for (long k = 0; k < parts; ++k)
                starts.push_back(r.i32());
            starts.push_back(points);
            for (long k = 0; k < parts; ++k) {
                AddPart(i, f);
                for (long v = starts[k]; v < starts[k + 1]; ++v) {
                    const double x = r.f64(), y = r.f64();
                    AppendVertex(i, f, k, x, y, 0, 0);
                }
            }
        }
        EXPECT_FALSE(r.overrun());
        return i;
    }
};

// Lengths and areas of real polygon and polyline layers, measured in their own units, against
// Shapely (GEOS) on the same files read by pyshp. The area of a polygon feature is its shells less
// its holes (naturalearth_lowres has South Africa around Lesotho).
TEST_F(MeasuresTest, RealLayersAgreeWithShapely) {
    testing_support::TempDir dir;
    testing_support::writeFileText(dir.file("measure.py"), R"(import sys
import shapefile
from shapely.geometry import shape
for rec in shapefile.Reader(sys.argv[1]).shapes():
    g = shape(rec.__geo_interface__)
    print(repr(g.length), repr(g.area) if g.geom_type.endswith('Polygon') else '0', len(rec.parts))
)");
    const char* layers[] = {"nc/nc.shp", "naturalearth_lowres/naturalearth_lowres.shp", "world/world.shp",
                            "storms/storms_xyz.shp"};
    long holes = 0;
    for (const char* name : layers) {
        SCOPED_TRACE(name);
        const std::string path = (testing_support::testDataDir() / "shp" / name).string();
        int exitCode = -1;
        const std::string text = testing_support::runCommand(
            "/usr/bin/python3 " + dir.file("measure.py") + " '" + path + "' 2>&1", &exitCode);
        ASSERT_EQ(exitCode, 0) << "python3-shapely and python3-pyshp are needed: " << text;
        const long i = readShapes(path);
        const bool polygons = IsPolygonShapeType(LayerTable[i].Shape.WorkShapeType);
        std::istringstream lines(text);
        long f = 0;
        for (double length, area, parts; lines >> length >> area >> parts;) {
            ++f;
            SCOPED_TRACE(f);
            ASSERT_LE(f, LayerTable[i].Shape.FeatureCount);
            ASSERT_EQ(feature(i, f).NumParts, static_cast<long>(parts));
            // Each part result and the sum are rounded to nine decimals (at most half a unit of the
            // ninth decimal each), and the two programs sum thousands of vertices in different
            // orders (a few units of 1e-12 relative on the largest countries).
            auto tolerance = [&](double value) { return (parts + 1) * 0.5e-9 + 4e-12 * std::fabs(value); };
            EXPECT_NEAR(FeatureLength(i, f, planar), length, tolerance(length));
            if (polygons) {
                EXPECT_NEAR(FeatureArea(i, f, planar), area, tolerance(area));
                double sumOfParts = 0;
                for (long p = 0; p < feature(i, f).NumParts; ++p)
                    sumOfParts += PartArea(i, f, p, planar);
                if (sumOfParts > area + 1e-6) ++holes;
            }
        }
        EXPECT_EQ(f, LayerTable[i].Shape.FeatureCount);
    }
    EXPECT_GE(holes, 2) << "the layers have features with holes";
}

// A layer whose .prj is in US survey feet (North Carolina's State Plane, as ogr2ogr writes it) is
// measured in metres all the same: its areas and perimeters equal those of the same counties that
// GDAL put into the metre form of that projection. A .prj whose unit is no length is refused.
TEST_F(MeasuresTest, ALayerInFeetIsMeasuredInMetres) {
    if (!testing_support::haveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
    testing_support::TempDir dir;
    const std::string nc = (testing_support::testDataDir() / "shp" / "nc" / "nc.shp").string();
    int code = 0;
    testing_support::runCommand("ogr2ogr -t_srs EPSG:2264 '" + dir.file("feet.shp") + "' '" + nc + "' 2>&1",
                                &code);
    ASSERT_EQ(code, 0);
    testing_support::runCommand(
        "ogr2ogr -t_srs EPSG:32119 '" + dir.file("metres.shp") + "' '" + nc + "' 2>&1", &code);
    ASSERT_EQ(code, 0);
    const long feet = readShapes(dir.file("feet.shp")), metres = readShapes(dir.file("metres.shp"));
    LayerTable[feet].Path = dir.file("feet.shp");
    LayerTable[metres].Path = dir.file("metres.shp");
    ASSERT_EQ(LayerTable[feet].Shape.FeatureCount, 100);
    for (long f = 1; f <= 100; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(MeasureRefusal(feet, f, planar), "");
        const double area = FeatureArea(metres, f, planar), length = FeatureLength(metres, f, planar);
        EXPECT_NEAR(FeatureArea(feet, f, planar), area, 1e-9 * area);
        EXPECT_NEAR(FeatureLength(feet, f, planar), length, 1e-9 * length);
        // Not the numbers of the file taken as metres: those are 10.76 times the area.
        EXPECT_GT(area, 1e7);
    }
    std::string prj = testing_support::readFileText(dir.file("feet.prj"));
    const std::size_t unit = prj.rfind("UNIT[");
    ASSERT_NE(unit, std::string::npos);
    prj = prj.substr(0, unit) + "UNIT[\"Nothing\",0]]";
    testing_support::writeFileText(dir.file("feet.prj"), prj);
    EXPECT_NE(MeasureRefusal(feet, 1, planar).find("no length this program can convert to metres"),
              std::string::npos)
        << MeasureRefusal(feet, 1, planar);
}

// With the map in degrees and measuring in metres, a line's length is the plane length of its
// vertices converted by PROJ to UTM with the measuring zone and hemisphere, in whatever hemisphere the
// line lies, where the zone measures it truly.
TEST_F(MeasuresTest, ProjectedLengthsAgreeWithCs2cs) {
    ASSERT_TRUE(testing_support::haveTool("cs2cs")) << "proj-bin is not installed";
    struct Case {
        const char* name;
        long zone;
        bool south;
        Ring line;
    } cases[] = {
        {"North Carolina in zone 17",
         17,
         false,
         {{-80.8, 35.2}, {-79.9, 35.9}, {-78.6, 35.8}, {-78.1, 34.2}}},
        {"Chile, south", 19, true, {{-70.6, -33.4}, {-71.6, -33.0}, {-68.9, -31.2}}},
        {"Chile in a northern zone", 19, false, {{-70.6, -33.4}, {-71.6, -33.0}, {-68.9, -31.2}}},
        // The conversion gives points south of the equator the southern false northing even in a
        // northern zone; the measure keeps one plane, as PROJ does.
        {"across the equator in a northern zone", 33, false, {{14.2, -1.5}, {15.3, 0.8}, {16.1, 2.2}}},
    };
    testing_support::TempDir dir;
    std::vector<ToolRun> runs;
    for (const Case& c : cases) {
        ToolRun run{"cs2cs -f %.6f +proj=longlat " + projEllipsoid(23) +
                        " +no_defs +to +proj=utm +zone=" + std::to_string(c.zone) +
                        (c.south ? " +south " : " ") + projEllipsoid(23) + " +no_defs",
                    ""};
        for (auto [x, y] : c.line)
            run.input += num(x) + " " + num(y) + "\n";
        runs.push_back(run);
    }
    const auto rows = runTools(dir, runs);
    std::size_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long i = addLayer(ShapeTypeCode::PolyLine);
        long f = addFeature(i, c.line);
        double expected = 0;
        for (std::size_t k = 0; k < c.line.size(); ++k, ++row) {
            ASSERT_GE(rows[row].size(), 2u);
            if (k > 0)
                expected += std::hypot(rows[row][0] - rows[row - 1][0], rows[row][1] - rows[row - 1][1]);
        }
        const MeasureSettings s{0, 1, 23, c.zone, c.south ? 255 : 0};
        EXPECT_NEAR(PartLength(i, f, 0, s), expected, 0.001);
        EXPECT_NEAR(FeatureLength(i, f, s), expected, 0.001);
        EXPECT_GT(expected, 100000);
    }
}

} // namespace

namespace {

// GeographicLib's Planimeter (the geodesic oracle) on the ellipsoid of system 23 (WGS 84): the
// perimeter and signed area of each ring, counter-clockwise positive.
std::vector<std::pair<double, double>> planimeter(const std::vector<Ring>& rings) {
    std::ostringstream in;
    in.imbue(std::locale::classic());
    in.precision(15);
    for (const Ring& ring : rings) {
        for (auto [lon, lat] : ring)
            in << lat << ' ' << lon << "\\n";
        in << "\\n";
    }
    std::ostringstream ellipsoid;
    ellipsoid.imbue(std::locale::classic());
    ellipsoid.precision(17);
    ellipsoid << " -e 6378137 " << 1 - 6356752.3142 / 6378137;
    std::istringstream out(
        testing_support::runCommand("printf -- '" + in.str() + "' | Planimeter" + ellipsoid.str()));
    out.imbue(std::locale::classic());
    std::vector<std::pair<double, double>> measures;
    for (double n = 0, perimeter = 0, area = 0; out >> n >> perimeter >> area;)
        measures.emplace_back(perimeter, area);
    return measures;
}

// The rings of a feature's parts, as stored.
std::vector<Ring> ringsOf(long layer, long feature) {
    std::vector<Ring> rings;
    const ShpFeature& f = LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)];
    for (long p = 0; p < f.NumParts; ++p) {
        Ring ring;
        for (std::size_t k = 0; k < LiveVertexCount(f.Parts[static_cast<std::size_t>(p)]); ++k)
            ring.emplace_back(f.Parts[static_cast<std::size_t>(p)].Points[k].X,
                              f.Parts[static_cast<std::size_t>(p)].Points[k].Y);
        rings.push_back(ring);
    }
    return rings;
}

} // namespace

// Papua New Guinea (141° to 156.02° E, zones 54 to 57) in the bundled sample: no zone holds it,
// and in each of its zones, and in the sample's zone 1, it is measured on the ellipsoid, within
// 0.5 % of GeographicLib's Planimeter.
TEST_F(MeasuresTest, AFeatureNoZoneHoldsIsMeasuredOnTheEllipsoid) {
    ASSERT_TRUE(testing_support::haveTool("Planimeter")) << "geographiclib-tools is not installed";
    const std::string sample =
        (testing_support::testDataDir() / "shp/naturalearth_lowres/naturalearth_lowres.shp").string();
    const long i = readShapes(sample);
    long png = 0;
    for (long f = 1; f <= LayerTable[i].Shape.FeatureCount && png == 0; ++f)
        if (feature(i, f).Xmin > 140 && feature(i, f).Xmin < 141.1 && feature(i, f).Xmax > 155 &&
            feature(i, f).Xmax < 156.1 && feature(i, f).Ymax < 0)
            png = f;
    ASSERT_NE(png, 0) << "Papua New Guinea is in the sample";
    double perimeter = 0, area = 0;
    for (const auto& [p, a] : planimeter(ringsOf(i, png))) {
        perimeter += p;
        area += a;
    }
    ASSERT_GT(perimeter, 1e6);
    for (const long zone : {1L, 54L, 55L, 56L, 57L}) {
        SCOPED_TRACE(zone);
        const MeasureSettings s{0, 1, 23, zone, 255};
        EXPECT_EQ(MeasureRefusal(i, png, s), "");
        EXPECT_NEAR(FeatureLength(i, png, s) / perimeter, 1, 0.005);
        EXPECT_NEAR(FeatureArea(i, png, s) / std::fabs(area), 1, 0.005);
    }
}

// Half-degree squares at 0°, 6°, 10°, 20° and 183° from the measuring zone's meridian (zone 31,
// 3° E), on the equator and at 50° N: every one is measured within 0.5 % of Planimeter (at 6° on
// the equator the zone's plane alone would be 1 % off), the squares near the meridian in the plane
// of the zone as it stands (the same figure as through its projection).
TEST_F(MeasuresLocaleTest, MeasuresAnywhereAgreeWithTheEllipsoid) {
    ASSERT_TRUE(testing_support::haveTool("Planimeter")) << "geographiclib-tools is not installed";
    const MeasureSettings zone31{0, 1, 23, 31, 0};
    std::vector<Ring> squares;
    for (const double lat : {0.0, 50.0})
        for (const double offset : {0.0, 6.0, 10.0, 20.0, 183.0}) {
            const double lon = 3 + offset > 180 ? 3 + offset - 360 : 3 + offset;
            squares.push_back(
                {{lon, lat}, {lon, lat + 0.5}, {lon + 0.5, lat + 0.5}, {lon + 0.5, lat}, {lon, lat}});
        }
    const auto expected = planimeter(squares);
    ASSERT_EQ(expected.size(), squares.size());
    for (std::size_t k = 0; k < squares.size(); ++k) {
        SCOPED_TRACE(testing::Message() << squares[k][0].first << " " << squares[k][0].second);
        const long i = addLayer(ShapeTypeCode::Polygon);
        const long f = addFeature(i, squares[k]);
        ASSERT_EQ(MeasureRefusal(i, f, zone31), "");
        EXPECT_NEAR(FeatureLength(i, f, zone31) / expected[k].first, 1, 0.005);
        EXPECT_NEAR(FeatureArea(i, f, zone31) / std::fabs(expected[k].second), 1, 0.005);
        if (squares[k][0].first == 3) {
            double plane = 0;
            for (std::size_t v = 1; v < squares[k].size(); ++v) {
                const ShpPoint a =
                    ProjectPoint({squares[k][v - 1].first, squares[k][v - 1].second}, 31, false, zone31);
                const ShpPoint b =
                    ProjectPoint({squares[k][v].first, squares[k][v].second}, 31, false, zone31);
                plane += Distance2D(a.X, a.Y, b.X, b.Y);
            }
            EXPECT_NEAR(FeatureLength(i, f, zone31), plane, 0.01)
                << "near the meridian the zone's plane measures";
        }
    }
}

// Sparse polygons of longitudes and latitudes, whose few vertices all lie where the zone measures
// truly but whose edges are long: from a 1° x 1° box to the footprint of the zone itself by its four
// corners, each agrees with Planimeter within 0.5 % (the zone's plane between the corners was up to
// 80 % off), in the zone's plane where its edges are short enough to lie in it.
TEST_F(MeasuresLocaleTest, SparsePolygonsWithLongEdgesAgreeWithTheEllipsoid) {
    ASSERT_TRUE(testing_support::haveTool("Planimeter")) << "geographiclib-tools is not installed";
    const MeasureSettings zone31{0, 1, 23, 31, 0};
    const auto box = [](double west, double south, double east, double north) {
        return Ring{{west, south}, {west, north}, {east, north}, {east, south}, {west, south}};
    };
    const std::vector<Ring> boxes = {box(2.5, 40, 3.5, 41), box(2, 10, 4, 20), box(0, 0, 6, 60),
                                     box(0, 0, 6, 84), box(2, -30, 4, 30)};
    const auto expected = planimeter(boxes);
    ASSERT_EQ(expected.size(), boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "box " << k);
        const long i = addLayer(ShapeTypeCode::Polygon);
        const long f = addFeature(i, boxes[k]);
        ASSERT_EQ(MeasureRefusal(i, f, zone31), "");
        EXPECT_NEAR(FeatureArea(i, f, zone31) / std::fabs(expected[k].second), 1, 0.005);
        EXPECT_NEAR(FeatureLength(i, f, zone31) / expected[k].first, 1, 0.005);
    }
}

// Numbers in metres where the map says degrees are no place on the ellipsoid: refused, with the point
// named, never measured.
TEST_F(MeasuresLocaleTest, NumbersThatAreNoDegreesAreRefused) {
    const long i = addLayer(ShapeTypeCode::Polygon);
    const long f =
        addFeature(i, {{500000, 4500000}, {500000, 4501000}, {501000, 4501000}, {500000, 4500000}});
    const std::string why = MeasureRefusal(i, f, MeasureSettings{0, 1, 23, 31, 0});
    EXPECT_NE(why.find("(500000, 4500000) is no longitude and latitude"), std::string::npos) << why;
}

// The free distance between two points: in the plane of the start's zone where it measures both
// truly, else the geodesic, as GeographicLib's GeodSolve gives it.
TEST_F(MeasuresLocaleTest, ADistanceIsMeasuredAsFeaturesAre) {
    ASSERT_TRUE(testing_support::haveTool("GeodSolve")) << "geographiclib-tools is not installed";
    const MeasureSettings s{0, 1, 23, 31, 0};
    const ShpPoint start{3.2, 1};
    const ShpPoint nearby{4.1, 1.5};
    const ShpPoint a = ProjectPoint(start, 31, false, s), b = ProjectPoint(nearby, 31, false, s);
    EXPECT_DOUBLE_EQ(MeasuredDistance(start, nearby, 31, false, s), Distance2D(a.X, a.Y, b.X, b.Y));
    const double geodesic =
        std::stod(testing_support::runCommand("echo 1 3.2 -33 151 | GeodSolve -i -p 6 | cut -d' ' -f3"));
    EXPECT_NEAR(MeasuredDistance(start, {151, -33}, 31, false, s), geodesic, 1e-3);
}

// ---- The unit the layer's files state --------------------------------------------------------

namespace {

const std::string ncPrjInGrads =
    "GEOGCS [\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\","
    "6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0],UNIT (\"Grad\",0.015707963267948967)]";

// Every vertex of the layer's features multiplied by factor (degrees to grads: 1 / 0.9).
void scaleNumbers(long layer, double factor) {
    for (long f = 1; f <= LayerTable[layer].Shape.FeatureCount; ++f)
        for (auto& part : LayerTable[layer].Shape.Features[static_cast<std::size_t>(f)].Parts)
            for (auto& point : part.Points)
                point = {point.X * factor, point.Y * factor};
}

} // namespace

// North Carolina's counties (longitudes and latitudes) through every path that measures — the
// features' one routine, which the Edit menu and the scripts call, and the Measure tool's free
// distance — in each unit its .prj may state: in degrees and in grads (stored as grads, written with a
// blank and round brackets) the same figures, GeographicLib's Planimeter on the ellipsoid within 1e-6
// (zone 1 measures none of them in its plane); in a map said to be in metres, and in grads of no
// stated size, no figure but the reason.
TEST_F(MeasuresTest, EveryPathMeasuresInTheUnitTheLayerStates) {
    ASSERT_TRUE(testing_support::haveTool("Planimeter")) << "geographiclib-tools is not installed";
    testing_support::TempDir dir;
    const std::string nc = (testing_support::testDataDir() / "shp/nc/nc.shp").string();
    const std::string degrees =
        testing_support::readFileText(testing_support::testDataDir() / "shp/nc/nc.prj");
    const MeasureSettings lonLat{0, 1, 23, 1, 0};
    const long reference = readShapes(nc);
    std::vector<std::pair<double, double>> expected;
    for (long f = 1; f <= 10; ++f) {
        double perimeter = 0, area = 0;
        for (const auto& [p, a] : planimeter(ringsOf(reference, f))) {
            perimeter += p;
            area += a;
        }
        expected.emplace_back(perimeter, std::fabs(area));
    }
    struct Case {
        const char* name;
        std::string prj;
        double numbersPerDegree;
        MeasureSettings settings;
        const char* refusal; // "" where the figures are GeographicLib's
    } cases[] = {
        {"degrees", degrees, 1, lonLat, ""},
        {"grads", ncPrjInGrads, 1 / 0.9, lonLat, ""},
        {"degrees in a map of metres", degrees, 1, planar, "states longitudes and latitudes (in Degree)"},
        {"grads in a map of metres", ncPrjInGrads, 1 / 0.9, planar,
         "states longitudes and latitudes (in Grad)"},
        {"grads of no stated size",
         "GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378206.4,294.9786982]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"Grad\"]]",
         1 / 0.9, lonLat, "the angle unit Grad of its .prj file has no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.file(std::to_string(&c - cases));
        std::filesystem::create_directories(folder);
        const long i = readShapes(nc);
        LayerTable[i].Path = folder + "/nc.shp";
        LayerTable[i].Visible = true;
        testing_support::writeFileText(folder + "/nc.prj", c.prj);
        scaleNumbers(i, c.numbersPerDegree);
        for (long j = 1; j <= LayerCount; ++j)
            LayerTable[j].Visible = j == i;
        const ShpPoint a = feature(i, 1).Parts[0].Points[0], b = feature(i, 10).Parts[0].Points[0];
        double metres = 0;
        const std::string why = MapDistanceMetres(a, b, c.settings, metres);
        for (long f = 1; f <= 10; ++f) {
            SCOPED_TRACE(f);
            if (*c.refusal != 0) {
                EXPECT_NE(MeasureRefusal(i, f, c.settings).find(c.refusal), std::string::npos)
                    << MeasureRefusal(i, f, c.settings);
                continue;
            }
            EXPECT_EQ(MeasureRefusal(i, f, c.settings), "");
            EXPECT_NEAR(FeatureLength(i, f, c.settings) / expected[f - 1].first, 1, 1e-6);
            EXPECT_NEAR(FeatureArea(i, f, c.settings) / expected[f - 1].second, 1, 1e-6);
        }
        if (*c.refusal != 0) {
            EXPECT_NE(why, "") << "the Measure tool refuses too";
            continue;
        }
        ASSERT_EQ(why, "");
        double inDegrees = 0;
        LayerTable[i].Visible = false;
        const ShpPoint a0 = feature(reference, 1).Parts[0].Points[0],
                       b0 = feature(reference, 10).Parts[0].Points[0];
        ASSERT_EQ(MapDistanceMetres(a0, b0, c.settings, inDegrees), "");
        EXPECT_NEAR(metres, inDegrees, 1e-6 * inDegrees);
    }
}

// The Measure tool asks an image layer's unit as a shape layer's: its .prj, else its GeoTIFF keys. A
// GeoTIFF in US survey feet (North Carolina's State Plane, as gdal_translate writes it), with or
// without a .prj, gives metres; beside a layer in metres it is refused as another unit, and a GeoTIFF
// of longitudes and latitudes in a map of metres is refused.
TEST_F(MeasuresTest, TheMeasureToolTakesAnImageInTheUnitItStates) {
    if (!testing_support::haveTool("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
    testing_support::TempDir dir;
    const std::string source = (testing_support::testDataDir() / "raster" / "terra-elev.tif").string();
    const auto image = [&](const std::string& name, const std::string& srs, const std::string& corners) {
        int code = 0;
        testing_support::runCommand("gdal_translate -q -of GTiff -a_srs " + srs + " -a_ullr " + corners +
                                        " '" + source + "' '" + dir.file(name) + "' 2>&1",
                                    &code);
        EXPECT_EQ(code, 0) << name;
        const long i = addLayer(ShapeTypeCode::Polygon, name);
        LayerTable[i].LoadState = LayerImageLoaded;
        LayerTable[i].Path = dir.file(name);
        LayerTable[i].Visible = true;
        return i;
    };
    const double usFoot = 1200.0 / 3937.0;
    const auto showOnly = [](long layer) {
        for (long j = 1; j <= LayerCount; ++j)
            LayerTable[j].Visible = j == layer;
    };
    const long feet = image("feet.tif", "EPSG:2264", "2000000 800000 2010000 790000");
    double metres = 0;
    showOnly(feet);
    ASSERT_EQ(MapDistanceMetres({2000000, 800000}, {2003000, 804000}, planar, metres), "");
    EXPECT_NEAR(metres, 5000 * usFoot, 1e-6);
    // The same with the .prj GDAL writes beside it (its own statement of the foot).
    testing_support::runCommand("gdalsrsinfo -o wkt_esri EPSG:2264 > '" + dir.file("feet.prj") + "'");
    ASSERT_EQ(MapDistanceMetres({2000000, 800000}, {2003000, 804000}, planar, metres), "");
    EXPECT_NEAR(metres, 5000 * usFoot, 1e-6);

    const long utm = image("utm.tif", "EPSG:32617", "600000 4000000 610000 3990000");
    LayerTable[feet].Visible = true;
    std::string why = MapDistanceMetres({600000, 4000000}, {603000, 4004000}, planar, metres);
    EXPECT_NE(why.find("the layers drawn state different units"), std::string::npos) << why;
    showOnly(utm);
    ASSERT_EQ(MapDistanceMetres({600000, 4000000}, {603000, 4004000}, planar, metres), "");
    EXPECT_NEAR(metres, 5000, 1e-9);

    const long geographic = image("lonlat.tif", "EPSG:4326", "-80 36 -79 35");
    showOnly(geographic);
    why = MapDistanceMetres({-80, 36}, {-79.5, 35.5}, planar, metres);
    EXPECT_NE(why.find("holds longitudes and latitudes"), std::string::npos) << why;
    // In a map of longitudes and latitudes a drag beyond the pole has no distance.
    why = MapDistanceMetres({-80, 36}, {-79.5, 127}, MeasureSettings{0, 1, 23, 17, 0}, metres);
    EXPECT_NE(why.find("lies beyond the pole"), std::string::npos) << why;
}

// Thin triangles of longitudes and latitudes inside the measuring zone (a 3° north-south side 2° east
// of its meridian and an apex 0.01° to 0.1° off it): the bow of the long side in the zone's plane
// moved their area by up to 14 %; each is now within 0.5 % of Planimeter.
TEST_F(MeasuresLocaleTest, ThinFeaturesAgreeWithTheEllipsoid) {
    ASSERT_TRUE(testing_support::haveTool("Planimeter")) << "geographiclib-tools is not installed";
    const MeasureSettings zone31{0, 1, 23, 31, 0};
    std::vector<Ring> triangles;
    for (const double off : {0.01, 0.03, 0.1})
        for (const double side : {-1.0, 1.0})
            triangles.push_back({{5, 40}, {5, 43}, {5 + side * off, 41.5}, {5, 40}});
    const auto expected = planimeter(triangles);
    ASSERT_EQ(expected.size(), triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "apex " << triangles[k][2].first);
        const long i = addLayer(ShapeTypeCode::Polygon);
        const long f = addFeature(i, triangles[k]);
        ASSERT_EQ(MeasureRefusal(i, f, zone31), "");
        EXPECT_NEAR(FeatureArea(i, f, zone31) / std::fabs(expected[k].second), 1, 0.005);
        EXPECT_NEAR(FeatureLength(i, f, zone31) / expected[k].first, 1, 0.005);
    }
}
