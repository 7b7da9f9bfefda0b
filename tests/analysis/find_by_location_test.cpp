// Find by Location and its per-feature form: the candidate table and the complements on small pyshp
// layers, data transfer read back by pyshp after Save Layer, a stop in the middle of a run, and the
// selected counts against ogr2ogr's SQLite dialect (SpatiaLite) on real layers.
#include "../support/recording_progress_panel.h"
#include "analysis_fixture.h"

#include "analysis/find_by_location.h"
#include "analysis/spatial_mask.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/table_services.h"

#include <map>
#include <sstream>

using namespace analysis;

namespace {

const std::string kFixtures = VEXIL_SOURCE_DIR "/tests/analysis/location_fixtures.py";

class FindByLocationTest : public analysis_testing::AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        model::DataTransferFields.assign(1, std::string());
    }
    void TearDown() override {
        model::DataTransferFields.assign(1, std::string());
        AnalysisFixture::TearDown();
    }

    // grid.shp, pts.shp and zones.shp (see location_fixtures.py), made once per test.
    long smallLayer(const std::string& name) {
        if (!made_) {
            int exitCode = 0;
            testing_support::runCommand("/usr/bin/python3 " + kFixtures + " small " + made.path().string(),
                                        &exitCode);
            EXPECT_EQ(exitCode, 0);
            made_ = true;
        }
        return addFileLayer(made.path() / (name + ".shp"));
    }
    static void select(long layer, const std::vector<long>& features) {
        model::ClearSelectionLyr(layer);
        for (long f : features)
            model::SelectFeature(layer, f);
    }
    static std::vector<long> selected(long layer) {
        std::vector<long> out;
        for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
            if (model::IsFeatureSelected(layer, f)) out.push_back(f);
        return out;
    }
    static std::string text(long layer, long feature, const std::string& field) {
        model::ReadDbfRecord(layer, feature - 1);
        const std::string t = model::GetDbfFieldText(layer, model::FindFieldIndex(layer, field));
        const std::size_t first = t.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : t.substr(first, t.find_last_not_of(' ') - first + 1);
    }
    void run(long a, long b, int criteria, int method, int relation, bool allReference = true,
             int transfer = 0) {
        FindByLocation(a, b, criteria, method, relation, allReference, &panel, 0, transfer);
    }

    testing_support::TempDir made;
    testing_support::RecordingProgressPanel panel;

private:
    bool made_ = false;
};

// pts against grid: "Completely inside" holds for points 1, 2 and 5; point 3 lies on the shared
// edge (it meets both outlines); point 4 is away from every square.
TEST_F(FindByLocationTest, CandidatesByCriteriaAndMethodAndTheComplements) {
    const long grid = smallLayer("grid");
    const long pts = smallLayer("pts");
    struct Case {
        int criteria, method, relation;
        std::vector<long> before, after;
    };
    const Case cases[] = {
        {1, 1, RelCompletelyInside, {3, 4}, {1, 2, 5}},
        {1, 2, RelCompletelyInside, {3}, {1, 2, 3, 5}},
        {1, 3, RelCompletelyInside, {1, 3, 4}, {3, 4}},
        {2, 1, RelCompletelyInside, {1, 3}, {1}},
        {2, 3, RelCompletelyInside, {1, 3}, {3}},
        {3, 1, RelCompletelyInside, {1, 3}, {2, 5}},
        {3, 2, RelCompletelyInside, {1, 3}, {1, 2, 3, 5}},
        {2, 2, RelCompletelyInside, {1}, {1}}, // no candidates: nothing changes
        {3, 3, RelCompletelyInside, {1}, {1}},
        {1, 1, 10, {2}, {2}}, // no such relation
        {1, 1, RelIntersect, {}, {3}},
        {1, 1, RelNotIntersect, {}, {1, 2, 4, 5}},
        {2, 1, RelNotIntersect, {1, 3, 4}, {1, 4}}, // the complement among the candidates only
        {1, 1, RelCompletelyOutside, {}, {4}},
        {1, 1, RelInsideOrIntersect, {}, {1, 2, 3, 5}},
        {1, 1, RelOutsideOrIntersect, {}, {4}},
        {1, 1, RelCompletelyContain, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.criteria << c.method << " relation " << c.relation);
        select(pts, c.before);
        run(pts, grid, c.criteria, c.method, c.relation);
        EXPECT_EQ(selected(pts), c.after);
        EXPECT_EQ(panel.status, std::to_string(c.after.size()) +
                                    " Features have been Selected Successfully in Layer pts.shp");
        EXPECT_FALSE(model::IsLayerBusy(pts));
        EXPECT_FALSE(model::IsLayerBusy(grid));
        EXPECT_EQ(model::LayerTable[pts].MarkBits.size(), 1u);
        EXPECT_EQ(CurrentSpatialMask, nullptr);
    }
    // The panel: the bar over the reference features (4 in grid), shown, then only the bar hidden.
    EXPECT_EQ(panel.calls.front(), "range 0 5");
    EXPECT_EQ(panel.texts.front(), "Find by Location Query");
    EXPECT_EQ(panel.calls.back(), "hidden");
}

