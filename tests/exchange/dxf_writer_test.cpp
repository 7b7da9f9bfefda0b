// The DXF writer: the exact lines it writes, its entities per shape type, the features it chooses,
// labels, stopping, and its files read back by ezdxf, GDAL and the reader itself.
#include "exchange_fixture.h"

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/shape_types.h"
#include "platform/do_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace exchange_test {
namespace {

namespace T = model::ShapeTypeCode;

// Splits strictly at CR LF, so a lone CR or LF stays inside its line and breaks an exact
// comparison. For "a\r\nb\r\n" the result is a and b, and at ends on 6, the size of the text.
std::vector<std::string> fileLines(const std::string& path) {
    const std::string text = testing_support::readFileText(path);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(text.substr(at, e - at));
    EXPECT_EQ(at, text.size()) << "text after the last CR LF";
    return lines;
}

// The entities of a file: POLYLINE with its flags, VERTEX and POINT with their Z line in brackets,
// the others by name; head and tail left out.
std::string entities(const std::string& path) {
    const std::vector<std::string> l = fileLines(path);
    std::string out;
    // Codes stand at even positions and values at odd ones. Stepping by two keeps a value of " 0
    // ", such as a flat Z, from being taken for the start of an entity.
    for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
        if (l[i] != " 0 ") continue;
        const std::string& name = l[i + 1];
        if (name == "SECTION" || name == "ENDSEC" || name == "EOF") continue;
        std::string item = name;
        // Looks ahead to the next code 0 without moving i. The outer loop then passes over the
        // same pairs, since none of their codes is " 0 ".
        for (std::size_t j = i + 2; j + 1 < l.size() && l[j] != " 0 "; j += 2) {
            // Flags are trimmed but Z is kept with its blanks. That way "[ 0 ]", the fixed zero,
            // stays distinct from a formatted number such as "[ 3]", which has a leading blank
            // only.
            if (name == "POLYLINE" && l[j] == " 70 ") item += ":" + trimmed(l[j + 1]);
            if ((name == "VERTEX" || name == "POINT") && l[j] == " 30 ") item += "[" + l[j + 1] + "]";
        }
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

// Joins n copies with single blanks, in the form entities() returns: VERTEX twice gives "VERTEX
// VERTEX".
std::string repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? " " : "") + item;
    return out;
}

// Adds nothing to the fixture; it gives the exact-lines test a suite name of its own.
class DxfWriterLocaleTest : public DxfFixture {};

TEST_F(DxfWriterLocaleTest, OnePointLayerGivesExactlyTheseLines) {
    const long l = addLayer(T::Point, "pts.shp");
    addFeature(l, {{1.5, 2}});
    // The .txt is deliberate: the result is looked for in pts.dxf, so the exporter itself must
    // replace the extension, without help from the window.
    const std::string path = dir.file("pts.txt");
    exchange::ExportLayerToDxf(l, 1, path, false, &panel);
    EXPECT_EQ(exchange::DxfExportFailed, 0);
    EXPECT_EQ(exchange::DxfExportCount, 1);
    // Codes and values alternate, and blanks are part of the comparison. Codes have one on each
    // side, numbers only a leading one, and the Z of a flat point is the fixed " 0 ".
    const std::vector<std::string> want = {
        " 0 ",  "SECTION", " 2 ",  "HEADER",   " 9 ", "$DWGCODEPAGE", " 3 ", "ANSI_1252", " 0 ",  "ENDSEC",
        " 0 ",  "SECTION", " 2 ",  "ENTITIES", " 0 ", "POINT",        " 8 ", "pts.shp",   " 10 ", " 1.5",
        " 20 ", " 2",      " 30 ", " 0 ",      " 0 ", "ENDSEC",       " 0 ", "EOF"};
    EXPECT_EQ(fileLines(dir.file("pts.dxf")), want);
    EXPECT_EQ(panel.status,
              "1 Shape Feature(s) have been Converted Successfully from pts.shp to AutoCad Dxf File pts.dxf");
    // A finished export has to hide the panel and release the layer, otherwise the next export of
    // that layer would be refused as busy.
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(model::IsLayerBusy(l));
}

