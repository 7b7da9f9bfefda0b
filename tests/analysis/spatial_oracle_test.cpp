// The relations against Shapely at tolerance 0 on real layers (countries with South Africa around
// Lesotho's hole and capital cities, North Carolina counties against each other, short lines ending
// on Boston's census tract edges) and on seeded random lines and polygons; and every relation with
// the raster mask on and off, at tolerance 0 and at a large tolerance, giving identical answers.
#include "analysis/spatial_feature_tests.h"
#include "analysis/spatial_mask.h"
#include "analysis/spatial_primitives.h"
#include "analysis/spatial_relations.h"
#include "spatial_fixture.h"

#include <array>
#include <iostream>
#include <map>
#include <sstream>

using namespace analysis;
using spatial_testing::SpatialFixture;

namespace {

// Shapely's answers for one pair (A's feature, B's feature).
struct Oracle {
    bool outline = false;            // the outlines meet
    bool contains = false;           // B contains A
    bool covers = false;             // B covers A
    bool containsProperly = false;   // A lies in B's interior
    double boundaryDistance = 1e300; // from A to B's outline
    bool outlineInside = false;      // A's outline lies in B's interior
};

// Where the system's definitions and Shapely's part (each shown by a case in DifferencesFromShapely):
// - with a tolerance, segments meet where their lines meet within both boxes widened by tol, which
//   reaches farther than tol at the corners (the comparisons here run at tolerance 0);
// - completely inside a polyline means that every segment of A meets it;
// - completely inside a polygon looks at A's outline only: a polygon A around B's hole is inside B.
struct Differences {
    int insideLine = 0, aroundHole = 0;
};
using OracleTable = std::map<std::pair<long, long>, Oracle>;

const std::string kOracle = VEXIL_SOURCE_DIR "/tests/analysis/spatial_oracle.py";

std::string runOracle(const std::string& arguments) {
    int exitCode = 0;
    const std::string out =
        testing_support::runCommand("/usr/bin/python3 " + kOracle + " " + arguments, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments;
    return out;
}

OracleTable relationsOracle(const std::string& a, const std::string& b) {
    OracleTable table;
    std::istringstream lines(runOracle("relations '" + a + "' '" + b + "'"));
    long i = 0, j = 0;
    int outline = 0, contains = 0, covers = 0, properly = 0, valid = 0, outlineInside = 0;
    double distance = 0;
    while (lines >> i >> j >> outline >> contains >> covers >> properly >> distance >> valid >>
           outlineInside) {
        EXPECT_EQ(valid, 1) << "pair " << i << ", " << j
                            << ": the even-odd rule equals Shapely's on valid input";
        table[{i, j}] = {outline == 1,  contains == 1, covers == 1,
                         properly == 1, distance,      outlineInside == 1};
    }
    EXPECT_FALSE(table.empty());
    return table;
}

class SpatialOracle : public SpatialFixture {
protected:
    static std::string shp(const std::string& name) {
        return (testing_support::testDataDir() / "shp" / name / (name + ".shp")).string();
    }
    static long count(long layer) { return model::LayerTable[layer].Shape.FeatureCount; }
    static bool isPoint(long layer, long feature) {
        return model::IsPointShapeType(
            model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)].ShapeType);
    }
    static const model::ShpPoint& pointOf(long layer, long feature) {
        return model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)].Parts[0].Points[0];
    }

    static long typeOf(long layer, long feature) {
        return model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(feature)].ShapeType;
    }

    // Compares every pair of the two layers with the oracle, counting the listed differences;
    // returns the number of pairs whose outlines meet.
    int compare(long layerA, long layerB, const OracleTable& table, Differences& differences) {
        int meeting = 0;
        for (long a = 1; a <= count(layerA); ++a)
            for (long b = 1; b <= count(layerB); ++b) {
                const auto found = table.find({a, b});
                const Oracle o = found == table.end() ? Oracle{} : found->second;
                SCOPED_TRACE(testing::Message() << "A " << a << " B " << b);
                meeting += o.outline;
                const bool intersects = FeatureIntersects(layerA, a, layerB, b, false, 0);
                EXPECT_EQ(intersects, o.outline);
                const bool inside = FeatureCompletelyInside(layerA, a, layerB, b, false, 0);
                if (inside && !o.containsProperly && model::IsPolyLineShapeType(typeOf(layerB, b)))
                    ++differences.insideLine;
                else if (inside && !o.containsProperly && o.outlineInside)
                    ++differences.aroundHole;
                else {
                    EXPECT_EQ(inside, o.containsProperly);
                }
                // A line is inside or on a polygon only while it never leaves it.
                if (model::IsPolyLineShapeType(typeOf(layerA, a)) &&
                    model::IsPolygonShapeType(typeOf(layerB, b))) {
                    EXPECT_EQ(FeatureInsideOrOn(layerA, a, layerB, b, false, 0), o.covers) << "inside or on";
                }
                if (!isPoint(layerA, a)) continue;
                const model::ShpPoint& q = pointOf(layerA, a);
                EXPECT_EQ(FeatureInsideOrOn(layerA, a, layerB, b, false, 0), o.covers);
                // Points on or next to the outline are left to the exact-touching cases.
                if (o.boundaryDistance > 1e-9) {
                    EXPECT_EQ(PointInPolygon(layerB, b, q.X, q.Y, 0), o.contains);
                }
            }
        return meeting;
    }

    // The five relations of every pair, with the masks of B drawn one after another, or without.
    static std::vector<std::array<bool, 5>> answers(long layerA, long layerB, double tol, bool mask) {
        std::vector<std::array<bool, 5>> out;
        SpatialMaskRun run;
        for (long b = 1; b <= count(layerB); ++b) {
            if (mask) DrawSpatialMask(layerB, b, tol);
            for (long a = 1; a <= count(layerA); ++a)
                out.push_back({FeatureIntersects(layerA, a, layerB, b, false, tol),
                               FeatureCompletelyInside(layerA, a, layerB, b, false, tol),
                               FeatureInsideOrOn(layerA, a, layerB, b, false, tol),
                               FeaturePartlyInsideOrOn(layerA, a, layerB, b, false, tol),
                               FeatureOverlaps(layerA, a, layerB, b, false, tol)});
            if (mask) EndSpatialMask();
        }
        return out;
    }

    static void expectMaskChangesNothing(long layerA, long layerB, double largeTol) {
        for (const double tol : {0.0, largeTol}) {
            SCOPED_TRACE(testing::Message() << "tol " << tol);
            const auto exact = answers(layerA, layerB, tol, false);
            const auto masked = answers(layerA, layerB, tol, true);
            ASSERT_EQ(exact.size(), masked.size());
            int differing = 0, positive = 0;
            for (std::size_t k = 0; k < exact.size(); ++k) {
                for (bool v : exact[k])
                    positive += v;
                if (exact[k] != masked[k] && ++differing <= 10)
                    ADD_FAILURE() << "pair A " << k % count(layerA) + 1 << " B " << k / count(layerA) + 1
                                  << " exact " << exact[k][0] << exact[k][1] << exact[k][2] << exact[k][3]
                                  << exact[k][4] << " masked " << masked[k][0] << masked[k][1] << masked[k][2]
                                  << masked[k][3] << masked[k][4];
            }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(positive, 0);
        }
    }
};

} // namespace

