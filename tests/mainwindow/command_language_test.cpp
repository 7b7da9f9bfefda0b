// The command-language interpreter, line in and calls out: every verb row on copies of real layers
// with the main window's calls recorded, the EXIT tail, the error notice, and command files.
#include "command_language_fixture.h"

#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/model_host.h"

#include <algorithm>
#include <functional>
#include <map>

using command_testing::CommandFixture;
using model::LayerTable;

namespace {

const std::string ErrorNotice = " *** Error in ArgStrExecute *** ";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// One row of the verb table (run under both decimal separators: "." in a line is the decimal
// separator under every locale): the lines run in order on fresh copies of wells50 (layer 1, {W}) and
// lines3 (layer 2, {L}) in the folder {D}; {WU} is wells50's path in upper case. The main window's
// calls must be exactly `calls`; `check` looks at the result (without one the layers must be as
// before). With `refused` the last line is refused: its reason is the last line logged (a notice).
// No line logs the interpreter's error notice, which is kept for failures that are no refusal.
struct VerbCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> calls;
    std::function<void(CommandFixture&)> check;
    bool refused = false;
    std::function<void(CommandFixture&)> prepare = {};
};

class VerbRowLocaleTest : public CommandFixture, public ::testing::WithParamInterface<VerbCase> {
public:
    std::string expand(const std::string& text) const {
        std::string out = replaceAll(text, "{WU}", upperAscii(wells));
        out = replaceAll(out, "{W}", wells);
        out = replaceAll(out, "{L}", lines);
        return replaceAll(out, "{D}", dir.path().string());
    }
};

// A field of record r (0-based) of the saved table, read by pyshp.
std::string pyshpRecord(const std::string& path, long r, const std::string& name) {
    return testing_support::runCommand("/usr/bin/python3 -c \"import shapefile; print(shapefile.Reader('" +
                                       path + "').record(" + std::to_string(r) + ")['" + name +
                                       "'], end='')\"");
}
std::string pyshpShapeType(const std::string& path, long r) {
    return testing_support::runCommand("/usr/bin/python3 -c \"import shapefile; print(shapefile.Reader('" +
                                       path + "').shape(" + std::to_string(r) + ").shapeType, end='')\"");
}

long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