TEST_F(FindByLocationTest, OneLayerPairsAndAnEmptyReference) {
    const long grid = smallLayer("grid"); // squares 1 and 2 share an edge, 3 touches nothing, 4 deleted
    const long pts = smallLayer("pts");
    run(grid, grid, 1, 1, RelIntersect);
    EXPECT_EQ(selected(grid), (std::vector<long>{1, 2})) << "never tested against itself";
    select(grid, {});
    run(grid, grid, 1, 2, RelIntersect);
    EXPECT_EQ(selected(grid), (std::vector<long>{1, 2, 3})) << "square 3 meets its own outline";
    // No point selected: no reference feature, so every non-deleted candidate is "not intersecting".
    select(pts, {});
    run(grid, pts, 1, 1, RelNotIntersect, false);
    EXPECT_EQ(selected(grid), (std::vector<long>{1, 2, 3}));
    // The map was zoomed to the selection: squares 1..3 span x 0..50, widened by one eighth.
    EXPECT_DOUBLE_EQ(view::MapViewState.ViewRecord.TargetXMin, -6.25);
}

TEST_F(FindByLocationTest, DataTransferTheHighestMatchWinsReadBackByPyshp) {
    const long pts = smallLayer("pts");
    const long zones = smallLayer("zones");
    // Zones hold points 1 and 3: the target-outer relation copies from the last of them.
    model::DataTransferFields = {"", "VAL", "PTONLY"}; // PTONLY exists in pts only
    run(zones, pts, 1, 1, RelCompletelyContain, true, 1);
    EXPECT_EQ(selected(zones), (std::vector<long>{1, 2}));
    // Both zones hold points 1 and 3: the second zone's name wins.
    model::DataTransferFields = {"", "NAME"};
    run(pts, zones, 1, 1, RelCompletelyInside, true, 1);
    EXPECT_EQ(selected(pts), (std::vector<long>{1, 3}));
    model::SaveLayerCmd(pts);
    model::SaveLayerCmd(zones);
    const std::string read = testing_support::runCommand(
        "/usr/bin/python3 -c \"import shapefile,sys\nfor n in sys.argv[1:]:\n"
        " print(' '.join(str(v).strip() for r in shapefile.Reader(n).records() for v in r))\" " +
        temp.file("pts.shp") + " " + temp.file("zones.shp"));
    EXPECT_EQ(read, "high 10 x p2 20 x high 30 x p4 40 x p5 50 x\n"
                    "low 30 z high 30 z\n");
}