TEST_F(SpatialOracle, CitiesAgainstCountries) {
    const long cities = openDataLayer("naturalearth_cities");
    const long countries = openDataLayer("naturalearth_lowres");
    const OracleTable table = relationsOracle(shp("naturalearth_cities"), shp("naturalearth_lowres"));
    Differences differences;
    compare(cities, countries, table, differences);
    EXPECT_EQ(differences.insideLine + differences.aroundHole, 0);
    // Maseru lies in Lesotho, in South Africa's hole.
    int inLesothoHole = 0;
    for (const auto& [pair, o] : table)
        inLesothoHole += o.contains;
    EXPECT_GT(inLesothoHole, 150);
}

TEST_F(SpatialOracle, CountiesAgainstCounties) {
    const long counties = openDataLayer("nc");
    const long again = openDataLayer("nc");
    const OracleTable table = relationsOracle(shp("nc"), shp("nc"));
    Differences differences;
    EXPECT_GT(compare(counties, again, table, differences), 100);
    EXPECT_EQ(differences.insideLine + differences.aroundHole, 0);
}

// Neighbours whose outlines share vertices and edges at coordinates that are not round numbers:
// census tracts in UTM metres and county borders as polylines. At tolerance 0 a shared vertex, a
// vertex on an edge and a shared edge are contacts, as Shapely finds them.
// (Some tracts are not valid polygons, so only the outlines are compared here.)
TEST_F(SpatialOracle, NeighboursTouchAtToleranceZeroAsShapelyFindsThem) {
    for (const char* name : {"NY8_utm18", "fylk-val"}) {
        SCOPED_TRACE(name);
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        const long layer = openDataLayer(name);
        const long again = openDataLayer(name);
        std::istringstream lines(runOracle("outlines '" + shp(name) + "' '" + shp(name) + "'"));
        long a = 0, b = 0, pairs = 0, meeting = 0, differing = 0;
        int meet = 0;
        while (lines >> a >> b >> meet) {
            ++pairs;
            meeting += meet;
            if (FeatureIntersects(layer, a, again, b, false, 0) != (meet == 1) && ++differing <= 10)
                ADD_FAILURE() << "pair " << a << ", " << b << ": Shapely says " << meet;
        }
        EXPECT_EQ(differing, 0) << "of " << pairs << " pairs, " << meeting << " meeting";
        EXPECT_GT(meeting, 100);
    }
}

// A feature and its exact copy meet, and the copy lies inside or on the original, for every country.
TEST_F(SpatialOracle, EveryFeatureMeetsAndCoversItsOwnCopy) {
    const long countries = openDataLayer("naturalearth_lowres");
    const long copies = openDataLayer("naturalearth_lowres");
    long tested = 0;
    for (long f = 1; f <= count(countries); ++f) {
        if (typeOf(countries, f) == 0) continue;
        SCOPED_TRACE(testing::Message() << "feature " << f);
        ++tested;
        EXPECT_TRUE(FeatureIntersects(copies, f, countries, f, false, 0));
        EXPECT_TRUE(FeatureInsideOrOn(copies, f, countries, f, false, 0));
        EXPECT_FALSE(FeatureCompletelyInside(copies, f, countries, f, false, 0));
    }
    EXPECT_GT(tested, 170);
}