const VerbCase VerbCases[] = {
    // ---- Words, numbers and the feature guard ----
    {"OneWordIsRefused", {"DELETE"}, {}, nullptr, true},
    {"UnknownVerbOrObjectIsRefused", {"ERASE FEATURE '{W}' 1", "DELETE THING '{W}' 1"}, {}, nullptr, true},
    {"FeatureOutsideTheCountIsRefused",
     {"DELETE FEATURE '{W}' 0", "DELETE FEATURE '{W}' 99", "DELETE FEATURE '{W}' 50.4"},
     {},
     nullptr,
     true},
    // A number that is not whole names no feature: rounding it would delete another.
    {"FractionsAreRefused", {"DELETE FEATURE '{W}' 49.6", "DELETE FEATURE '{W}' 2.5"}, {}, nullptr, true},
    {"WordsInAnyCase",
     {"delete Feature '{W}' 2", "DELETE FEATURE '{W}' 4.0"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.feature(1, 2).ShapeType, 0);
         EXPECT_EQ(t.feature(1, 3).ShapeType, 1);
         EXPECT_EQ(t.feature(1, 4).ShapeType, 0);
     }},
    {"PathComparedWithoutCase",
     {"DELETE FEATURE '{WU}' 7"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.feature(1, 7).ShapeType, 0); }},
    {"DisplayNameIsNoPath", {"DELETE FEATURE 'wells50.shp' 1"}, {}, nullptr, true},
    // A path quoted twice, as older lines wrote it, loses the outer pair.
    {"DoubleQuotesAroundTheLayerWordLeaveIt",
     {"DELETE FEATURE '\"{W}\"' 8"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.feature(1, 8).ShapeType, 0);
         EXPECT_EQ(model::ArgList[2], t.wells);
     }},
    {"IntegerBeyondLongFails", {"DELETE FEATURE '{W}' -1e12"}, {}, nullptr, true},
    // A bad number is found before the feature is made.
    {"PartBeyondLongFails", {"ADD FEATURE '{W}' 3e9 1 1 NAME=x"}, {}, nullptr, true},

    // ---- Adding ----
    {"AddFeatureWithFields",
     {"ADD FEATURE '{W}' 0 10.5 -20.25 NAME=Well DEPTH= ID=77"},
     {},
     [](CommandFixture& t) {
         const auto& r = LayerTable[1];
         ASSERT_EQ(r.Shape.FeatureCount, 51);
         EXPECT_EQ(r.Table.RecordCount, 51);
         EXPECT_EQ(t.feature(1, 51).ShapeType, 1);
         EXPECT_EQ(t.points(1, 51, 0), "10.5 -20.25");
         EXPECT_EQ(t.field(1, 50, "NAME"), "Well");
         EXPECT_EQ(t.field(1, 50, "ID"), "77");
         EXPECT_EQ(t.field(1, 50, "DEPTH"), "") << "DEPTH= is skipped";
         EXPECT_EQ(t.field(1, 49, "NAME"), "well 50");
         EXPECT_DOUBLE_EQ(r.Shape.ShpHeader.Xmax, 50);
         EXPECT_DOUBLE_EQ(r.Shape.ShpHeader.Ymin, -20.25);
     }},
    {"AddFeatureWithAnEmptyFieldNameIsRefused", {"ADD FEATURE '{W}' 0 1 2 =7"}, {}, nullptr, true},
    {"AddVertex",
     {"ADD VERTEX '{L}' 1 1 4.5 5"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 1, 1), "3 3, 4 4, 4.5 5"); }},

    // ---- Parts and vertices ----
    {"InvertPart",
     {"INVERT PART '{L}' 1 2"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 1, 2), "7 5, 6 6, 5 5"); }},
    {"SendPartFront",
     {"SENDPART FRONT '{L}' 1 0"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "3 3, 4 4");
         EXPECT_EQ(t.points(2, 1, 1), "0 0, 1 1, 2 0");
     }},
    {"SendPartBack",
     {"SENDPART BACK '{L}' 1 2"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 1), "5 5, 6 6, 7 5");
         EXPECT_EQ(t.points(2, 1, 2), "3 3, 4 4");
     }},
    {"DeletePart",
     {"DELETE PART '{L}' 1 1"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.feature(2, 1).Parts[1].NumPoints, 0);
         EXPECT_EQ(t.feature(2, 1).ShapeType, 3);
     }},
    {"UndeletePart",
     {"DELETE PART '{L}' 1 1", "UNDELETE PART '{L}' 1 1"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 1, 1), "3 3, 4 4"); }},
    {"DeleteVertex",
     {"DELETE VERTEX '{L}' 1 0 1"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 1, 0), "0 0, 2 0"); }},
    {"InsertVertex",
     {"INSERT VERTEX '{L}' 1 0 1 0.5 -0.75"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "0 0, 0.5 -0.75, 1 1, 2 0");
         EXPECT_DOUBLE_EQ(LayerTable[2].Shape.ShpHeader.Ymin, -0.75);
     }},
    {"DeleteFeatureShrinksTheBox",
     {"DELETE FEATURE '{L}' 3"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.feature(2, 3).ShapeType, 0);
         EXPECT_DOUBLE_EQ(LayerTable[2].Shape.ShpHeader.Xmax, 11);
     }},
    {"UndeleteFeature",
     {"DELETE FEATURE '{L}' 3", "UNDELETE FEATURE '{L}' 3"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.feature(2, 3).ShapeType, 3);
         EXPECT_DOUBLE_EQ(LayerTable[2].Shape.ShpHeader.Xmax, 21);
     }},

    // ---- The feature copy of the undo step at the current position ----
    {"LoadRedoUndoRestoresTheCopy",
     {"LOADREDOUNDO FEATURE '{L}' 3"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 3, 0), "20 20, 21 21"); },
     false,
     [](CommandFixture&) {
         view::AddUndoStep("redo", "undo");
         view::SaveUndoFeature(2, 3);
         model::InsertVertexRefresh(2, 3, 0, 1, 30, 30, 0, 0);
     }},
    {"SaveRedoUndoRestoresTheCopy",
     {"SAVEREDOUNDO FEATURE '{L}' 3"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 3, 0), "20 20, 21 21"); },
     false,
     [](CommandFixture&) {
         view::AddUndoStep("redo", "undo");
         view::SaveUndoFeature(2, 3);
         model::DeleteVerticesRefresh(2, 3, 0, 0);
     }},

    // ---- Moving, rotating and scaling (keys 2 lets the scope word decide) ----
    {"MoveToTwentyWordsMovesTwoVertices",
     {"MOVETO VERTEX '{L}' 1 0 1 9 9 0 0 MoveTo Vertex '{L}' 2 0 0 -1 -2 0 0"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "0 0, 9 9, 2 0");
         EXPECT_EQ(t.points(2, 2, 0), "-1 -2, 11 12");
         EXPECT_EQ(LayerTable[2].Shape.ShpHeader.Ymin, -2);
         EXPECT_FALSE(LayerTable[2].Shape.ExtentPending);
     }},
    // A line moves all its groups or none.
    {"MoveToWithAGroupCutShortMovesNothing",
     {"MOVETO VERTEX '{L}' 1 0 1 9 9 0 0 MoveTo Vertex '{L}' 2 0 0 -1 -2 0"},
     {},
     nullptr,
     true},
    {"MoveToWithAGroupOfAnUnknownFeatureMovesNothing",
     {"MOVETO VERTEX '{L}' 3 0 1 30 30 0 0 MoveTo Vertex '{L}' 4 0 0 9 9 0 0"},
     {},
     nullptr,
     true},
    {"MoveToWithAGroupOfAnUnknownLayerMovesNothing",
     {"MOVETO VERTEX '{L}' 3 0 1 30 30 0 0 MOVETO VERTEX '{D}/none.shp' 1 0 0 9 9 0 0"},
     {},
     nullptr,
     true},
    // Without the keys bit MOVETO moves the vertex and the others the feature, whatever the scope.
    {"WithoutCtrlTheScopeIsNotRead",
     {"MOVETO VERTEX '{L}' 1 2 0 9 9 1 4", "MOVELEN VERTEX '{L}' 1 1 0 0 1 -1 0 1"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "1 -1, 2 0, 3 -1");
         EXPECT_EQ(t.points(2, 1, 1), "4 2, 5 3");
         EXPECT_EQ(t.points(2, 1, 2), "10 8, 7 5, 8 4");
         EXPECT_EQ(t.points(2, 2, 0), "10 10, 11 12");
     }},
    // Scope 0 (This Vertex) and a scope that is no whole number move nothing with Ctrl; MOVETO's
    // scope 0 moves its vertex.
    {"CtrlWithScopeZeroOrNoScopeMovesNothing",
     {"MOVELEN VERTEX '{L}' 1 0 0 0 5 5 2 0", "MOVELEN VERTEX '{L}' 1 0 0 0 5 5 2 2.5",
      "ROTATE VERTEX '{L}' 1 0 0 0 0 1 2 0", "SCALE VERTEX '{L}' 1 0 0 0 0 2 2 2 7",
      "MOVETO VERTEX '{L}' 1 0 0 9 9 2 6.5"},
     {},
     nullptr},
    {"MoveToScopeZeroWithCtrlMovesTheVertex",
     {"MOVETO VERTEX '{L}' 1 0 0 9 9 6 0"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.points(2, 1, 0), "9 9, 1 1, 2 0"); }},
    {"MoveLenByScope",
     {"MOVELEN VERTEX '{L}' 1 1 0 0 10 0 2 1", "MOVELEN VERTEX '{L}' 2 0 0 0 0 10 2 2",
      "MOVELEN VERTEX '{W}' 1 0 1 1 2 3 2 4"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "0 0, 1 1, 2 0");
         EXPECT_EQ(t.points(2, 1, 1), "13 3, 14 4");
         EXPECT_EQ(t.points(2, 2, 0), "10 20, 11 22");
         EXPECT_EQ(t.points(1, 1, 0), "2 4");
         EXPECT_EQ(t.points(1, 50, 0), "51 102");
     }},
    // Scope 3 moves the selected features and the edited one.
    {"MoveLenSelectedScope",
     {"MOVELEN VERTEX '{L}' 2 0 0 0 1 1 2 3"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 1, 0), "0 0, 1 1, 2 0");
         EXPECT_EQ(t.points(2, 2, 0), "11 11, 12 13");
         EXPECT_EQ(t.points(2, 3, 0), "21 21, 22 22");
         EXPECT_TRUE(model::IsFeatureSelected(2, 3));
     },
     false,
     [](CommandFixture&) { model::SelectFeature(2, 3); }},
    // The other layers take the offset measured from the editing layer's vertex before it moves.
    {"MoveToScopeSixMovesTheEditingLayerLast",
     {"MOVETO VERTEX '{L}' 1 0 0 100 100 2 6"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(1, 1, 0), "101 102");
         EXPECT_EQ(t.points(2, 1, 0), "100 100, 101 101, 102 100");
         EXPECT_EQ(t.points(2, 3, 0), "120 120, 121 121");
     }},
    {"MoveToScopeFiveMovesTheEditingLayerLast",
     {"MOVETO VERTEX '{L}' 1 0 0 100 100 2 5"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(1, 2, 0), "102 104");
         EXPECT_EQ(t.points(1, 3, 0), "3 6");
         EXPECT_EQ(t.points(2, 1, 0), "100 100, 1 1, 2 0") << "the edited feature, not selected";
         EXPECT_EQ(t.points(2, 3, 0), "120 120, 121 121");
     },
     false,
     [](CommandFixture&) {
         model::SelectFeature(1, 2);
         model::SelectFeature(2, 3);
     }},
    // A hidden editing layer: MOVELEN scope 6 leaves it, MOVETO scope 6 still moves it.
    {"ScopeSixAndAHiddenEditingLayer",
     {"MOVELEN VERTEX '{L}' 1 0 0 0 5 5 2 6", "MOVETO VERTEX '{L}' 1 0 0 1 1 2 6"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(1, 1, 0), "7 8");
         EXPECT_EQ(t.points(2, 1, 0), "1 1, 2 2, 3 1");
     },
     false,
     [](CommandFixture&) { LayerTable[2].Visible = false; }},
    {"RotateByScope",
     {"ROTATE VERTEX '{L}' 3 0 0 20 20 1.5707963267948966 0 1",
      "ROTATE VERTEX '{L}' 1 2 9 5 5 3.141592653589793 2 1"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 3, 0), "20 20, 19 21");
         EXPECT_EQ(t.points(2, 1, 2), "5 5, 4 4, 3 5");
         EXPECT_EQ(t.points(2, 1, 1), "3 3, 4 4");
     }},
    {"ScaleByScope",
     {"SCALE VERTEX '{L}' 2 0 0 10 10 2 0.5 0 0", "SCALE VERTEX '{W}' 1 0 0 0 0 -1 0.5 2 4"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.points(2, 2, 0), "10 10, 12 11");
         EXPECT_EQ(t.points(1, 50, 0), "-50 50");
         EXPECT_EQ(LayerTable[1].Shape.ShpHeader.Xmin, -50);
     }},
    {"TransformsOfAnUnknownLayerOrFeatureAreRefused",
     {"MOVELEN VERTEX '{L}' 4 0 0 0 5 5 0 0", "ROTATE VERTEX '{D}/none.shp' 1 0 0 0 0 1 0 0",
      "SCALE VERTEX '{L}' 3.4 0 0 0 0 2 2 0 0"},
     {},
     nullptr,
     true},
    {"TransformThenExitSavesTheLayer",
     {"SCALE VERTEX '{L}' 2 0 0 10 10 2 0.5 0 0 EXIT"},
     {"RemoveLayerAt(2,True)"},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 1);
         EXPECT_EQ(
             testing_support::runCommand("/usr/bin/python3 -c \"import shapefile; print(shapefile.Reader('" +
                                         t.lines + "').shape(1).points, end='')\""),
             "[(10.0, 10.0), (12.0, 11.0)]");
     }},

    // ---- Layers and projects ----
    {"MakeLayerIsAPointLayer",
     {"MAKE LAYER '{D}/new'"},
     {"MakeNewShapeFile(POINT,{D}/new.shp)"},
     [](CommandFixture& t) { EXPECT_EQ(model::ArgList[2], t.dir.file("new.shp")); }},
    {"MakeLayerAsType",
     {"MAKE LAYER '{D}/zone' as POLYGONZ"},
     {"MakeNewShapeFile(POLYGONZ,{D}/zone.shp)"},
     nullptr},
    {"MakeLayerWithATypeButNoAsIsRefused", {"MAKE LAYER '{D}/p.shp' POLYGON"}, {}, nullptr, true},
    // A loaded layer is not made again, whether its files are there or not: the command says why.
    {"MakeLayerOfALoadedPathIsRefused",
     {"MAKE LAYER '{W}' AS POLYGON"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(count(t.logLines(), " *** MAKE LAYER refused: " + t.wells +
                                           " is loaded as layer wells50.shp; a command does not replace a "
                                           "layer's files *** "),
                   1);
     },
     true,
     [](CommandFixture& t) {
         for (const char* ext : {"shp", "shx", "dbf"})
             std::filesystem::remove(model::ChangeFileExt(t.wells, ext));
     }},
    {"OpenLayer",
     {"OPEN LAYER '{D}/extra.shp'", "open layer '{WU}'"},
     {"AddShape({D}/extra.shp,False)"},
     [](CommandFixture& t) {
         ASSERT_EQ(model::LayerCount, 3);
         EXPECT_EQ(LayerTable[3].Path, t.dir.file("extra.shp"));
     },
     false,
     [](CommandFixture& t) {
         for (const char* ext : {".shp", ".shx", ".dbf"})
             std::filesystem::copy_file(t.fixture(std::string("lines3") + ext),
                                        t.dir.file(std::string("extra") + ext));
     }},
    {"OpenLayerOfNoFileIsRefused", {"OPEN LAYER '{D}/none.shp'"}, {}, nullptr, true},
    {"OpenProject",
     {"OPEN PROJECT '{D}/plan'"},
     {"OpenProjectInMap({D}/plan.qvx)"},
     nullptr,
     false,
     [](CommandFixture& t) {
         model::ProjectModified = false;
         testing_support::writeFileText(t.dir.file("plan.qvx"), "");
     }},
    // The save question is answered Yes, the project has no file and its Save As is not completed:
    // the project stays.
    {"OpenProjectKeepsAProjectNotSaved",
     {"OPEN PROJECT '{D}/plan'"},
     {"mnuSave_Click()"},
     nullptr,
     false,
     [](CommandFixture& t) {
         model::ProjectModified = true;
         testing_support::writeFileText(t.dir.file("plan.qvx"), "");
     }},
    // A project that is not there: nothing is asked, the open project stays.
    {"OpenProjectOfNoFileIsRefused",
     {"OPEN PROJECT '{D}/none'"},
     {},
     nullptr,
     true,
     [](CommandFixture&) { model::ProjectModified = true; }},
    {"SaveLayer",
     {"SAVE LAYER '{W}'"},
     {},
     [](CommandFixture& t) {
         EXPECT_FALSE(LayerTable[1].Shape.ShapesModified);
         EXPECT_EQ(pyshpShapeType(t.wells, 2), "0");
         EXPECT_EQ(count(t.logLines(), "Save Layer wells50.shp"), 1);
     },
     false,
     [](CommandFixture&) { model::DeleteFeature(1, 3, true); }},
    {"SaveLayerAs",
     {"SAVE LAYER '{W}' AS '\"{D}/copy.shp\"'"},
     {"SaveLayerAsFile(1,{D}/copy.shp)", "RefAllTableData()"},
     [](CommandFixture& t) {
         const std::string copy = t.dir.file("copy.shp");
         EXPECT_EQ(model::ArgList[4], copy);
         EXPECT_EQ(LayerTable[1].Path, copy);
         EXPECT_EQ(LayerTable[1].Name, "copy.shp");
         EXPECT_EQ(pyshpRecord(copy, 49, "NAME"), "well 50");
         EXPECT_EQ(count(t.logLines(), "Save Layer wells50.shp As copy.shp"), 1);
     }},
    // Another set's files, loaded or not, named with or without ".shp": nothing is written.
    {"SaveLayerAsOverAnotherSetIsRefused",
     {"SAVE LAYER '{W}' AS '{D}/other'"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(count(t.logLines(), " *** SAVE LAYER AS refused: " + t.dir.file("other.shp") +
                                           " exists; a command does not replace a layer's files *** "),
                   1);
         EXPECT_EQ(LayerTable[1].Path, t.wells);
     },
     true,
     [](CommandFixture& t) {
         for (const char* ext : {".shp", ".shx", ".dbf"})
             std::filesystem::copy_file(t.fixture(std::string("lines3") + ext),
                                        t.dir.file(std::string("other") + ext));
     }},
    {"SaveLayerAsOverALoadedLayerIsRefused",
     {"SAVE LAYER '{W}' AS '{L}'"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(LayerTable[1].Path, t.wells); },
     true},
    {"RemoveLayer",
     {"REMOVE LAYER '{W}'"},
     {"RemoveLayerAt(1,True)"},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 1);
         EXPECT_EQ(LayerTable[1].Path, t.lines);
     }},
    {"RemoveLayerWithFourWordsIsRefused", {"REMOVE LAYER '{W}' now"}, {}, nullptr, true},
    // Lines that replay what a window showed change nothing and are accepted.
    {"ReplayOnlyRows",
     {"SET VERTEX", "SELECT ALL", "ZOOM IN '{W}' 1"},
     {},
     [](CommandFixture& t) { EXPECT_EQ(t.logLines(), std::vector<std::string>{}); }},
    {"SaveProjectIsRefused", {"SAVE PROJECT"}, {}, nullptr, true},

    // ---- Table records ----
    {"SetDataChangesTheNamedRecord",
     {"SET DATA '{W}' 3 NAME=Third DEPTH=7.25"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(t.field(1, 2, "NAME"), "Third");
         EXPECT_EQ(t.field(1, 2, "DEPTH"), std::string("7") + platform::DecimalSeparator() + "25");
         EXPECT_EQ(t.field(1, 3, "NAME"), "well 4");
         EXPECT_EQ(LayerTable[1].Table.RecordCount, 50);
     }},
    {"SetDataBeyondTheRecordsIsRefused",
     {"SET DATA '{W}' 51 NAME=x"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(count(t.logLines(),
                         " *** SET DATA refused: " + t.wells + " has no record 51 (records 1 to 50) *** "),
                   1);
         EXPECT_FALSE(LayerTable[1].Table.TableModified);
     },
     true},
    {"SetDataOfRecordZeroIsRefused",
     {"SET DATA '{W}' 0 NAME=x"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(count(t.logLines(),
                         " *** SET DATA refused: " + t.wells + " has no record 0 (records 1 to 50) *** "),
                   1);
     },
     true},
    {"SetDataAddsAnUnloadedLayerFirst",
     {"SET DATA '{D}/more.shp' 2 NAME=Second"},
     {"AddShape({D}/more.shp,False)"},
     [](CommandFixture& t) {
         ASSERT_EQ(model::LayerCount, 3);
         EXPECT_EQ(t.field(3, 1, "NAME"), "Second");
     },
     false,
     [](CommandFixture& t) {
         for (const char* ext : {".shp", ".shx", ".dbf"})
             std::filesystem::copy_file(t.fixture(std::string("lines3") + ext),
                                        t.dir.file(std::string("more") + ext));
     }},

    // ---- The EXIT tail ----
    {"ExitSavesAndRemovesTheLayer",
     {"DELETE FEATURE '{W}' 5 EXIT"},
     {"RemoveLayerAt(1,True)"},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 1);
         EXPECT_EQ(pyshpShapeType(t.wells, 4), "0");
         EXPECT_EQ(count(t.logLines(), "Save Layer wells50.shp"), 1);
     }},
    {"ExitAfterSetDataRunsOnce",
     {"SET DATA '{W}' 2 NAME=Second exit"},
     {"RemoveLayerAt(1,True)"},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 1);
         EXPECT_EQ(pyshpRecord(t.wells, 1, "NAME"), "Second");
         EXPECT_EQ(count(t.logLines(), "Save Layer wells50.shp"), 1);
     }},
    {"ExitWithoutAResolvedLayerDoesNothing",
     {"MAKE LAYER '{D}/n' EXIT", "DELETE FEATURE '{D}/none.shp' 1 EXIT", "REMOVE LAYER EXIT"},
     {"MakeNewShapeFile(POINT,{D}/n.shp)"},
     nullptr,
     true},
    // EXIT is no word of the command: REMOVE LAYER path EXIT removes the layer.
    {"RemoveLayerThenExit",
     {"REMOVE LAYER '{W}' EXIT"},
     {"RemoveLayerAt(1,True)"},
     [](CommandFixture&) { EXPECT_EQ(model::LayerCount, 1); }},
    // A layer whose changes did not reach its files stays in the project.
    {"ExitKeepsALayerThatWasNotSaved",
     {"DELETE FEATURE '{W}' 5 EXIT"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 2);
         EXPECT_TRUE(LayerTable[1].Shape.ShapesModified);
         EXPECT_EQ(count(t.logLines(), " *** Save Layer wells50.shp has been canceled *** "), 1);
     },
     false,
     [](CommandFixture&) { LayerTable[1].Busy = true; }},

    // ---- Table structure ----
    {"AddFieldOfLength300Fails", {"ADD FIELD '{W}' WIDTH N 300 0 EXIT"}, {}, nullptr, true},
    {"AddFieldAppendsAnEmptyField",
     {"ADD FIELD '{W}' width numeric 10 2 EXIT"},
     {"RemoveLayerAt(1,True)"},
     [](CommandFixture& t) {
         EXPECT_EQ(model::LayerCount, 1);
         EXPECT_EQ(pyshpRecord(t.wells, 49, "NAME"), "well 50");
         EXPECT_EQ(pyshpRecord(t.wells, 49, "WIDTH"), "None");
         EXPECT_EQ(count(t.logLines(), "Add new field WIDTH to Layer wells50.shp Structure "), 1);
     }},
    // The name is compared upper-cased: the field is there as asked, so nothing changes and nothing
    // is logged; asked with another definition, the line is refused.
    {"AddFieldWithAnExistingNameInAnotherCase",
     {"ADD FIELD '{W}' \"  name \" C 20 0"},
     {},
     [](CommandFixture& t) {
         EXPECT_EQ(LayerTable[1].Table.FieldCount, 3);
         EXPECT_TRUE(t.logLines().empty());
     }},
    {"AddFieldOfAnExistingNameWithAnotherLengthIsRefused",
     {"ADD FIELD '{W}' name C 30 0"},
     {},
     nullptr,
     true},

    // ---- Divide: the piece goes to the record the line names (replays are in edit_menu_test) ----
    {"DivideSplitsTheFirstPartAtItsVertex",
     {"DIVIDE FEATURE '{L}' 1 0 1 0 4"},
     {},
     [](CommandFixture& t) {
         ASSERT_EQ(LayerTable[2].Shape.FeatureCount, 4);
         EXPECT_EQ(t.feature(2, 1).Parts[0].NumPoints, 2);
         EXPECT_EQ(t.feature(2, 4).Parts[0].NumPoints, 2);
         EXPECT_EQ(t.feature(2, 4).Parts[1].NumPoints, 0);
     }},
    {"UndivideBeyondTheCountIsRefused", {"UNDIVIDE FEATURE '{L}' 9 4"}, {}, nullptr, true},
    {"CombineWithTooFewWordsIsRefused", {"COMBINE FEATURE '{L}' 1 EXIT"}, {}, nullptr, true},
};