TEST_F(FindByLocationTest, ComplementRelationsNeverWriteAndNoTickedFieldStillRewrites) {
    const long pts = smallLayer("pts");
    const long zones = smallLayer("zones");
    model::DataTransferFields = {"", "NAME"};
    for (int relation : {RelNotIntersect, RelCompletelyOutside, RelOutsideOrIntersect}) {
        SCOPED_TRACE(relation);
        run(pts, zones, 1, 1, relation, true, 1);
        EXPECT_FALSE(selected(pts).empty());
        EXPECT_FALSE(model::LayerTable[pts].Table.TableModified);
        EXPECT_EQ(text(pts, 2, "NAME"), "p2");
    }
    EXPECT_EQ(std::count(mainForm.calls.begin(), mainForm.calls.end(), "RefIdentifyIfShown(1)"), 0);
    model::DataTransferFields.assign(1, std::string());
    run(pts, zones, 1, 1, RelCompletelyInside, true, 1);
    EXPECT_TRUE(model::LayerTable[pts].Table.TableModified);
    EXPECT_EQ(text(pts, 1, "NAME"), "p1");
    EXPECT_EQ(text(pts, 1, "VAL"), "10");
}

TEST_F(FindByLocationTest, AStopKeepsWhatWasFoundWithoutZoom) {
    const long grid = smallLayer("grid");
    const long pts = smallLayer("pts");
    // The inner loop over the five points yields after each pair: the 7th yield is square 2 with
    // point 2, after square 1 found point 1.
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 7) model::SetLayerStop(pts, true);
    });
    select(pts, {4});
    run(pts, grid, 1, 1, RelCompletelyInside);
    platform::setDoEventsHook({});
    EXPECT_EQ(yields, 7);
    EXPECT_EQ(selected(pts), (std::vector<long>{1, 2}));
    const std::string notice =
        " *** Function Find by Location Query in Layer pts.shp has been terminated *** ";
    ASSERT_NE(log().find(notice), std::string::npos);
    EXPECT_EQ(log().find(notice), log().rfind(notice)) << "one notice";
    EXPECT_EQ(panel.status, "2 Features have been Selected Successfully in Layer pts.shp");
    EXPECT_EQ(view::MapViewState.ViewRecord.TargetXMin, 0); // no zoom, no redraw
    EXPECT_EQ(view::MapViewState.ViewRecord.TargetXMax, 0);
    EXPECT_FALSE(model::IsLayerBusy(pts));
    EXPECT_FALSE(model::IsLayerBusy(grid));
}

// A line whose end lies one rounding step inside an edge of Boston's census tract 81 (rational
// arithmetic and Shapely agree) lies completely inside the tract, and inside or on it.
TEST_F(FindByLocationTest, ALineEndOneRoundingStepInsideAnEdgeIsInside) {
    const long tracts = addFileLayer(testing_support::testDataDir() / "shp/boston_tracts/boston_tracts.shp");
    const long line = addBareLayer("line", 3);
    model::AddNewFeature(line);
    model::AddPart(line, 1);
    model::AppendVertex(line, 1, 0, -71.07636076980754, 42.315698624999996, 0, 0);
    model::AppendVertex(line, 1, 0, -71.07464981000001, 42.317598345, 0, 0);
    model::RecalcFeatureExtent(line, 1);
    for (const int relation : {RelCompletelyInside, RelInsideOrIntersect}) {
        SCOPED_TRACE(relation);
        run(line, tracts, 1, 1, relation);
        EXPECT_EQ(selected(line), std::vector<long>{1});
        EXPECT_EQ(FindFeatureByLocation(line, tracts, 1, 1, relation, true, 0), 81);
    }
}