// One row of the shape table. The name becomes part of the test's name, so it may hold only
// letters and digits. A vertex lists x, y, M and Z in that order, and entities is written as
// entities() returns it.
struct ShapeCase {
    const char* name;
    long type;
    std::vector<edit_test::PartVertices> parts;
    std::string entities;
};

class DxfWriterShapes : public DxfFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DxfWriterShapes, EntitiesFollowTheShapeType) {
    const ShapeCase& c = GetParam();
    const long l = addLayer(c.type, "l.shp");
    addVFeature(l, c.parts);
    // No panel is passed, so this also covers an export that has nowhere to show progress.
    exchange::ExportLayerToDxf(l, 1, dir.file("out.dxf"), false, nullptr);
    EXPECT_EQ(exchange::DxfExportCount, 1);
    EXPECT_EQ(entities(dir.file("out.dxf")), c.entities);
}

// A closed ring: its last vertex repeats the first. The writer keeps that fifth vertex even though
// the polyline is flagged as closed, hence five VERTEX entries in the expected text.
const edit_test::PartVertices square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Types, DxfWriterShapes,
    ::testing::Values(
        ShapeCase{"PolygonRing", T::Polygon, {square}, "POLYLINE:1 " + repeat("VERTEX[ 0 ]", 5) + " SEQEND"},
        // Each ring is a polyline of its own: one chain would join the rings with a false edge.
        ShapeCase{"PolygonWithTwoRings",
                  T::Polygon,
                  {square, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.2}}},
                  "POLYLINE:1 " + repeat("VERTEX[ 0 ]", 5) + " SEQEND POLYLINE:1 " +
                      repeat("VERTEX[ 0 ]", 4) + " SEQEND"},
        ShapeCase{"PolyLineZRealZ",
                  T::PolyLineZ,
                  {{{0, 0, 0, 1.5}, {1, 1, 0, -2}}},
                  "POLYLINE:8 VERTEX[ 1.5] VERTEX[ -2] SEQEND"},
        ShapeCase{"PolygonZ",
                  T::PolygonZ,
                  {{{0, 0, 0, 3}, {1, 0, 0, 3}, {0, 1, 0, 3}, {0, 0, 0, 3}}},
                  "POLYLINE:9 " + repeat("VERTEX[ 3]", 4) + " SEQEND"},
        ShapeCase{"PolyLineMWritesNoZ",
                  T::PolyLineM,
                  {{{0, 0, 7, 0}, {1, 1, 8, 0}}},
                  "POLYLINE:0 VERTEX[ 0 ] VERTEX[ 0 ] SEQEND"},
        ShapeCase{
            "MultiPointZ", T::MultiPointZ, {{{0, 0, 0, 3}, {1, 1, 0, 4.25}}}, "POINT[ 3] POINT[ 4.25]"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(DxfFixture, CriteriaChooseFeaturesAndDeletedOnesAreNeverWritten) {
    const long l = addLayer(T::Point, "p.shp");
    addFeature(l, {{1, 1}});
    addFeature(l, {{2, 2}});
    addFeature(l, {{3, 3}});
    // Shape type 0 marks the feature as deleted. It is selected as well, so the rows show that a
    // selection does not bring it back.
    feature(l, 3).ShapeType = 0;
    model::SelectFeature(l, 3);
    // Criteria 1 takes both live features, 2 finds nothing until a live one is selected, and an
    // unlisted number such as 9 writes no entity.
    struct {
        int criteria;
        bool selectSecond;
        long count;
        std::string entities;
    } cases[] = {{1, false, 2, "POINT[ 0 ] POINT[ 0 ]"},
                 {2, false, 0, ""},
                 {2, true, 1, "POINT[ 0 ]"},
                 {3, true, 1, "POINT[ 0 ]"},
                 {9, false, 0, ""}};
    // The rows share one layer and nothing here deselects, so their order matters: the row
    // expecting no selected feature must run before the first that selects one. Every round also
    // reuses c.dxf, so an empty result shows that the previous points are gone.
    for (const auto& c : cases) {
        SCOPED_TRACE("criteria " + std::to_string(c.criteria));
        if (c.selectSecond) model::SelectFeature(l, 2);
        exchange::ExportLayerToDxf(l, c.criteria, dir.file("c.dxf"), false, &panel);
        EXPECT_EQ(exchange::DxfExportCount, c.count);
        EXPECT_EQ(entities(dir.file("c.dxf")), c.entities);
        // Progress follows the features walked, not those written. With three in the layer it ends
        // at 3 + 1 = 4 in every row, even where the count is 0.
        EXPECT_EQ(panel.values.back(), 4);
    }
}

TEST_F(DxfFixture, AnOutputThatCannotBeMadeIsReported) {
    const long l = addLayer(T::Point, "p.shp");
    addFeature(l, {{1, 1}});
    // The folders do not exist, so the output file cannot be opened.
    const std::string path = dir.file("no/such/folder/x.dxf");
    exchange::ExportLayerToDxf(l, 1, path, false, &panel);
    EXPECT_EQ(exchange::DxfExportFailed, 1);
    EXPECT_TRUE(logHas(" *** Can not open Autocad DXF File " + path + " *** "));
    // The failure path must release the layer too, or it would stay locked against later work.
    EXPECT_FALSE(model::IsLayerBusy(l));
}

// Layers read from files: labels from their table, stopping, and the independent readers.
class DxfRealLayerTest : public DxfFixture {
protected:
    // Works on a copy in the test's own folder, which leaves the shared data untouched. A new
    // layer is added last, so the layer count is its index.
    long load(const std::string& relative) {
        model::AddLayerFromFile(dir.copyIn(testing_support::testDataDir() / relative));
        EXPECT_EQ(model::LayerLoadResult, 0);
        return model::LayerCount;
    }
};

TEST_F(DxfRealLayerTest, LabelsOnlyWhenShownAtEveryScaleFromAField) {
    const long l = load("shp/nc/nc.shp");
    const long nameField = model::FindFieldIndex(l, "NAME");
    // Field numbers start at 1 and 0 stands for no field. Without this check a missing NAME would
    // turn the Shown row into a second NoField row.
    ASSERT_GT(nameField, 0);
    // The first row meets every condition for labels: shown, a field the table has, and scale mode
    // 0. Each later row breaks just one of them.
    struct {
        const char* name;
        bool show;
        long field;
        int scaleMode;
        int texts;
    } cases[] = {{"Shown", true, nameField, 0, 100},
                 {"ScaleRange", true, nameField, 1, 0},
                 {"Hidden", false, nameField, 0, 0},
                 {"NoField", true, 0, 0, 0},
                 {"FieldBeyondTable", true, 99, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::LayerRecord& r = model::LayerTable[l];
        r.ShowLabels = c.show;
        r.LabelField = c.field;
        r.LabelScaleMode = c.scaleMode;
        r.LabelSize = 9;
        // Labels are asked for in every row, so any difference comes from the layer's own
        // settings.
        exchange::ExportLayerToDxf(l, 1, dir.file("labels.dxf"), true, nullptr);
        // Labels are not counted as features, so the count stays at 100 with or without them.
        EXPECT_EQ(exchange::DxfExportCount, 100);
        const std::vector<std::string> lines = fileLines(dir.file("labels.dxf"));
        int texts = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
            if (lines[i] == " 0 " && lines[i + 1] == "TEXT") {
                if (++texts == 1) {
                    // 8, 10, 20, 30, 40, 1, 50 follow.
                    EXPECT_EQ(lines[i + 9], " 0 ");
                    // From the entity's code 0 at i, the pairs for 8, 10, 20 and 30 fill i + 2 to
                    // i + 9. Height, code 40, therefore has its value at i + 11, and the text,
                    // code 1, at i + 13.
                    EXPECT_EQ(lines[i + 11], " 9");
                    EXPECT_EQ(lines[i + 13], "Ashe");
                }
            }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(DxfRealLayerTest, TerminateLeavesACompleteFile) {
    const long l = load("shp/nc/nc.shp");
    int yields = 0;
    // Sets the stop flag on the layer directly, with no window or question involved.
    platform::setDoEventsHook([&] {
        if (++yields == 3) model::SetLayerStop(l, true);
    });
    exchange::ExportLayerToDxf(l, 1, dir.file("part.dxf"), false, &panel);
    platform::setDoEventsHook({});
    EXPECT_EQ(exchange::DxfExportFailed, 0);
    // The flag goes up during the third feature's yield and that feature is still finished, so
    // three are written. A stop counts as a normal end and not as a failure.
    EXPECT_EQ(exchange::DxfExportCount, 3);
    // A stopped run leaves progress on the feature it reached, where a full run ends one past the
    // last.
    EXPECT_EQ(panel.values.back(), 3);
    EXPECT_EQ(panel.status,
              "3 Shape Feature(s) have been Converted Successfully from nc.shp to AutoCad Dxf File part.dxf");
    const std::vector<std::string> lines = fileLines(dir.file("part.dxf"));
    ASSERT_GE(lines.size(), 4u);
    // The section and the file must be closed after a stop as well, or other programs could not
    // read the part that was written.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{" 0 ", "ENDSEC", " 0 ", "EOF"}));
    int code = 0;
    testing_support::runCommand("/usr/bin/python3 -m ezdxf audit " + dir.file("part.dxf"), &code);
    EXPECT_EQ(code, 0);
}

TEST_F(DxfRealLayerTest, ExportsReadBackInEzdxfAndGdal) {
    for (const char* layer : {"shp/nc/nc.shp", "shp/fylk-val/fylk-val.shp", "shp/storms/storms_xyz.shp",
                              "shp/naturalearth_cities/naturalearth_cities.shp"}) {
        SCOPED_TRACE(layer);
        const long l = load(layer);
        // The drawing takes the layer's base name, storms_xyz.shp giving storms_xyz.dxf, so the
        // rounds do not overwrite each other.
        const std::string dxf = dir.file(std::filesystem::path(layer).stem().string() + ".dxf");
        exchange::ExportLayerToDxf(l, 1, dxf, false, nullptr);
        ASSERT_EQ(exchange::DxfExportFailed, 0);
        int code = 0;
        // Error output is merged into the normal output, so a failing script's own message appears
        // in the test report.
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py export " +
                model::LayerTable[l].Path + " " + dxf + " 2>&1",
            &code);
        EXPECT_EQ(code, 0) << out;
    }
}

// Labels leave in the drawing's declared page whatever the table's: each table's names read back
// in ezdxf (strict decoding) and GDAL as pyshp reads them from the table in its own page. Characters
// that page cannot hold (and those Windows-1252 keeps in 80..9F) are written as \U+XXXX.
TEST_F(DxfRealLayerTest, LabelsReadBackAsTheTableHoldsThemInEveryCodePage) {
    const std::string wide = dir.file("wide.shp");
    // Two levels of escapes apply here, C++ first and then Python. The last name reaches the table
    // as a \U+0041 b, plain text that looks like an escape and must not come back as the letter A.
    // The one before it holds a caret and a backslash, both special in DXF text.
    testing_support::writeFileText(
        dir.file("make.py"),
        "import shapefile, sys\n"
        "w = shapefile.Writer(sys.argv[1], shapeType=shapefile.POINT, encoding='utf-8')\n"
        "w.field('NAME', 'C', 40)\n"
        "for i, n in enumerate(['\u0141\u00f3d\u017a', '5 \u20ac', "
        "'\u6771\u4eac ^ \\\\ x', 'a \\\\U+0041 b']):\n"
        "    w.point(i, i); w.record(n)\n"
        "w.close()\n"
        "open(sys.argv[1][:-3] + 'cpg', 'w').write('UTF-8')\n");
    int code = 0;
    const std::string made =
        testing_support::runCommand("/usr/bin/python3 " + dir.file("make.py") + " " + wide + " 2>&1", &code);
    ASSERT_EQ(code, 0) << made;
    // Each encoding is handed to the checking script, so the expected names do not depend on how
    // the layer loader judged the table's page.
    struct {
        std::string shp, encoding;
    } cases[] = {{"tables/cp1252.shp", "cp1252"},
                 {"tables/cp850.shp", "cp850"},
                 {"tables/utf8.shp", "utf-8"},
                 {wide, "utf-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shp);
        // The generated file already lies in the test's folder and is loaded in place; the others
        // are copied from the test data by load().
        const long l = c.shp == wide ? (model::AddLayerFromFile(wide), model::LayerCount) : load(c.shp);
        model::LayerRecord& r = model::LayerTable[l];
        r.ShowLabels = true;
        r.LabelField = model::FindFieldIndex(l, "NAME");
        r.LabelScaleMode = 0;
        r.LabelSize = 2;
        const std::string dxf = dir.file(std::filesystem::path(c.shp).stem().string() + ".dxf");
        exchange::ExportLayerToDxf(l, 1, dxf, true, nullptr);
        ASSERT_EQ(exchange::DxfExportFailed, 0);
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py labels " +
                r.Path + " " + c.encoding + " NAME " + dxf + " 2>&1",
            &code);
        EXPECT_EQ(code, 0) << out;
    }
}

// A label holding line breaks (here a whole CIRCLE on a layer PWNED and an early EOF) and a layer
// name with characters DXF forbids: the file passes ezdxf's audit, ezdxf reads exactly the two
// points and their two texts, and the texts decode (caret notation) to the labels as they were.
TEST_F(DxfRealLayerTest, LineBreaksInLabelsAndNamesStayInsideTheirValues) {
    const std::string shp = dir.file("inj.shp");
    // The doubled backslashes leave \r\n for Python to turn into real line breaks inside the
    // record, and its two adjacent strings form one label. The second label holds a literal ^J,
    // which is itself the notation for a line feed and has to come back as two characters.
    const std::string make = "import shapefile\n"
                             "w = shapefile.Writer('" +
                             shp +
                             "', shapeType=shapefile.POINT)\n"
                             "w.field('NAME', 'C', 120)\n"
                             "w.point(1, 1); w.record('a\\r\\n  0\\r\\nCIRCLE\\r\\n  8\\r\\nPWNED\\r\\n "
                             "10\\r\\n1\\r\\n 20\\r\\n1'\n"
                             "    '\\r\\n 40\\r\\n5\\r\\n  0\\r\\nENDSEC\\r\\n  0\\r\\nEOF')\n"
                             "w.point(2, 2); w.record('x^Jy\\tz')\n"
                             "w.close()\n";
    testing_support::writeFileText(dir.file("make.py"), make);
    int code = 0;
    const std::string made =
        testing_support::runCommand("/usr/bin/python3 " + dir.file("make.py") + " 2>&1", &code);
    ASSERT_EQ(code, 0) << made;
    model::AddLayerFromFile(shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    model::LayerRecord& r = model::LayerTable[l];
    // Set after loading, so the name need not be one a file could have. Each of <, >, CR and LF
    // becomes one underscore, while the blanks and the 0 stay: the script expects in_j___  0__x.
    r.Name = "in<j>\r\n  0\r\nx";
    r.ShowLabels = true;
    r.LabelField = model::FindFieldIndex(l, "NAME");
    r.LabelScaleMode = 0;
    r.LabelSize = 2;
    const std::string dxf = dir.file("inj.dxf");
    exchange::ExportLayerToDxf(l, 1, dxf, true, nullptr);
    ASSERT_EQ(exchange::DxfExportFailed, 0);
    // Entities are compared as a whole list in file order, so an extra CIRCLE, a lost point or a
    // label cut short makes the lists differ. The script then prints what it got and exits with 1.
    const std::string check =
        "import ezdxf, sys, shapefile\n"
        "from ezdxf.tools.text import caret_decode\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "got = [(e.dxftype(), e.dxf.layer, caret_decode(e.dxf.text) if e.dxftype() == 'TEXT' else '')\n"
        "       for e in doc.modelspace()]\n"
        "names = [r['NAME'] for r in shapefile.Reader(sys.argv[2]).records()]\n"
        "layer = 'in_j___  0__x'\n"
        "want = [('POINT', layer, ''), ('TEXT', layer, names[0]), ('POINT', layer, ''), ('TEXT', layer, "
        "names[1])]\n"
        "print(got if got != want else 'OK')\n"
        "sys.exit(got != want)\n";
    testing_support::writeFileText(dir.file("check.py"), check);
    const std::string out = testing_support::runCommand(
        "/usr/bin/python3 " + dir.file("check.py") + " " + dxf + " " + shp + " 2>&1", &code);
    EXPECT_EQ(code, 0) << out;
    const std::string audit =
        testing_support::runCommand("/usr/bin/python3 -m ezdxf audit " + dxf + " 2>&1", &code);
    EXPECT_NE(audit.find("No errors found"), std::string::npos) << audit;
}

// nc to DXF and back as polygons: every ring of every county comes back as one feature.
TEST_F(DxfRealLayerTest, RoundTripKeepsEveryRing) {
    const long l = load("shp/nc/nc.shp");
    exchange::ExportLayerToDxf(l, 1, dir.file("back.dxf"), false, nullptr);
    exchange::ImportDxfToShape(dir.file("back.dxf"), T::Polygon, nullptr);
    ASSERT_EQ(exchange::DxfImportFailed, 0);
    const std::vector<ReadFeature> back = readBack(dir.file("back.dxf"));
    std::size_t next = 0;
    const model::LayerShpState& s = model::LayerTable[l].Shape;
    // Features are numbered from 1, while parts and points count from 0. The import makes one
    // feature per ring, so next runs on across all parts of all features.
    for (long f = 1; f <= s.FeatureCount; ++f)
        for (const model::ShpPart& p : s.Features[static_cast<std::size_t>(f)].Parts) {
            // Stops the test before back[next] could read past the end when rings are missing.
            ASSERT_LT(next, back.size());
            const std::vector<Xyz>& got = back[next++].points;
            // Fatal as well, because the loop below indexes got by the original's point count.
            ASSERT_EQ(got.size(), static_cast<std::size_t>(p.NumPoints)) << "feature " << f;
            // Reals are written with 15 significant digits.
            for (long k = 0; k < p.NumPoints; ++k) {
                const model::ShpPoint& want = p.Points[static_cast<std::size_t>(k)];
                // The tolerance is relative. Rounding to 15 digits changes a value by at most
                // 5e-15 of its size, well inside 1e-13; at x = -80 the test allows 8e-12.
                EXPECT_NEAR(got[static_cast<std::size_t>(k)].x, want.X, 1e-13 * std::abs(want.X));
                EXPECT_NEAR(got[static_cast<std::size_t>(k)].y, want.Y, 1e-13 * std::abs(want.Y));
            }
        }
    // The loop proves that no ring is lost; this proves that none was added.
    EXPECT_EQ(next, back.size());
}

} // namespace
} // namespace exchange_test