TEST_P(VerbRowLocaleTest, LineInCallsOut) {
    const VerbCase& c = GetParam();
    if (c.prepare) c.prepare(*this);
    form.calls.clear();
    view::ClearMessageLog();
    const std::string before = layerState();
    for (const std::string& line : c.lines)
        run(expand(line));
    std::vector<std::string> calls;
    for (const std::string& call : c.calls)
        calls.push_back(expand(call));
    EXPECT_EQ(form.calls, calls);
    const auto log = logLines();
    EXPECT_EQ(count(log, ErrorNotice), 0) << view::MessageLogText();
    if (c.refused) {
        ASSERT_FALSE(log.empty());
        EXPECT_TRUE(log.back().starts_with(" *** ")) << view::MessageLogText();
    }
    if (c.check) {
        c.check(*this);
    } else {
        EXPECT_EQ(layerState(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLanguage, VerbRowLocaleTest, ::testing::ValuesIn(VerbCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class CommandFileTest : public CommandFixture {};

// Lines end in CR LF or LF; the line whose last word is EXIT is executed and ends the run.
TEST_F(CommandFileTest, RunsLinesUntilExit) {
    const std::string other = dir.copyIn(fixture("lines3.shp"));
    const std::string more = dir.file("more.shp");
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(fixture(std::string("lines3") + ext), dir.file(std::string("more") + ext));
    model::RemoveLayer(2);
    const std::string lst = dir.file("batch.lst");
    testing_support::writeFileText(lst, "OPEN LAYER '" + other + "'\r\n\r\nDELETE FEATURE '" + wells +
                                            "' 4\n  exit  \nOPEN LAYER '" + more + "'\n");
    form.calls.clear();
    view::ClearMessageLog();
    mainwindow::RunLstFile(lst);
    EXPECT_EQ(form.executed, (std::vector<std::string>{"OPEN|LAYER|" + other, "",
                                                       "DELETE|FEATURE|" + wells + "|4", "exit"}));
    ASSERT_EQ(model::LayerCount, 2);
    EXPECT_EQ(LayerTable[2].Path, other);
    EXPECT_EQ(feature(1, 4).ShapeType, 0);
    ASSERT_FALSE(logLines().empty());
    EXPECT_EQ(logLines().front(), "Executing Lst file " + lst);
    EXPECT_EQ(logLines().back(), lst + " has been executed Successfully ");
}

TEST_F(CommandFileTest, MissingFileIsCanceled) {
    const std::string lst = dir.file("none.lst");
    mainwindow::RunLstFile(lst);
    EXPECT_TRUE(form.executed.empty());
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"Executing Lst file " + lst,
                                        " *** Executing Lst file " + lst + " has been canceled *** "}));
}

} // namespace

namespace {

class LayerBoxTest : public CommandFixture {
public:
    // The layer box must be what a rebuild from every feature gives.
    static void expectExactBox(long layer, const std::string& after) {
        const model::ShpFileHeader kept = LayerTable[layer].Shape.ShpHeader;
        model::RecalcLayerExtent(layer);
        const model::ShpFileHeader& exact = LayerTable[layer].Shape.ShpHeader;
        EXPECT_EQ(kept.Xmin, exact.Xmin) << after;
        EXPECT_EQ(kept.Ymin, exact.Ymin) << after;
        EXPECT_EQ(kept.Xmax, exact.Xmax) << after;
        EXPECT_EQ(kept.Ymax, exact.Ymax) << after;
    }
};

// Added features grow the box without a rebuild; deletions shrink it; a layer whose features are
// all deleted starts its box from the next added feature alone.
TEST_F(LayerBoxTest, BoxStaysExactWhileFeaturesComeAndGo) {
    const std::vector<std::string> steps = {
        "ADD FEATURE '{W}' 0 60.1 -3", "ADD FEATURE '{W}' 0 0.3 200.7", "DELETE FEATURE '{W}' 52",
        "ADD FEATURE '{W}' 0 -5 -5",   "DELETE FEATURE '{W}' 53",       "DELETE FEATURE '{W}' 51",
        "UNDELETE FEATURE '{W}' 52",   "ADD FEATURE '{W}' 0 1e-9 1e9",  "DELETE FEATURE '{L}' 1",
        "DELETE FEATURE '{L}' 2",      "DELETE FEATURE '{L}' 3",        "ADD FEATURE '{L}' 0 100 100",
        "ADD FEATURE '{L}' 0 101 99",  "ADD FEATURE '{L}' 1 0 0",
    };
    for (std::string line : steps) {
        line = replaceAll(replaceAll(line, "{W}", wells), "{L}", lines);
        run(line);
        expectExactBox(1, line);
        expectExactBox(2, line);
    }
    EXPECT_EQ(LayerTable[2].Shape.ShpHeader.Xmin, 100) << "a new feature of part 1 is refused";
    EXPECT_EQ(LayerTable[2].Shape.FeatureCount, 5);
    EXPECT_EQ(LayerTable[1].Shape.FeatureCount, 54);
}

// Counts the layer box rebuilds (each one marks the layer's list item modified).
struct RebuildCounter : model::LayerListMarks {
    std::map<long, int> rebuilds;
    void MarkLayerModified(long layer) override { ++rebuilds[layer]; }
};

// A transform rebuilds the box of every layer it moved once, and of no other: a layer that did not
// move keeps its box as it was, even a wrong one.
TEST_F(LayerBoxTest, TransformsRebuildTheBoxOfEachMovedLayerOnce) {
    LayerTable[1].Shape.ShpHeader.Xmin = -999;
    const struct {
        const char* line;
        std::map<long, int> rebuilds;
    } cases[] = {
        {"MOVELEN VERTEX '{L}' 3 0 0 0 40 -50 0 0", {{2, 1}}},
        {"ROTATE VERTEX '{L}' 1 0 0 0 0 0.5 2 1", {{2, 1}}},
        {"SCALE VERTEX '{L}' 2 0 0 0 0 3 0.25 2 4", {{2, 1}}},
        {"MOVETO VERTEX '{L}' 1 2 2 -7 9 2 3", {{2, 1}}},
        {"MOVELEN VERTEX '{L}' 1 0 0 0 1 1 2 6", {{1, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        const std::string line = replaceAll(c.line, "{L}", lines);
        RebuildCounter counter;
        model::LayerListMarks* kept = model::setLayerListMarks(&counter);
        run(line);
        model::setLayerListMarks(kept);
        EXPECT_EQ(counter.rebuilds, c.rebuilds) << line;
        EXPECT_FALSE(LayerTable[2].Shape.ExtentPending) << line;
        expectExactBox(2, line);
    }
    EXPECT_EQ(LayerTable[1].Shape.ShpHeader.Xmin, 2) << "rebuilt by the last line alone";
    expectExactBox(1, "scope 6");
}

} // namespace

namespace {

class RecordedLineLocaleTest : public CommandFixture {};

// Lines written as the recorders write them (the path through UndoQuotedPath, numbers through
// UndoNumberText) name the layer even with a quote in its path and give back the same Doubles.
TEST_F(RecordedLineLocaleTest, ReplaysToTheSameLayerAndNumbers) {
    std::filesystem::create_directory(dir.file("o'neil"));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(fixture(std::string("lines3") + ext),
                                   dir.file(std::string("o'neil/it's") + ext));
    model::AddLayerFromFile(dir.file("o'neil/it's.shp"));
    ASSERT_EQ(model::LayerCount, 3);
    const double x = 0.1 + 0.2, y = -1.0 / 3;
    run("Insert Vertex " + view::UndoQuotedPath(dir.file("o'neil/it's.shp")) + " 1 0 1 " +
        view::UndoNumberText(x) + " " + view::UndoNumberText(y));
    const model::ShpPoint& p = feature(3, 1).Parts[0].Points[1];
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Y, y);
}

// A map holds as many layers as memory allows: a command file of 2,000 OPEN LAYER lines, each naming
// a copy of its own, opens every one (from the 510th on the files were never opened, and the log said
// their .shp was missing).
TEST_F(CommandFileTest, TwoThousandOpenLayerLinesOpenTwoThousandLayers) {
    constexpr int count = 2000;
    std::string lines;
    for (int k = 0; k < count; ++k) {
        const std::string name = "copy" + std::to_string(k);
        for (const char* ext : {".shp", ".shx", ".dbf"})
            std::filesystem::copy_file(fixture(std::string("lines3") + ext), dir.file(name + ext));
        lines += "OPEN LAYER '" + dir.file(name + ".shp") + "'\n";
    }
    const std::string lst = dir.file("many.lst");
    testing_support::writeFileText(lst, lines);
    const long before = model::LayerCount;
    view::ClearMessageLog();
    mainwindow::RunLstFile(lst);
    EXPECT_EQ(model::LayerCount, before + count);
    for (long i = before + 1; i <= model::LayerCount; ++i)
        ASSERT_EQ(LayerTable[i].LoadState, model::LayerShapeLoaded) << LayerTable[i].Path;
    EXPECT_EQ(logLines().back(), lst + " has been executed Successfully ");
}

} // namespace