// The midpoints of two of Brunei's edges, computed in doubles, lie just outside them (exact
// arithmetic; the crossing point of the edge with a line ending there rounds onto the end): a line
// through the country that ends there is neither inside nor on it at tolerance 0.
TEST_F(FindByLocationTest, ALineEndingJustOutsideAnEdgeIsNotInsideOrOn) {
    const long world = addFileLayer(testing_support::testDataDir() / "shp/world/world.shp");
    select(world, {150});
    const model::ShpPart& brunei = model::LayerTable[world].Shape.Features[150].Parts[0];
    const long line = addBareLayer("line", 3);
    struct Case {
        int edge;      // from vertex edge to edge + 1
        double toward; // the line's other end, east (+) or west (-) of the midpoint, in degrees
    } cases[] = {{5, 0.5}, {5, 0.05}, {3, -0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const model::ShpPoint a = brunei.Points[c.edge], b = brunei.Points[c.edge + 1];
        const double x = (a.X + b.X) / 2, y = (a.Y + b.Y) / 2;
        model::AddNewFeature(line);
        const long f = model::LayerTable[line].Shape.FeatureCount;
        model::AddPart(line, f);
        model::AppendVertex(line, f, 0, x + c.toward, y, 0, 0);
        model::AppendVertex(line, f, 0, x, y, 0, 0);
        model::RecalcFeatureExtent(line, f);
        EXPECT_EQ(FindFeatureByLocation(line, world, f, 1, RelInsideOrIntersect, false, 0), 0);
        EXPECT_EQ(FindFeatureByLocation(line, world, f, 1, RelCompletelyInside, false, 0), 0);
    }
    run(line, world, 1, 1, RelInsideOrIntersect, false);
    EXPECT_EQ(selected(line), std::vector<long>{});
}

TEST_F(FindByLocationTest, FirstFeatureByLocation) {
    const long pts = smallLayer("pts");
    const long zones = smallLayer("zones");
    struct Case {
        long layerA, layerB, a, firstB;
        int relation;
        bool allB;
        long found;
    };
    const Case cases[] = {
        {pts, pts, 1, 1, RelIntersect, true, 1}, // itself
        {pts, pts, 1, 1, RelCompletelyInside, true, 1},
        {pts, pts, 1, 1, RelInsideOrIntersect, true, 0}, // skips itself
        {pts, pts, 1, 0, RelOverlap, true, 0},
        {pts, zones, 1, 1, RelCompletelyInside, true, 1},
        {pts, zones, 1, 2, RelCompletelyInside, true, 2},
        {pts, zones, 1, 3, RelCompletelyInside, true, 0}, // beyond the count
        {pts, zones, 2, 1, RelInsideOrIntersect, true, 0},
        {zones, pts, 1, 1, RelCompletelyContain, true, 1},
        {zones, pts, 1, 2, RelCompletelyContain, true, 3},
        {zones, pts, 1, 1, RelCompletelyContain, false, 3}, // only point 3 is selected
        {zones, pts, 1, 1, RelContainOrIntersect, true, 1},
        {pts, zones, 1, 1, RelNotIntersect, true, 0},
    };
    select(pts, {3});
    model::SetLayerBusy(zones, true, "Run VB Script");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layerA << "/" << c.a << " to " << c.layerB << " from "
                                        << c.firstB << " relation " << c.relation);
        EXPECT_EQ(FindFeatureByLocation(c.layerA, c.layerB, c.a, c.firstB, c.relation, c.allB, 0), c.found);
        EXPECT_FALSE(model::IsLayerBusy(pts));
        EXPECT_EQ(CurrentSpatialMask, nullptr);
    }
    // The script's own mark on zones is still there with its name.
    EXPECT_TRUE(model::IsLayerBusy(zones));
    EXPECT_EQ(model::LayerTable[zones].BusyFunction, "Run VB Script");
    model::SetLayerBusy(zones, false, "");
}

// ---- Counts against ogr2ogr -dialect SQLite -------------------------------------------------------

// Every case runs "All Features" with "New Selection" at tolerance 0. Intersecting is a contact of
// outlines, so relation 1 is compared with the outline of a polygon (both outlines on nc against
// itself). No disagreement is known on these layers.
struct OracleCase {
    std::string from, to;
    int relation;
    std::string predicate;
    bool negate = false;
    std::string extra = {};
};
const std::string kOnOutline = "ST_Intersects(a.geometry, ST_Boundary(b.geometry))";