TEST_F(SpatialOracle, SeededRandomLinesAndPolygons) {
    testing_support::TempDir dir;
    runOracle("random '" + dir.path().string() + "' 20261214");
    const std::string lines = dir.file("lines.shp"), polygons = dir.file("polygons.shp");
    const long lineLayer = addLayer(0), polygonLayer = addLayer(0);
    model::OpenShapeLayer(lineLayer, lines);
    model::OpenShapeLayer(polygonLayer, polygons);
    ASSERT_EQ(model::ShpIOError, 0);
    Differences differences;
    EXPECT_GT(compare(lineLayer, polygonLayer, relationsOracle(lines, polygons), differences), 100);
    EXPECT_GT(compare(polygonLayer, polygonLayer, relationsOracle(polygons, polygons), differences), 100);
    EXPECT_GT(compare(lineLayer, lineLayer, relationsOracle(lines, lines), differences), 100);
    EXPECT_GT(compare(polygonLayer, lineLayer, relationsOracle(polygons, lines), differences), 100);
    // Most pairs agree; the differences stay the listed few.
    std::cout << "differences: inside a line " << differences.insideLine << ", around a hole "
              << differences.aroundHole << "\n";
    EXPECT_LT(differences.insideLine + differences.aroundHole, 200);
}

// Short lines with one end on a census tract's edge or one rounding step beside it, on either side:
// inside, inside or on, and meeting as Shapely finds them (which agrees with rational arithmetic;
// for inside or on, where Shapely puts an end a rounding step outside onto the edge, by the ends'
// rational position).
TEST_F(SpatialOracle, LineEndsOneRoundingStepBesideTractEdgesAsShapelyPlacesThem) {
    testing_support::TempDir dir;
    runOracle("edgelines '" + shp("boston_tracts") + "' '" + dir.path().string() + "' 20261216");
    const std::string lines = dir.file("lines.shp");
    const long lineLayer = addLayer(0);
    model::OpenShapeLayer(lineLayer, lines);
    ASSERT_EQ(model::ShpIOError, 0);
    const long tracts = openDataLayer("boston_tracts");
    Differences differences;
    EXPECT_GT(compare(lineLayer, tracts, relationsOracle(lines, shp("boston_tracts")), differences), 100);
    EXPECT_EQ(differences.insideLine + differences.aroundHole, 0);
}

TEST_F(SpatialOracle, MaskOnAndOffGiveIdenticalAnswers) {
    const long cities = openDataLayer("naturalearth_cities");
    const long countries = openDataLayer("naturalearth_lowres");
    const long counties = openDataLayer("nc");
    testing_support::TempDir dir;
    runOracle("random '" + dir.path().string() + "' 7");
    const long lines = addLayer(0), polygons = addLayer(0);
    model::OpenShapeLayer(lines, dir.file("lines.shp"));
    model::OpenShapeLayer(polygons, dir.file("polygons.shp"));
    ASSERT_EQ(model::ShpIOError, 0);
    {
        SCOPED_TRACE("cities in countries");
        expectMaskChangesNothing(cities, countries, 2);
    }
    {
        SCOPED_TRACE("countries in countries");
        expectMaskChangesNothing(countries, countries, 2);
    }
    {
        SCOPED_TRACE("counties in counties");
        expectMaskChangesNothing(counties, counties, 0.1);
    }
    {
        SCOPED_TRACE("lines in polygons");
        expectMaskChangesNothing(lines, polygons, 5);
    }
    {
        SCOPED_TRACE("polygons in polygons");
        expectMaskChangesNothing(polygons, polygons, 5);
    }
    {
        SCOPED_TRACE("lines along lines");
        expectMaskChangesNothing(lines, lines, 5);
    }
}

TEST_F(SpatialOracle, DifferencesFromShapely) {
    const long lines = addLayer(3), polygons = addLayer(5);
    const long single = addFeature(lines, {{{0, 0}, {3, 4}}});

    // Boxes widened by tol: the lines meet at (1.1, 0), which lies in both boxes widened by 0.1,
    // although the segments stay 0.14 apart.
    EXPECT_TRUE(SegIntersectTol(0, 0, 1, 0, 1.1, 0.1, 1.1, 5, false, 0.1));

    // Inside a line: every segment of A meets B.
    const long cross = addFeature(lines, {{{1, 0}, {1, 2}}});
    EXPECT_TRUE(FeatureCompletelyInside(lines, cross, lines, single, false, 0));

    // Around a hole: A's outline lies between B's outer ring and B's hole, which A encloses.
    const long holed = addFeature(
        polygons, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}});
    const long around = addFeature(polygons, {{{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}});
    EXPECT_TRUE(FeatureCompletelyInside(polygons, around, polygons, holed, false, 0));
}
