// What the interpreter refuses and reports so that a batch run never does harm silently: replay
// verbs with no recorded step, layer paths by letter case, numbers that are not finite, field
// descriptions dBASE readers refuse, values too wide for their field, vertices past a ring's end,
// a divide of a hole, and command files with a byte-order mark or no text at all.
#include "command_language_fixture.h"

#include "model/feature_access.h"

#include <algorithm>

using command_testing::CommandFixture;
using model::LayerTable;

namespace {

bool logHas(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class BatchCommandTest : public CommandFixture {
public:
    // Runs one line; true when it was refused.
    bool fails(const std::string& line) { return refused(line); }
    // Copies the wells50 fixture under another file name into the private folder.
    std::string wellsCopy(const std::string& stem) {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            std::filesystem::copy_file(fixture(std::string("wells50") + ext), dir.file(stem + ext));
        return dir.file(stem + ".shp");
    }
};

// Without a recorded step there is no feature copy: each replay verb is refused with its reason,
// and leaves the layers as they were (the batch test reads the saved file back with pyshp).
TEST_F(BatchCommandTest, ReplayVerbsWithoutRecordedStepChangeNothing) {
    for (const auto& [verb, numbers] :
         std::vector<std::pair<std::string, std::string>>{{"LOADREDOUNDO FEATURE", "1"},
                                                          {"SAVEREDOUNDO FEATURE", "1"},
                                                          {"UNCOMBINE FEATURE", "1 2"},
                                                          {"UNDIVIDE FEATURE", "1 2"}}) {
        const std::string state = layerState();
        const std::string line = verb + " '" + lines + "' " + numbers;
        EXPECT_TRUE(fails(line)) << line;
        EXPECT_TRUE(logHas(logLines(), verb + " has no recorded undo step")) << view::MessageLogText();
        EXPECT_EQ(layerState(), state) << line;
        EXPECT_EQ(points(2, 1, 0), "0 0, 1 1, 2 0") << line;
    }
}

// An exact path wins over one that differs only in letter case; a case-only match of two layers is
// refused; OPEN LAYER of a file that differs from a loaded one only by case opens it; a path that
// no layer has is logged.
TEST_F(BatchCommandTest, LayerPathsByLetterCase) {
    const std::string upperPts = wellsCopy("Pts"), lowerPts = wellsCopy("pts");
    run("OPEN LAYER '" + upperPts + "'");
    ASSERT_EQ(model::LayerCount, 3);
    EXPECT_FALSE(fails("OPEN LAYER '" + lowerPts + "'"));
    ASSERT_EQ(model::LayerCount, 4);
    EXPECT_EQ(LayerTable[4].Path, lowerPts);

    run("DELETE FEATURE '" + lowerPts + "' 2");
    EXPECT_EQ(feature(4, 2).ShapeType, 0);
    EXPECT_EQ(feature(3, 2).ShapeType, 1) << "Pts.shp is another file";

    const std::string mixed = dir.file("PTS.shp");
    const std::string state = layerState();
    EXPECT_TRUE(fails("DELETE FEATURE '" + mixed + "' 3"));
    EXPECT_TRUE(logHas(logLines(), "matches more than one loaded layer")) << view::MessageLogText();
    EXPECT_EQ(layerState(), state);

    // Only one layer matches without case: command files written elsewhere still find it.
    run("DELETE FEATURE '" + dir.file("WELLS50.SHP") + "' 5");
    EXPECT_EQ(feature(1, 5).ShapeType, 0);

    EXPECT_TRUE(fails("SAVE LAYER '" + dir.file("none.shp") + "'"));
    EXPECT_TRUE(logHas(logLines(), "No layer is loaded from " + dir.file("none.shp")))
        << view::MessageLogText();
}

// A path as written that names an existing file means that file, however the loaded layers' paths
// compare without letter case: with only Pts.shp loaded, a command on pts.shp finds no layer (SET DATA
// opens pts.shp first, as it opens any file not loaded).
TEST_F(BatchCommandTest, AWrittenPathThatNamesAFileMeansThatFile) {
    const std::string upperPts = wellsCopy("Pts"), lowerPts = wellsCopy("pts");
    run("OPEN LAYER '" + upperPts + "'");
    ASSERT_EQ(model::LayerCount, 3);
    EXPECT_EQ(mainwindow::FindLayerByPath(lowerPts), -1);
    EXPECT_FALSE(mainwindow::LayerPathIsAmbiguous(lowerPts));
    EXPECT_EQ(mainwindow::FindLayerByPath(dir.file("PTS.shp")), 3) << "no such file: letter case is ignored";

    const std::string state = layerState();
    for (const std::string& line : {"DELETE FEATURE '" + lowerPts + "' 3", "REMOVE LAYER '" + lowerPts + "'",
                                    "SAVE LAYER '" + lowerPts + "'"}) {
        view::ClearMessageLog();
        run(line);
        EXPECT_TRUE(logHas(logLines(), "No layer is loaded from " + lowerPts)) << line;
        EXPECT_EQ(layerState(), state) << line;
    }

    run("SET DATA '" + lowerPts + "' 1 NAME=Lower");
    ASSERT_EQ(model::LayerCount, 4);
    EXPECT_EQ(LayerTable[4].Path, lowerPts);
    EXPECT_EQ(field(4, 0, "NAME"), "Lower");
    EXPECT_FALSE(LayerTable[3].Table.TableModified);
}

// A command never makes a layer over the files of one: nobody is there to confirm that its features
// and table go. The New Layer window's own question stays (its save dialog asks).
TEST_F(BatchCommandTest, MakeLayerOverExistingFilesIsRefused) {
    wellsCopy("other");
    std::filesystem::remove(dir.file("other.shp"));
    for (const std::string& line :
         {"MAKE LAYER '" + dir.file("lines3") + "' AS POLYLINE", "MAKE LAYER '" + dir.file("WELLS50") + "'",
          "MAKE LAYER '" + dir.file("other") + "' AS POINT"}) {
        form.calls.clear();
        EXPECT_TRUE(fails(line)) << line;
        EXPECT_TRUE(logHas(logLines(), "MAKE LAYER refused: ")) << view::MessageLogText();
        EXPECT_TRUE(form.calls.empty()) << line;
    }
    EXPECT_FALSE(fails("MAKE LAYER '" + dir.file("fresh") + "' AS POINT"));
    EXPECT_EQ(form.calls, std::vector<std::string>{"MakeNewShapeFile(POINT," + dir.file("fresh.shp") + ")"});
}

// A line that would leave the layers as they are, or join or divide geometry that the command's own
// words cannot name (a line into another layer's point, a run into the middle of a line), is refused
// with what stands in its way, and changes nothing. Before, each of them ended without a word.
TEST_F(BatchCommandTest, LinesThatWouldChangeNothingOrJoinUnrelatedGeometryAreRefused) {
    const std::string nc = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    model::AddLayerFromFile(nc);
    ASSERT_EQ(model::LayerLoadResult, 0);
    run("DELETE FEATURE '" + wells + "' 3");
    run("DELETE PART '" + lines + "' 1 1");
    const std::string w = "'" + wells + "' ", l = "'" + lines + "' ", n = "'" + nc + "' ";
    const struct {
        std::string line, reason;
    } cases[] = {
        {"DELETE FEATURE " + w + "3", "feature 3 of " + wells + " is deleted already"},
        {"UNDELETE FEATURE " + w + "4", "feature 4 of " + wells + " is not deleted"},
        {"DELETE PART " + l + "1 1", "part 1 of feature 1 of " + lines + " is deleted already"},
        {"UNDELETE PART " + l + "1 0", "part 0 of feature 1 of " + lines + " is not deleted"},
        {"INVERT PART " + w + "5 0", "feature 5 of " + wells + " is no line or polygon"},
        {"INVERT PART " + w + "3 0", "feature 3 of " + wells + " is deleted"},
        {"COMBINE FEATURE " + l + "2 0 0 0 1 4 0 0 0",
         "feature 2 of lines3.shp and feature 4 of wells50.shp are not both"},
        {"COMBINE FEATURE " + l + "2 0 0 0 3 1 0 0 1",
         "feature 2 of lines3.shp and feature 1 of nc.shp are not both"},
        {"COMBINE FEATURE " + l + "2 0 0 0 9 3 0 0 0", "there is no loaded shape layer number 9"},
        {"COMBINE FEATURE " + l + "2 0 0 0 2 2 0 0 0",
         "part 0 of feature 2 of lines3.shp would be joined onto itself"},
        {"COMBINE FEATURE " + l + "2 0 0 0 2 1 0 1 0",
         "vertex 1 is no end of part 0 of feature 1 of lines3.shp"},
        {"COMBINE FEATURE " + l + "2 0 0 0 2 1 1 0 0", "feature 1 of lines3.shp has no part 1"},
        {"COMBINE FEATURE " + n + "1 0 0 2 3 2 0 0 1",
         "vertices 0 and 2 of part 0 of feature 1 of nc.shp are not"},
        {"DIVIDE FEATURE " + l + "2 0 0 0 4", "Part 0 of Feature 2 has no inner vertex"},
        {"DIVIDE FEATURE " + l + "1 0 2 0 4", "Vertex 2 of Part 0 of Feature 1 is no inner vertex (1 to 1)"},
        {"DIVIDE FEATURE " + w + "2 0 0 0 4", "Feature 2 is no line or polygon"},
        {"DIVIDE FEATURE " + n + "1 0 0 1 4",
         "Vertices 0 and 1 of Part 0 of Feature 1 are one vertex, neighbours"},
        {"DIVIDE FEATURE " + n + "1 0 5 5 4", "Vertices 5 and 5 of Part 0 of Feature 1 are one vertex"},
        {"MOVELEN VERTEX " + l + "2 0 0 0 5 5 2 0", "with Ctrl held (keys 2) the scope 0 moves nothing"},
        {"MOVELEN VERTEX " + l + "2 0 0 0 5 5 2 9", "the scope 9 moves nothing"},
        {"MOVELEN VERTEX " + l + "2 0 1 1 1 1 0 0", "a move by 0 and 0 changes nothing"},
        {"ROTATE VERTEX " + l + "2 0 0 0 0 0 0 0", "a rotation by 0 changes nothing"},
        {"SCALE VERTEX " + l + "2 0 0 0 0 0 1 0 0", "a scale factor of 0 would fold the features"},
        {"SCALE VERTEX " + l + "2 0 0 0 0 1 1 0 0", "scale factors of 1 and 1 change nothing"},
    };
    for (const auto& c : cases) {
        const std::string state = layerState();
        EXPECT_TRUE(fails(c.line)) << c.line;
        EXPECT_TRUE(logHas(logLines(), c.reason)) << c.line << "\n" << view::MessageLogText();
        EXPECT_EQ(layerState(), state) << c.line;
    }
    // The same words on geometry they fit still work.
    EXPECT_FALSE(fails("UNDELETE FEATURE " + w + "3"));
    EXPECT_FALSE(fails("UNDELETE PART " + l + "1 1"));
    EXPECT_FALSE(fails("COMBINE FEATURE " + l + "3 0 0 0 2 2 0 1 0"));
    EXPECT_EQ(feature(2, 3).ShapeType, 0) << "feature 3 was joined onto feature 2";
    EXPECT_FALSE(fails("DIVIDE FEATURE " + l + "1 0 1 0 4"));
    EXPECT_FALSE(fails("DIVIDE FEATURE " + n + "1 0 0 10 101"));
    EXPECT_EQ(model::LayerTable[3].Shape.FeatureCount, 101);
}

// Coordinates, numeric values and feature numbers must be finite numbers, each word a number as a
// whole: the command is refused before anything changes (a word such as "abc" or "12m" was read as
// 0 or 12 before).
TEST_F(BatchCommandTest, WordsThatAreNoFiniteNumberAreRefused) {
    const std::string state = layerState();
    for (const std::string tail : {"0 1e400 5", "0 nan 5", "0 5 -Infinity", "0 5 inf", "0 1 1 DEPTH=1e400",
                                   "0 abc 5", "0 5 12m", "0 '' 5", "0 1 1 DEPTH=abc", "0 1 1 DEPTH=1.5m"})
        EXPECT_TRUE(fails("ADD FEATURE '" + wells + "' " + tail)) << tail;
    for (const std::string& line :
         {"SET DATA '" + wells + "' 1 DEPTH=1e999", "SET DATA '" + wells + "' 1 DEPTH=deep",
          "SET DATA '" + wells + "' 1x DEPTH=2", "DELETE FEATURE '" + wells + "' two"})
        EXPECT_TRUE(fails(line)) << line;
    EXPECT_EQ(layerState(), state);
    EXPECT_EQ(field(1, 0, "DEPTH"), "1.50");
    EXPECT_FALSE(fails("ADD FEATURE '" + wells + "' 0 1e300 -2.5e-3"));
    ASSERT_EQ(LayerTable[1].Shape.FeatureCount, 51);
    EXPECT_EQ(feature(1, 51).Parts[0].Points[0].X, 1e300);
    EXPECT_EQ(feature(1, 51).Parts[0].Points[0].Y, -2.5e-3);
}

// A number too wide for its field is stored as the overflow mark, which readers take for no number:
// every such value is logged on one line that says so, not only the first of the field.
TEST_F(BatchCommandTest, ValueTooWideForItsFieldIsLogged) {
    for (long record : {1, 2}) {
        view::ClearMessageLog();
        run("SET DATA '" + wells + "' " + std::to_string(record) + " ID=123456789012 NAME=x");
        EXPECT_EQ(logLines(),
                  std::vector<std::string>{" *** Value 123456789012 does not fit Field ID (length 10) "
                                           "of Layer wells50.shp, stored as **********, which other "
                                           "programs read as no number *** "});
    }
    view::ClearMessageLog();
    run("SET DATA '" + wells + "' 3 ID=1234567890");
    EXPECT_EQ(logLines(), std::vector<std::string>{});
}

// ADD FIELD writes only fields that dBASE readers accept.
TEST_F(BatchCommandTest, AddFieldRefusesWhatDbaseReadersRefuse) {
    const std::string state = layerState();
    for (const std::string definition :
         {"CODE X 5 0", "CODE N 0 5", "' ' C 10 0", "CODE C 0 0", "CODE N 21 0", "CODE N 5 4", "CODE D 10 0",
          "CODE L 2 0", "2CODE C 5 0", "CODE_LONGER C 5 0", "CO-DE C 5 0", "'A B' C 300 0", "LONGC C 300 0",
          "CODE N 5 300", "CODE C 1e12 0"}) {
        EXPECT_TRUE(fails("ADD FIELD '" + wells + "' " + definition)) << definition;
        EXPECT_TRUE(logHas(logLines(), "ADD FIELD refused: ")) << definition << view::MessageLogText();
    }
    EXPECT_EQ(layerState(), state);
    EXPECT_EQ(LayerTable[1].Table.FieldCount, 3);
    for (const std::string definition :
         {"CODE n 5 2", "NOTE C 254 0", "DAY D 8 0", "OK L 1 0", "RATE F 20 0"})
        EXPECT_FALSE(fails("ADD FIELD '" + wells + "' " + definition))
            << definition << view::MessageLogText();
    EXPECT_EQ(LayerTable[1].Table.FieldCount, 8);
}

// A vertex index past the end of a closed ring goes before the closing vertex; inside the ring and on
// a polyline the index is used as given.
TEST_F(BatchCommandTest, InsertVertexPastTheEndKeepsTheRingClosed) {
    const std::string polygons = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    for (const char* ext : {".shx", ".dbf"})
        dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / (std::string("nc") + ext));
    model::AddLayerFromFile(polygons);
    ASSERT_EQ(model::LayerCount, 3);
    const model::ShpPart& ring = feature(3, 1).Parts[0];
    const long n = ring.NumPoints;
    run("INSERT VERTEX '" + polygons + "' 1 0 " + std::to_string(n + 5) + " -81 36.5");
    ASSERT_EQ(ring.NumPoints, n + 1);
    EXPECT_EQ(ring.Points[static_cast<std::size_t>(n - 1)].X, -81);
    EXPECT_EQ(ring.Points[0].X, ring.Points[static_cast<std::size_t>(n)].X);
    EXPECT_EQ(ring.Points[0].Y, ring.Points[static_cast<std::size_t>(n)].Y);

    run("INSERT VERTEX '" + lines + "' 2 0 9 7 8");
    EXPECT_EQ(points(2, 2, 0).substr(points(2, 2, 0).rfind(',') + 2), "7 8") << "a polyline's end is no ring";
}

// DIVIDE FEATURE between two vertices of a hole would turn part of the hole into land: refused with
// its reason (a notice, so a batch ends with status 1), the tract as it was. Its outer ring divides.
TEST_F(BatchCommandTest, DivideFeatureOfAHoleIsRefused) {
    const std::string tracts =
        dir.copyIn(testing_support::testDataDir() / "shp" / "NY8_utm18" / "NY8_utm18.shp");
    for (const char* ext : {".shx", ".dbf"})
        dir.copyIn(testing_support::testDataDir() / "shp" / "NY8_utm18" / (std::string("NY8_utm18") + ext));
    model::AddLayerFromFile(tracts);
    ASSERT_EQ(model::LayerCount, 3);
    const long count = LayerTable[3].Shape.FeatureCount;
    const std::string outer = points(3, 97, 0), hole = points(3, 97, 1);
    EXPECT_TRUE(fails("DIVIDE FEATURE '" + tracts + "' 97 1 0 40 " + std::to_string(count + 1)));
    EXPECT_TRUE(logHas(logLines(), "DIVIDE FEATURE refused: Part 1 of Feature 97 is a hole"))
        << view::MessageLogText();
    EXPECT_EQ(LayerTable[3].Shape.FeatureCount, count);
    EXPECT_EQ(points(3, 97, 0), outer);
    EXPECT_EQ(points(3, 97, 1), hole);

    EXPECT_FALSE(fails("DIVIDE FEATURE '" + tracts + "' 97 0 0 120 " + std::to_string(count + 1)))
        << view::MessageLogText();
    EXPECT_EQ(LayerTable[3].Shape.FeatureCount, count + 1);
}

class BatchCommandFileTest : public BatchCommandTest {};

// The mark is skipped and the first line runs.
TEST_F(BatchCommandFileTest, ByteOrderMarkIsSkipped) {
    const std::string lst = dir.file("bom.lst");
    testing_support::writeFileText(lst, "\xEF\xBB\xBF"
                                        "DELETE FEATURE '" +
                                            wells + "' 6\r\nDELETE FEATURE '" + wells + "' 7\r\n");
    mainwindow::RunLstFile(lst);
    EXPECT_EQ(feature(1, 6).ShapeType, 0);
    EXPECT_EQ(feature(1, 7).ShapeType, 0);
}

// A run in which a command failed or was refused does not end with the line of success.
TEST_F(BatchCommandFileTest, ARunWithFailedCommandsSaysSo) {
    const std::string lst = dir.file("errors.lst");
    testing_support::writeFileText(lst, "DELETE FEATURE '" + wells + "' 6\nADD FIELD '" + wells +
                                            "' LONGC C 300 0\nDELETE FEATURE '" + wells + "' 7\n");
    mainwindow::RunLstFile(lst);
    EXPECT_EQ(feature(1, 7).ShapeType, 0) << "the run goes on after a failed command";
    EXPECT_EQ(logLines().back(), " *** " + lst + " has been executed with errors *** ");
    EXPECT_FALSE(logHas(logLines(), "executed Successfully"));
}

// A picture renamed .lst is no command file: the run is canceled, not reported as executed.
TEST_F(BatchCommandFileTest, BinaryFileIsNoCommandFile) {
    const std::string lst = dir.file("picture.lst");
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n',
                                     0,    0,   0,   '\r', 'I',  'H',  'D',  'R'};
    testing_support::writeFileBytes(lst, png);
    const std::string state = layerState();
    mainwindow::RunLstFile(lst);
    EXPECT_EQ(logLines().back(), " *** Executing Lst file " + lst + " has been canceled *** ");
    EXPECT_FALSE(logHas(logLines(), "executed Successfully"));
    EXPECT_EQ(layerState(), state);
}

} // namespace