class FindByLocationOracle : public FindByLocationTest {
protected:
    // The one number an SQLite-dialect query over the shapefiles of the temporary folder gives.
    long sqliteCount(const std::string& sql) {
        int exitCode = 0;
        const std::string out = testing_support::runCommand(
            "ogr2ogr -f CSV /vsistdout/ -dialect SQLite -sql \"" + sql + "\" " + temp.path().string(),
            &exitCode);
        EXPECT_EQ(exitCode, 0) << sql;
        std::istringstream lines(out);
        std::string header, value;
        std::getline(lines, header);
        std::getline(lines, value);
        if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
        return value.empty() ? -1 : std::stol(value);
    }
    // Features of a that the predicate (over a.geometry and b.geometry) relates to some feature of b.
    long related(const std::string& a, const std::string& b, const std::string& predicate,
                 bool negate = false, const std::string& extra = "") {
        return sqliteCount("SELECT count(*) FROM " + a + " a WHERE " + (negate ? "NOT " : "") +
                           "EXISTS (SELECT 1 FROM " + b + " b WHERE " + predicate + extra + ")");
    }
    void open(const std::string& table, const std::filesystem::path& source) {
        layers[table] = addFileLayer(source);
    }
    void check(const std::vector<OracleCase>& cases);
    long runCount(long a, long b, int relation) {
        select(a, {});
        run(a, b, 1, 1, relation);
        return model::CountSelectedFeatures(a);
    }
    std::map<std::string, long> layers; // by table name
};

void FindByLocationOracle::check(const std::vector<OracleCase>& cases) {
    if (!testing_support::haveTool("ogr2ogr")) GTEST_SKIP() << "no ogr2ogr";
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to + " relation " + std::to_string(c.relation));
        const long expected = related(c.from, c.to, c.predicate, c.negate, c.extra);
        EXPECT_GE(expected, 0);
        EXPECT_EQ(runCount(layers.at(c.from), layers.at(c.to), c.relation), expected);
    }
}

TEST_F(FindByLocationOracle, CitiesInCountries) {
    open("naturalearth_cities",
         testing_support::testDataDir() / "shp/naturalearth_cities/naturalearth_cities.shp");
    open("naturalearth_lowres",
         testing_support::testDataDir() / "shp/naturalearth_lowres/naturalearth_lowres.shp");
    const std::string c = "naturalearth_cities", n = "naturalearth_lowres";
    check({{c, n, RelIntersect, kOnOutline},
           {c, n, RelNotIntersect, kOnOutline, true},
           {c, n, RelCompletelyInside, "ST_Within(a.geometry, b.geometry)"},
           {c, n, RelInsideOrIntersect, "ST_Covers(b.geometry, a.geometry)"},
           {n, c, RelCompletelyContain, "ST_Contains(a.geometry, b.geometry)"}});
}

// 1,500 seeded points over nc's box, and points on the counties' outlines (vertices of the first 20).
TEST_F(FindByLocationOracle, SeededPointsInCounties) {
    open("nc", testing_support::testDataDir() / "shp/nc/nc.shp");
    int exitCode = 0;
    testing_support::runCommand("/usr/bin/python3 " + kFixtures + " points " + temp.file("nc.shp") + " " +
                                    (made.path() / "seeded").string() + " 1500 20261214",
                                &exitCode);
    ASSERT_EQ(exitCode, 0);
    open("seeded", made.path() / "seeded.shp");
    check({{"seeded", "nc", RelIntersect, kOnOutline},
           {"seeded", "nc", RelNotIntersect, kOnOutline, true},
           {"seeded", "nc", RelCompletelyInside, "ST_Within(a.geometry, b.geometry)"},
           {"seeded", "nc", RelInsideOrIntersect, "ST_Covers(b.geometry, a.geometry)"},
           {"nc", "seeded", RelCompletelyContain, "ST_Contains(a.geometry, b.geometry)"}});
}

// On one layer a new selection never pairs a county with itself.
TEST_F(FindByLocationOracle, CountiesAgainstThemselves) {
    open("nc", testing_support::testDataDir() / "shp/nc/nc.shp");
    const std::string outlines = "ST_Intersects(ST_Boundary(a.geometry), ST_Boundary(b.geometry))";
    const std::string notSelf = " AND a.rowid <> b.rowid";
    check({{"nc", "nc", RelIntersect, outlines, false, notSelf},
           {"nc", "nc", RelNotIntersect, outlines, true, notSelf},
           {"nc", "nc", RelCompletelyContain, "ST_Contains(a.geometry, b.geometry)", false, notSelf}});
}

} // namespace
