/*
 * Saves projects, opens them again and checks the layers, map window, projection, user coordinate
 * systems and datum shifts that come back. The model keeps its state in globals such as LayerTable
 * and SpheroidTable, so a round trip fills them, calls SaveProject, clears them and calls
 * OpenProject, which leaves its outcome in LayerLoadResult and the log. A Python script parses
 * some files as a second opinion, so that a mistake shared by the C++ writer and reader still
 * shows. Files of older versions are written field by field, and damaged ones come from editing
 * the bytes of a good file.
 */
#include "../support/full_disk.h"
#include "lifecycle_fixture.h"
#include "project_test_support.h"

#include "model/binary_io.h"
#include "model/path_services.h"
#include "model/selection_bits.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

using namespace model;
using layer_test::LifecycleFixture;
namespace fs = std::filesystem;

namespace {

// What the independent reader (tests/model/project_reader.py) finds in a project file.
std::map<std::string, std::string> readWithPython(const std::string& file, int* exitCode = nullptr) {
    const std::string script = std::string(VEXIL_SOURCE_DIR) + "/tests/model/project_reader.py";
    int rc = -1;
    // Both paths go to the shell in single quotes, so neither may contain one. rc starts at -1 so
    // that it cannot read as success before runCommand sets it.
    std::string out =
        testing_support::runCommand("/usr/bin/python3 '" + script + "' --flat '" + file + "'", &rc);
    if (exitCode) *exitCode = rc;
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign, so a value may contain more of them and keeps its
        // blanks. Lines without one are dropped. A key the script did not print reads as empty
        // text through operator[], which fails a comparison with real text and makes std::stod
        // throw.
        auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

std::string rgbText(const RgbTriplet& t) {
    return std::to_string(t.Red) + "," + std::to_string(t.Green) + "," + std::to_string(t.Blue);
}

// googletest builds a new fixture object for each test, so dir and openedWindow are not shared
// between tests. The model's tables are global, though, and a test that reopens a project has to
// clear them itself.
class ProjectFileTest : public LifecycleFixture {
protected:
    testing_support::TempDir dir;

    // A user layer of n features with settings filled from seed; its file path in folder.
    long addProjectLayer(int seed, const std::string& folder, long n) {
        long k = addLayer(ShapeTypeCode::Polygon);
        layer_test::fillSavedSettings(k, seed);
        LayerRecord& r = LayerTable[k];
        r.Path = joinPath(folder, r.Name);
        // No shapefile is loaded, so SavedCount supplies the number of features. The length of the
        // selection array follows from it, which is why SelBits is made with the same n.
        r.SavedCount = n;
        r.SelBits = MakeSelectionBits(n);
        // These coordinates do not fit a float exactly, and the seed moves two of them so that
        // layers differ: seed 1 gives Xmin -70.123456789 and Ymax 44.0000001. The project keeps
        // the extent in single precision, so tests cast the expected value to float before
        // comparing.
        r.Shape.ShpHeader.Xmin = -71.123456789 + seed;
        r.Shape.ShpHeader.Ymin = 41.5;
        r.Shape.ShpHeader.Xmax = -69.987654321;
        r.Shape.ShpHeader.Ymax = 43.0000001 + seed;
        return k;
    }

    void openProject(const std::string& path) {
        // OpenProject hands back the window edges through these references. They start at -1,
        // which no test expects as an edge, so one left unset is noticed. The two leading zeros
        // put into openedWindow are fillers, not results.
        double l = -1, t = -1, r = -1, b = -1;
        OpenProject(path, 10, 10, l, t, r, b);
        openedWindow = {0, 0, l, t, r, b};
    }

    ProjectMapWindow openedWindow;
};

TEST_F(ProjectFileTest, RecordRoundTripKeepsEverySavedField) {
    // Three layers built in memory (their files do not exist, so they come back not loaded).
    const std::string data = dir.file("data");
    addProjectLayer(1, dir.path().string(), 5);
    addProjectLayer(2, data, 13);
    addProjectLayer(3, data, 0);
    // Feature numbers start at 1 and serve directly as bit numbers: feature f is bit f % 8 of byte
    // f / 8. So 5 is bit 5 of byte 0, 8 is the first bit of byte 1, and 13 is bit 5 of byte 1. Bit
    // 0 of byte 0 belongs to no feature.
    SetSelectBit(1, 1);
    SetSelectBit(1, 5);
    SetSelectBit(2, 8);
    SetSelectBit(2, 13);
    LayerTable[3].SelBits.clear(); // shorter than the saved count: written as zero bytes
    lhost.window = {640, 480, -80.5, 44.25, -60.125, 39.0};
    lhost.projection = {1, 5, 18, 0, 1, 23, 33, 1};
    ProjectReserved = 2.5;
    // The built-in systems end at index 23, so the first one added becomes 24. It has to exist
    // before SetDatumShift can address it by that number.
    AddSpheroidRecord("Local Grid", "LG", 6378137, 6356752.314, 0, 500000, 10, 0, 9, 0.9996, 0, 0, 0, 0, 0, 0,
                      0, 0);
    SetDatumShift(24, 1.5, -2.5, 3.5, 0.1, 0.2, 0.3, 1.25);

    // Copies of the records, taken now because ClearLayerTable below removes the originals that
    // the reopened layers are compared with.
    std::vector<LayerRecord> saved;
    for (long k = 1; k <= 3; ++k)
        saved.push_back(LayerTable[k]);
    // Raised by hand, so that finding it false afterwards shows that the successful save lowered
    // it.
    ProjectModified = true;
    SaveProject(dir.file("city.txt"));
    ASSERT_EQ(LayerLoadResult, 0) << (log().empty() ? "" : log().back());
    EXPECT_FALSE(ProjectModified);
    EXPECT_EQ(GetProjectPath(), dir.file("city.qvx")) << "the extension is always qvx";
    ASSERT_TRUE(fs::exists(dir.file("city.qvx")));
    EXPECT_FALSE(fs::exists(dir.file("city.txt")));

    // Clear everything, as closing the project does.
    CloseAllLayers();
    ClearLayerTable();
    ClearCoordinateSystems();
    // The projection and ProjectReserved lie outside the tables just cleared. Without this reset
    // the checks below could pass on the values set before the save.
    lhost.projection = StartMapProjection;
    ProjectReserved = 0;

    openProject(dir.file("city.qvx"));
    ASSERT_EQ(LayerLoadResult, 0) << (log().empty() ? "" : log().back());
    EXPECT_FALSE(ProjectModified);
    EXPECT_DOUBLE_EQ(ProjectVersion, 16.007);
    EXPECT_EQ(ProjectReserved, 2.5);
    EXPECT_EQ(lhost.projection, (MapProjectionBytes{1, 5, 18, 0, 1, 23, 33, 1}));
    EXPECT_EQ(openedWindow.Left, -80.5);
    EXPECT_EQ(openedWindow.Top, 44.25);
    EXPECT_EQ(openedWindow.Right, -60.125);
    EXPECT_EQ(openedWindow.Bottom, 39.0);
    ASSERT_EQ(LayerCount, 3);
    for (long k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const LayerRecord& r = LayerTable[k];
        const LayerRecord& e = saved[static_cast<std::size_t>(k - 1)];
        layer_test::expectSavedFieldsEqual(r, e);
        EXPECT_EQ(r.Path, e.Path);
        // A missing shapefile does not make the open fail: LayerLoadResult is 0 and the layer
        // keeps its record and settings, marked as not loaded.
        EXPECT_EQ(r.LoadState, LayerNotLoaded);
        EXPECT_EQ(r.LastPropTab, 1);
        EXPECT_TRUE(r.MarkBits.empty());
        EXPECT_EQ(r.SavedExtent.XMin, static_cast<float>(e.Shape.ShpHeader.Xmin));
        EXPECT_EQ(r.SavedExtent.YMax, static_cast<float>(e.Shape.ShpHeader.Ymax));
        // The length comes from the count, even for layer 3, whose array was empty when saved: 0
        // features give 7 / 8 = 0.875, rounded to 1, plus 1 makes 2 bytes.
        EXPECT_EQ(static_cast<long>(r.SelBits.size()), SelectionByteBound(e.SavedCount) + 1);
        for (long f = 1; f <= e.SavedCount; ++f)
            EXPECT_EQ(IsFeatureSelected(k, f),
                      (k == 1 && (f == 1 || f == 5)) || (k == 2 && (f == 8 || f == 13)))
                << f;
    }
    ASSERT_EQ(spheroidUpperBound(), 24);
    const SpheroidRecord& s = SpheroidTable[24];
    EXPECT_EQ(s.Name, "Local Grid");
    EXPECT_EQ(s.Code, "LG");
    EXPECT_EQ(s.FalseNorthing, 10);
    // With no place of its own in the file, this value comes back equal to the ordinary false
    // northing, 10.
    EXPECT_EQ(s.FalseNorthingSouth, 10) << "the southern false northing is not stored";
    EXPECT_EQ(s.CentralMeridian, 9);
    EXPECT_EQ(s.ShiftDX, 1.5);
    EXPECT_EQ(s.RotZSec, 0.3);
    EXPECT_EQ(s.ShiftScale, 1.25);
}

TEST_F(ProjectFileTest, IndependentReaderSeesWhatWasSaved) {
    const std::string other = dir.file("elsewhere");
    long a = addProjectLayer(1, dir.path().string(), 5);
    addProjectLayer(2, other, 4);
    long c = addProjectLayer(3, other, 13);
    // The path was already built from the unpadded name, so these blanks test the trimming of the
    // stored name and leave the path at layer1.shp.
    LayerTable[a].Name = "  padded name  ";
    LayerTable[a].LabelFontName = " Arial ";
    SetSelectBit(c, 9);
    lhost.window = {800, 600, 1.5, 2.5, 3.5, 0.5};
    lhost.projection = {1, 2, 3, 4, 5, 6, 7, 8};
    // The loop number goes into the latitude of origin, 0.5 and then 1.5, which tells Systems.1
    // from Systems.0 in the reader's output.
    for (int s = 0; s < 2; ++s)
        AddSpheroidRecord("Grid " + std::to_string(s), " G ", 6378137, 0, 298.257223563, 0, 0, 0, 0, 1,
                          s + 0.5, 0, 0, 0, 0, 0, 0, 0);
    SaveProject(dir.file("p.qvx"));
    ASSERT_EQ(LayerLoadResult, 0);

    int rc = 0;
    auto f = readWithPython(dir.file("p.qvx"), &rc);
    ASSERT_EQ(rc, 0) << "the reader failed";
    EXPECT_EQ(f["Version"], "16.007");
    EXPECT_EQ(f["LayerCount"], "3");
    EXPECT_EQ(f["PixelsWide"], "800");
    EXPECT_EQ(f["PixelsHigh"], "600");
    EXPECT_EQ(f["Left"], "1.5");
    EXPECT_EQ(f["Top"], "2.5");
    EXPECT_EQ(f["Right"], "3.5");
    EXPECT_EQ(f["Bottom"], "0.5");
    EXPECT_EQ(f["Projection.count"], "8");
    EXPECT_EQ(f["Projection.7"], "8");
    // Nothing left over means that the script's idea of the layout accounts for the file to its
    // last byte. A field the script does not know would leave a remainder or shift the values
    // after it.
    EXPECT_EQ(f["TrailingBytes"], "0");
    // Names and font trimmed; a layer in the project's folder stored by its file name only.
    EXPECT_EQ(f["Layers.0.Name"], "padded name");
    EXPECT_EQ(f["Layers.0.LabelFontName"], "Arial");
    EXPECT_EQ(f["Layers.0.Path"], "layer1.shp");
    EXPECT_EQ(f["Layers.1.Path"], other + "/layer2.shp");
    // Selection bytes: R((c + 7) / 8) + 1 for 5, 4 and 13 features.
    EXPECT_EQ(f["Layers.0.SelBits.count"], "3");
    EXPECT_EQ(f["Layers.1.SelBits.count"], "2");
    EXPECT_EQ(f["Layers.2.SelBits.count"], "3");
    EXPECT_EQ(f["Layers.2.SelBits.1"], "2"); // feature 9 = bit 1 of byte 1
    for (long k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const LayerRecord& r = LayerTable[k];
        // The script numbers layers from 0, the table from 1.
        const std::string p = "Layers." + std::to_string(k - 1) + ".";
        EXPECT_EQ(f[p + "SavedCount"], std::to_string(r.SavedCount));
        EXPECT_EQ(f[p + "Visible"], r.Visible ? "1" : "0");
        // Compared as numbers, because the script's text for a double need not match
        // std::to_string, which prints six decimals.
        EXPECT_EQ(std::stod(f[p + "MinScale"]), r.MinScale);
        EXPECT_EQ(std::stod(f[p + "MaxScale"]), r.MaxScale);
        EXPECT_EQ(f[p + "VertexSize"], std::to_string(r.VertexSize));
        EXPECT_EQ(f[p + "ClassField"], std::to_string(r.ClassField));
        // A literal in this loop is what layer_test::fillSavedSettings sets for each of the seeds
        // 1 to 3. Changing it there means changing the text here.
        EXPECT_EQ(f[p + "ClassLast"], "2");
        EXPECT_EQ(f[p + "Classes.1.Value"], " Main road ") << "class values keep their blanks";
        EXPECT_EQ(f[p + "Classes.2.PenWidth"], "4");
        EXPECT_EQ(f[p + "Classes.2.FillStyle"], "3");
        EXPECT_EQ(f[p + "SelPenWidth"], "4");
        EXPECT_EQ(f[p + "Editable"], r.Editable ? "1" : "0");
        EXPECT_EQ(f[p + "EditVertexWidth"], "7");
        EXPECT_EQ(f[p + "EditPenWidth"], "2");
        EXPECT_EQ(f[p + "ShowLabels"], "1");
        EXPECT_EQ(f[p + "LabelSize"], std::to_string(r.LabelSize));
        EXPECT_EQ(std::stod(f[p + "LabelRefScale"]), r.LabelRefScale);
        EXPECT_EQ(f[p + "NetFactorField"], std::to_string(r.NetFactorField));
        EXPECT_EQ(f[p + "NetPenWidth"], "6");
        EXPECT_EQ(f[p + "HyperlinkProgram"], r.HyperlinkProgram);
        EXPECT_EQ(f[p + "FixedHeight"], std::to_string(r.FixedHeight));
        EXPECT_EQ(f[p + "HeightSource"], "2");
        EXPECT_EQ(f[p + "ScriptPeriod"], std::to_string(r.ScriptPeriod));
        EXPECT_EQ(f[p + "RecordScript"], r.RecordScript);
        EXPECT_EQ(f[p + "StartScriptUrl"], r.StartScriptUrl);
        EXPECT_EQ(std::stof(f[p + "Extent.0"]), static_cast<float>(r.Shape.ShpHeader.Xmin));
        EXPECT_EQ(std::stof(f[p + "Extent.3"]), static_cast<float>(r.Shape.ShpHeader.Ymax));
        for (const auto& [key, rgb] :
             std::vector<std::pair<std::string, RgbTriplet>>{{"SelPenRgb", r.SelPenRgb},
                                                             {"SelFillRgb", r.SelFillRgb},
                                                             {"EditPenRgb", r.EditPenRgb},
                                                             {"EditFillRgb", r.EditFillRgb},
                                                             {"LabelRgb", r.LabelRgb},
                                                             {"NetPenRgb", r.NetPenRgb},
                                                             {"NetFillRgb", r.NetFillRgb},
                                                             {"Classes.1.FillRgb", r.ClassFillRgb[1]}}) {
            SCOPED_TRACE(key);
            // The script prints a colour as three separate keys. Joining them with commas gives
            // the form of rgbText, so a mismatch shows the whole colour at once.
            EXPECT_EQ(f[p + key + ".0"] + "," + f[p + key + ".1"] + "," + f[p + key + ".2"], rgbText(rgb));
        }
    }
    // Two user systems: the count is written twice; names and codes trimmed.
    EXPECT_EQ(f["SystemCount"], "2");
    EXPECT_EQ(f["ShiftCount"], "2");
    EXPECT_EQ(f["Systems.1.Name"], "Grid 1");
    EXPECT_EQ(f["Systems.1.Code"], "G");
    EXPECT_EQ(f["Systems.1.LatitudeOfOrigin"], "1.5");
}

// Only a layer directly in the project's folder loses its folder part. One in a subfolder keeps
// the full path, and so does one whose folder is written in capitals, because the comparison is
// case-sensitive.
TEST_F(ProjectFileTest, LayerPathsAreStoredRelativeOnlyInTheProjectFolder) {
    const std::string folder = dir.path().string();
    std::string upper = folder;
    // The cast to unsigned char is required: std::toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    addProjectLayer(1, folder, 1);
    addProjectLayer(2, folder + "/sub", 1);
    addProjectLayer(3, upper, 1); // the same folder spelt differently: full path
    SaveProject(dir.file("p.qvx"));
    auto f = readWithPython(dir.file("p.qvx"));
    EXPECT_EQ(f["Layers.0.Path"], "layer1.shp");
    EXPECT_EQ(f["Layers.1.Path"], folder + "/sub/layer2.shp");
    EXPECT_EQ(f["Layers.2.Path"], upper + "/layer3.shp");
}

// A path stored as a bare file name is joined to the folder the project is opened from, not the
// one it was saved in. After the rename, layer1.shp therefore resolves into the folder named
// after. The shapefiles themselves are not created; the paths are what is compared.
TEST_F(ProjectFileTest, MovedProjectFolderFindsItsLayers) {
    const std::string before = dir.file("before");
    fs::create_directories(before);
    addProjectLayer(1, before, 2);
    addProjectLayer(2, before, 2);
    SaveProject(before + "/p.qvx");
    ASSERT_EQ(LayerLoadResult, 0);
    CloseAllLayers();
    ClearLayerTable();
    fs::rename(before, dir.file("after"));
    openProject(dir.file("after/p.qvx"));
    ASSERT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(LayerCount, 2);
    EXPECT_EQ(LayerTable[1].Path, dir.file("after/") + "layer1.shp");
    EXPECT_EQ(LayerTable[2].Path, dir.file("after/") + "layer2.shp");
}

TEST_F(ProjectFileTest, WindowsPathThatIsMissingIsTriedInTheProjectFolder) {
    long a = addProjectLayer(1, "", 1);
    long b = addProjectLayer(2, "", 1);
    // These paths have to be split at the backslash. The last part, layer1.shp, is then looked for
    // beside the project and found, while nowhere.shp is not there.
    LayerTable[a].Path = "C:\\Maps\\Roads\\layer1.shp";
    LayerTable[b].Path = "D:\\gone\\nowhere.shp";
    SaveProject(dir.file("p.qvx"));
    CloseAllLayers();
    ClearLayerTable();
    // An empty file is enough here: its existence settles the path and keeps the layer out of the
    // message about missing files.
    testing_support::writeFileText(dir.file("layer1.shp"), "");
    openProject(dir.file("p.qvx"));
    ASSERT_EQ(LayerCount, 2);
    EXPECT_EQ(LayerTable[1].Path, dir.file("layer1.shp"));
    EXPECT_EQ(LayerTable[2].Path, "D:\\gone\\nowhere.shp") << "nothing found: the stored path stays";
    // The layers that could not be found are named together, on one line.
    EXPECT_EQ(std::count_if(log().begin(), log().end(),
                            [](const std::string& line) {
                                return line.find("could not be loaded") != std::string::npos;
                            }),
              1);
    EXPECT_NE(std::find(log().begin(), log().end(),
                        " *** 1 layer of the project could not be loaded, their files are missing: "
                        "D:\\gone\\nowhere.shp *** "),
              log().end());
    EXPECT_NE(std::find(log().begin(), log().end(),
                        "Layer C:\\Maps\\Roads\\layer1.shp has been opened as " + dir.file("layer1.shp")),
              log().end());
}

// ---- Hand-built files of older versions ----------------------------------------------------------

// One layer of distinctive values, written with the fields that version carries.
void writeHandBuiltProject(const std::string& path, double version) {
    // The calls below follow the file layout in order and width, so one byte too many or too few
    // shifts the fields after it. The version gates are strict comparisons: a file of version 3.9
    // has no class fields, one of 3.91 has. The function returns void because ASSERT_TRUE demands
    // it.
    BinaryWriter w;
    ASSERT_TRUE(w.open(path));
    w.f64(version);
    w.i32(1);
    w.f64(0);
    w.i32(320);
    w.i32(200);
    for (double v : {10.0, 20.0, 30.0, 5.0})
        w.f64(v);
    // Three forms of the projection: eight bytes above 3.6, a single byte above 1.17, and nothing
    // at 1.17 or below. The single byte 1 is expected back as {1, 0, 1, 0, 1, 23, 1, 0}.
    if (version > 3.6)
        for (std::uint8_t b : {1, 9, 31, 1, 0, 4, 32, 0})
            w.u8(b);
    else if (version > 1.17)
        w.u8(1);
    // The layer's name comes first, then its path. The path has no folder, so opening puts the
    // project's folder in front of it.
    WriteLenString(w, "old.shp");
    WriteLenString(w, "old.shp");
    // The count precedes the selection because it decides how many bytes follow: 5 features give
    // 3. In the first byte, 0x22 has bits 1 and 5 set.
    w.i32(5);
    for (std::uint8_t b : {0x22, 0, 0}) // features 1 and 5 selected
        w.u8(b);
    w.u8(1), w.u8(0);   // visible, scale mode
    w.f64(0), w.f64(0); // scales
    w.u8(0), w.u8(3);   // vertices
    int classes = 1;
    // The second number is the index of the last class, not a count: 1 means classes 0 and 1, so
    // two class blocks must follow. Up to 3.9 there is one block and no index.
    if (version > 3.9) {
        w.i32(4); // class field
        w.i32(1); // class last
        classes = 2;
    }
    for (int c = 0; c < classes; ++c) {
        // The class number is added to the red byte, so class 0 has the pen 10, 20, 30.
        // OlderVersionsGiveTheirDefaults expects that same colour for labels when the file stores
        // none.
        w.u8(10 + c), w.u8(20), w.u8(30); // pen
        w.u8(40), w.u8(50), w.u8(60);     // fill
        w.u8(13), w.u8(0), w.u8(1), w.u8(0);
        if (version > 3.9) WriteLenString(w, c == 0 ? "" : "B");
    }
    w.u8(1); // selectable
    // Running numbers make each byte of the two triplets different, so a read that is off by one
    // gives a wrong colour. The later groups count from 110 and 120 for the same reason.
    for (int k = 0; k < 6; ++k)
        w.u8(100 + k); // selection triplets
    for (std::uint8_t b : {13, 0, 3, 0, 1})
        w.u8(b); // sel styles, editable
    for (int k = 0; k < 6; ++k)
        w.u8(110 + k); // edit triplets
    for (std::uint8_t b : {13, 0, 5, 1, 0, 1})
        w.u8(b);
    w.i32(2); // label field
    WriteLenString(w, "Arial");
    w.u8(1), w.u8(0), w.u8(9);
    if (version > 3.91) w.u8(7), w.u8(8), w.u8(9); // label colour
    if (version > 4.0) {
        w.u8(1), w.u8(1);
        w.f64(2500);
    }
    w.u8(0);
    w.f64(0), w.f64(0);
    w.u8(0);
    w.i32(0);
    for (int k = 0; k < 6; ++k)
        w.u8(120 + k);
    for (std::uint8_t b : {13, 0, 5, 0, 0})
        w.u8(b);
    w.i32(0);
    w.u8(0);
    WriteLenString(w, "");
    w.u8(0);
    w.i32(0), w.i32(0);
    w.u8(0), w.u8(0);
    for (float v : {1.f, 2.f, 3.f, 4.f})
        w.f32(v);
    w.u8(0);
    WriteLenString(w, "");
    WriteLenString(w, "");
    // No coordinate-system sections: older writers ended here.
    ASSERT_TRUE(w.commit());
}

TEST_F(ProjectFileTest, OlderVersionsGiveTheirDefaults) {
    // The rows sit on a gate or just past it. 3.91 has the class fields but no label colour, 4.0
    // has the colour, and 4.01 adds the size flag and the scale of 2500. Each row lists what must
    // come back, with defaults for the fields its version lacks.
    struct Case {
        double version;
        MapProjectionBytes projection;
        long classField, classLast;
        std::string classValue;
        RgbTriplet label;
        bool forceSize;
        double refScale;
    } cases[] = {
        {1.17, StartMapProjection, 0, 0, "", {10, 20, 30}, false, 0},
        {2.0, {1, 0, 1, 0, 1, 23, 1, 0}, 0, 0, "", {10, 20, 30}, false, 0},
        {3.9, {1, 9, 31, 1, 0, 4, 32, 0}, 0, 0, "", {10, 20, 30}, false, 0},
        {3.91, {1, 9, 31, 1, 0, 4, 32, 0}, 4, 1, "B", {10, 20, 30}, false, 0},
        {4.0, {1, 9, 31, 1, 0, 4, 32, 0}, 4, 1, "B", {7, 8, 9}, false, 0},
        {4.01, {1, 9, 31, 1, 0, 4, 32, 0}, 4, 1, "B", {7, 8, 9}, true, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The state is global, so it is cleared for each row. Otherwise a row could pass on what
        // the one before it left behind.
        CloseAllLayers();
        ClearLayerTable();
        ClearCoordinateSystems();
        lhost.projection = StartMapProjection;
        const std::string file = dir.file("v" + std::to_string(c.version) + ".qvx");
        writeHandBuiltProject(file, c.version);
        openProject(file);
        ASSERT_EQ(LayerLoadResult, 0) << (log().empty() ? "" : log().back());
        EXPECT_EQ(ProjectVersion, c.version);
        EXPECT_EQ(lhost.projection, c.projection);
        EXPECT_EQ(openedWindow.Left, 10.0);
        EXPECT_EQ(openedWindow.Bottom, 5.0);
        ASSERT_EQ(LayerCount, 1);
        const LayerRecord& r = LayerTable[1];
        EXPECT_EQ(r.Path, dir.file("old.shp"));
        EXPECT_EQ(r.ClassField, c.classField);
        EXPECT_EQ(r.ClassLast, c.classLast);
        EXPECT_EQ(r.ClassValue.back(), c.classValue);
        EXPECT_EQ(r.LabelRgb, c.label);
        // LabelColor is the same colour packed into one number. It must follow LabelRgb also when
        // that was filled from a default.
        EXPECT_EQ(r.LabelColor, RgbToLong(c.label));
        EXPECT_EQ(r.LabelForceSize, c.forceSize);
        EXPECT_EQ(r.LabelRefScale, c.refScale);
        // The fields after the gates are read at their right place.
        EXPECT_EQ(r.EditVertexWidth, 5);
        EXPECT_EQ(r.EditPenWidth, 1);
        EXPECT_EQ(r.NetPenRgb, (RgbTriplet{120, 121, 122}));
        EXPECT_EQ(r.SavedExtent.YMax, 4.f);
        EXPECT_TRUE(IsFeatureSelected(1, 1));
        EXPECT_TRUE(IsFeatureSelected(1, 5));
        EXPECT_FALSE(IsFeatureSelected(1, 2));
        EXPECT_EQ(spheroidUpperBound(), 23) << "no user systems in the file";
        // The independent reader agrees about the gates.
        auto f = readWithPython(file);
        EXPECT_EQ(f["Layers.0.ClassLast"], std::to_string(c.classLast));
        EXPECT_EQ(f["Layers.0.NetPenRgb.0"], "120");
        EXPECT_EQ(f["TrailingBytes"], "0");
    }
}

TEST_F(ProjectFileTest, VersionBelow117IsRefused) {
    // This layer is in the table before the open. LayerCount being 0 at the end shows that a
    // refused file still closes what was there.
    addLayer(ShapeTypeCode::Polygon);
    const std::string file = dir.file("ancient.qvx");
    // The rest of the file is complete, so the version number alone causes the refusal.
    writeHandBuiltProject(file, 1.16);
    openProject(file);
    EXPECT_EQ(LayerLoadResult, 1);
    EXPECT_EQ(log().back(), " *** Can not open an Old Version Prject : " + file + " *** ");
    EXPECT_EQ(LayerCount, 0);
    EXPECT_EQ(GetProjectPath(), "");
}

TEST_F(ProjectFileTest, BrokenFilesFailWithAMessageAndLeaveNoLayers) {
    addProjectLayer(1, dir.path().string(), 20);
    addProjectLayer(2, dir.path().string(), 20);
    SaveProject(dir.file("good.qvx"));
    const auto bytes = testing_support::readFileBytes(dir.file("good.qvx"));
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string description;
    };
    std::vector<Case> cases;
    // Cut in the middle of the second layer block.
    cases.push_back({"cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3),
                     "Input past end of file"});
    // A layer count far beyond what the file holds.
    auto huge = bytes;
    // The version takes bytes 0 to 7 and the layer count bytes 8 to 11, lowest byte first. These
    // four bytes make 2147483647.
    huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0x7F;
    cases.push_back({"huge count", huge, "Input past end of file"});
    auto negative = bytes;
    // Only the highest byte changes: the count of 2 becomes 0x80000002, which is -2147483646 as a
    // signed number.
    negative[11] = 0x80;
    cases.push_back({"negative count", negative, "Subscript out of range"});
    cases.push_back({"empty", {}, "Input past end of file"});
    // The first layer's path (the second counted text ending in .shp, after the layer's name) stored
    // 16 MiB long.
    auto longPath = bytes;
    std::int32_t longBytes = 0;
    int seen = 0;
    for (std::size_t at = 0; at + 4 < longPath.size(); ++at) {
        // The scan tries each byte offset, so the number may be unaligned and is copied out with
        // memcpy. Rejecting n below 5 also removes negative lengths before n is cast to size_t.
        std::int32_t n = 0;
        std::memcpy(&n, &longPath[at], 4);
        if (n < 5 || at + 4 + static_cast<std::size_t>(n) > longPath.size()) continue;
        const std::string text(longPath.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               longPath.begin() +
                                   static_cast<std::ptrdiff_t>(at + 4 + static_cast<std::size_t>(n)));
        // The counter goes up only for texts ending in .shp, because || stops at the first true
        // condition. The first match, the name, is skipped and the second, the path, is taken.
        if (text.size() < 4 || text.substr(text.size() - 4) != ".shp" || ++seen < 2) continue;
        // The stored length and the inserted bytes grow by the same 16777216, so the text really
        // is as long as it claims and the file does not end early. For layer1.shp the length
        // becomes 16777226.
        longBytes = (1 << 24) + n;
        std::memcpy(&longPath[at], &longBytes, 4);
        longPath.insert(longPath.begin() + static_cast<std::ptrdiff_t>(at + 4), std::size_t{1} << 24, '/');
        break;
    }
    // Fails if the loop found no path to lengthen, since the bytes would then still be those of
    // the good file.
    ASSERT_GT(longPath.size(), std::size_t{1} << 24);
    cases.push_back({"long path", longPath,
                     "A layer's stored path is longer than any path a file system holds (" +
                         std::to_string(longBytes) + " bytes)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllLayers();
        ClearLayerTable();
        const std::string file = dir.file(c.name + ".qvx");
        testing_support::writeFileBytes(file, c.bytes);
        openProject(file);
        EXPECT_EQ(LayerLoadResult, 1);
        EXPECT_EQ(log().back(), " *** Can not open Prject " + file + " : " + c.description + " *** ");
        EXPECT_EQ(LayerCount, 0);
        EXPECT_EQ(GetProjectPath(), "");
    }
    // A file that does not exist is reported in the same form as a damaged one, with its own
    // reason.
    openProject(dir.file("absent.qvx"));
    EXPECT_EQ(log().back(), " *** Can not open Prject " + dir.file("absent.qvx") + " : File not found *** ");
}

TEST_F(ProjectFileTest, DatumShiftsGoToTheSystemsThisProjectAppended) {
    AddSpheroidRecord("Mine", "MI", 6378137, 0, 298.257223563, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    SetDatumShift(24, 9, 9, 9, 0, 0, 0, 0);
    SaveProject(dir.file("p.qvx"));
    // Opened while the table already holds a user system of its own: the project's system lands at
    // 25 and takes its shift there; entry 24 keeps its own.
    ClearCoordinateSystems();
    // Clearing put the table's end back to 23, so this system takes 24, the index that Mine had
    // when it was saved. A shift applied by its old index would land on the wrong system.
    AddSpheroidRecord("Other", "OT", 6378137, 0, 298.257223563, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    SetDatumShift(24, 1, 1, 1, 0, 0, 0, 0);
    openProject(dir.file("p.qvx"));
    ASSERT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(spheroidUpperBound(), 25);
    EXPECT_EQ(SpheroidTable[24].Name, "Other");
    EXPECT_EQ(SpheroidTable[24].ShiftDX, 1);
    EXPECT_EQ(SpheroidTable[25].Name, "Mine");
    EXPECT_EQ(SpheroidTable[25].ShiftDX, 9);
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFileAndTheProjectDirty) {
    addProjectLayer(1, dir.path().string(), 1);
    SaveProject(dir.file("p.qvx"));
    const auto before = testing_support::readFileBytes(dir.file("p.qvx"));
    // A folder that does not exist cannot take the new file.
    ProjectModified = true;
    SaveProject(dir.file("nowhere/p.qvx"));
    EXPECT_EQ(LayerLoadResult, 1);
    EXPECT_TRUE(ProjectModified);
    ASSERT_GE(log().size(), 2u);
    // A failed save logs two lines: that it was cancelled, then the reason. The reason is
    // therefore last and the notice next to last.
    EXPECT_EQ(log()[log().size() - 2], " *** Save Project has been canceled *** ");
    EXPECT_EQ(log().back(), " *** Path not found *** ");
    EXPECT_EQ(testing_support::readFileBytes(dir.file("p.qvx")), before);
    // No temporary file is left beside the project.
    int files = 0;
    // The layers exist only in memory, so p.qvx is the one regular file expected here. A second
    // one would be a leftover of the failed save.
    for (const auto& e : fs::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    // A project file its owner made read-only, and a full disk: the reason is named.
    fs::permissions(dir.file("p.qvx"), fs::perms(0444));
    SaveProject(dir.file("p.qvx"));
    EXPECT_EQ(log()[log().size() - 2], " *** Save Project has been canceled *** ");
    EXPECT_EQ(log().back(),
              " *** The file " + dir.file("p.qvx") + " is read-only (mode 0444): it was not replaced *** ");
    EXPECT_EQ(testing_support::readFileBytes(dir.file("p.qvx")), before);
    testing_support::FullDisk disk;
    // The skip leaves the test at this point, after the checks for the missing folder and the
    // read-only file have already run.
    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    disk.fill(0);
    SaveProject((disk.path() / "p.qvx").string());
    disk.release();
    EXPECT_EQ(log()[log().size() - 2], " *** Save Project has been canceled *** ");
    EXPECT_EQ(log().back(), " *** The disk holding " + disk.path().string() + " is full *** ");
}

} // namespace
