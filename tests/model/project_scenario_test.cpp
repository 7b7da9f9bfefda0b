// Real layers through the whole lifecycle: added from their files, changed, saved in a project,
// closed, and opened again from the project.

#include "../support/recording_progress_panel.h"
#include "lifecycle_fixture.h"
#include "project_test_support.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/geometry_edit.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"

#include <algorithm>
#include <filesystem>

using namespace model;
namespace fs = std::filesystem;

namespace {

// Works on copies of the test data in the fixture's temporary folder, so a test may rename, delete
// or damage its files. Layers are numbered from 1 to LayerCount in LayerTable, in the order they
// were added.
class ProjectScenarioTest : public layer_test::FileLifecycleFixture {
protected:
    // The files of a folder of tests/data/shp copied into folder; returns folder/set.shp.
    std::string copy(const std::string& set, const std::string& folder) {
        // An existing folder is accepted here, so several sets can share one project folder. Their
        // file names must differ, though: copy_file without options throws when the target is
        // already there, and so does copying the same set twice into one folder.
        fs::create_directories(folder);
        const fs::path source = testing_support::testDataDir() / "shp" / set;
        for (const auto& e : fs::directory_iterator(source))
            fs::copy_file(e.path(), fs::path(folder) / e.path().filename());
        // The path is built from the set's name and is not checked. For a set such as "alltypes",
        // whose files have other names, the caller ignores it and names the file itself.
        return (fs::path(folder) / (set + ".shp")).string();
    }
    void add(const std::string& path) {
        AddLayerFromFile(path);
        // A failed ASSERT leaves only this helper, not the test that called it, so tests that
        // index LayerTable afterwards assert LayerCount first.
        ASSERT_EQ(LayerLoadResult, 0) << path;
    }
    void clearProject() {
        // Puts the model back to an empty start, so whatever a test finds after OpenProject was
        // read from the project and the layer files. The projection belongs to the test host and
        // has to be reset separately.
        CloseAllLayers();
        ClearLayerTable();
        ClearCoordinateSystems();
        lhost.projection = StartMapProjection;
    }
};

TEST_F(ProjectScenarioTest, ThreeRealLayersComeBackFromTheProject) {
    const std::string proj = dir.file("proj");
    // The order matters: the first layer added decides the projection, and the check for 0 below
    // needs the one in degrees to come first.
    add(copy("nc", proj));                        // polygons, degrees
    add(copy("naturalearth_cities", proj));       // points
    // Kept outside the project's folder, so the path comparison after opening covers a layer
    // beside the project file as well as one elsewhere.
    add(copy("fylk-val", dir.file("elsewhere"))); // polylines in UTM metres
    ASSERT_EQ(LayerCount, 3);
    EXPECT_EQ(lhost.projection[0], 0) << "the first layer is geographic";
    EXPECT_EQ(LayerTable[1].Name, "nc.shp");
    EXPECT_EQ(LayerTable[2].ClassPenWidth[0], 3) << "point layers draw with a wider pen";
    EXPECT_EQ(LayerTable[2].SelPenWidth, 3);
    EXPECT_EQ(LayerTable[3].ClassPenWidth[0], 1);
    EXPECT_EQ(ActiveLayer, 3);
    for (long k = 1; k <= 3; ++k) {
        EXPECT_EQ(LayerTable[k].LoadState, LayerShapeLoaded);
        // Overwrites the pen widths, so the checks of the defaults stand before this loop. The
        // layer number is the seed: VertexSize becomes 5, 6 and 7, and settings given to the wrong
        // layer show up.
        layer_test::fillSavedSettings(k, static_cast<int>(k));
    }
    SelectFeature(1, 1);
    SelectFeature(1, 57);
    SelectFeature(1, 100);
    SelectFeature(2, 7);
    // Takes the last feature, so the end of the feature range is covered as well as its start and
    // middle.
    SelectFeature(3, LayerTable[3].Shape.FeatureCount);
    lhost.window = {900, 700, -85, 37, -75, 33};
    std::vector<LayerRecord> saved;
    // The copies are taken after the settings and selections are in place and before clearProject
    // empties the table. They are what the reopened layers are measured against.
    for (long k = 1; k <= 3; ++k)
        saved.push_back(LayerTable[k]);

    SaveProject(proj + "/scenario.qvx");
    ASSERT_EQ(LayerLoadResult, 0) << log().back();
    clearProject();
    ASSERT_EQ(LayerCount, 0);

    double l = 0, t = 0, r = 0, b = 0;
    OpenProject(proj + "/scenario.qvx", 1, 1, l, t, r, b);
    ASSERT_EQ(LayerLoadResult, 0) << log().back();
    // Left and bottom come from the window set before saving: of -85, 37, -75, 33 the first
    // returns in l and the last in b.
    EXPECT_EQ(l, -85);
    EXPECT_EQ(b, 33);
    ASSERT_EQ(LayerCount, 3);
    for (long k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const LayerRecord& got = LayerTable[k];
        // The vector counts from 0 and the table from 1, so layer 1 is compared with saved[0].
        const LayerRecord& e = saved[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(got.LoadState, LayerShapeLoaded);
        EXPECT_EQ(got.Path, e.Path);
        EXPECT_EQ(got.Shape.FeatureCount, e.Shape.FeatureCount);
        layer_test::expectSavedFieldsEqual(got, e);
        EXPECT_EQ(got.SelBits, e.SelBits) << "every selection bit";
        // The header holds the extent in double precision, so it is narrowed to float before the
        // exact comparison. A value such as 0.1 differs between the two precisions and would fail
        // otherwise.
        EXPECT_EQ(got.SavedExtent.XMax, static_cast<float>(e.Shape.ShpHeader.Xmax));
        EXPECT_TRUE(got.Table.TableLoaded);
    }
    EXPECT_TRUE(IsFeatureSelected(1, 57));
    EXPECT_EQ(CountSelectedFeatures(1), 3);
    EXPECT_EQ(CountSelectedFeatures(2), 1);
    // Filling the table from a project must not count as a change to it, although layers, settings
    // and selections were all set on the way.
    EXPECT_FALSE(ProjectModified);
}

TEST_F(ProjectScenarioTest, MovedProjectFolderOpensWithEveryLayer) {
    const std::string proj = dir.file("before");
    add(copy("nc", proj));
    add(copy("naturalearth_cities", proj));
    add(copy("fylk-val", proj));
    SelectFeature(3, 2);
    SaveProject(proj + "/p.qvx");
    ASSERT_EQ(LayerLoadResult, 0);
    clearProject();
    // After the rename no path under "before" exists any more, so the layers can load only if they
    // are looked for relative to where the project file is now.
    fs::rename(proj, dir.file("after"));
    double l = 0, t = 0, r = 0, b = 0;
    OpenProject(dir.file("after/p.qvx"), 1, 1, l, t, r, b);
    ASSERT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(LayerCount, 3);
    for (long k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(LayerTable[k].LoadState, LayerShapeLoaded);
        // Loading is not enough: the path kept in each record must name the new folder as well.
        EXPECT_EQ(GetFileDir(LayerTable[k].Path), dir.file("after/"));
    }
    EXPECT_TRUE(IsFeatureSelected(3, 2));
}

TEST_F(ProjectScenarioTest, FirstProjectedLayerSwitchesToMetresAndMissingTablesAreCreated) {
    const std::string folder = dir.file("d");
    add(copy("fylk-val", folder));
    EXPECT_EQ(lhost.projection[0], 1);
    // A shapefile without a table gets one with the single field "ID".
    copy("alltypes", dir.file("all"));
    // The table has to go before the layer is added, because it is the opening that creates the
    // replacement.
    fs::remove(dir.file("all/point.dbf"));
    add(dir.file("all/point.shp"));
    EXPECT_EQ(LayerTable[2].Table.FieldCount, 1);
    // Only the first two characters are compared, so whatever may follow them in the stored name
    // does not matter.
    EXPECT_EQ(LayerTable[2].Table.Fields[1].FieldName.substr(0, 2), "ID");
    lhost.projection = StartMapProjection;
    add(copy("nc", dir.file("n")));
    EXPECT_EQ(lhost.projection[0], 0) << "a later layer never switches";
}

// A copy of alltypes/polygon.shp whose header names another shape type.
std::string retypedPolygonFile(const testing_support::TempDir& dir, const std::string& name,
                               std::int32_t type) {
    const fs::path source = testing_support::testDataDir() / "shp" / "alltypes" / "polygon.shp";
    auto bytes = testing_support::readFileBytes(source);
    for (int k = 0; k < 4; ++k) // header bytes 32..35: the shape type, little-endian
        bytes[32 + k] = static_cast<std::uint8_t>(type >> (8 * k));
    const std::string shp = dir.file(name + ".shp");
    testing_support::writeFileBytes(shp, bytes);
    // The index is copied but no .dbf is, so a layer opened from this file starts without a table.
    // The tests below depend on that: one looks at which table gets created, another puts its own
    // damaged one there.
    fs::copy_file(source.parent_path() / "polygon.shx", dir.file(name + ".shx"));
    return shp;
}

TEST_F(ProjectScenarioTest, ImageFootprintFilesAreRefusedAndMaskLayersGetTheirTable) {
    // One good layer is in place first, so the refusal can be seen to leave the count and the
    // table's upper bound at 1, with no empty slot behind.
    add(copy("nc", dir.file("n")));
    AddLayerFromFile(retypedPolygonFile(dir, "footprints", ShapeTypeCode::RasterImage));
    EXPECT_EQ(LayerLoadResult, 2);
    EXPECT_EQ(LayerCount, 1);
    EXPECT_EQ(LayerTable.upperBound(), 1);
    // The refusal must come before the step that creates a lacking table, or a stray .dbf would be
    // left beside the user's file.
    EXPECT_FALSE(fs::exists(dir.file("footprints.dbf")));

    AddLayerFromFile(retypedPolygonFile(dir, "mask", ShapeTypeCode::MaskLayer));
    ASSERT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(LayerCount, 2);
    EXPECT_GT(LayerTable[2].Table.FieldCount, 1) << "the mask-layout table, not the single ID field";
}

TEST_F(ProjectScenarioTest, AnUnreadableTableIsNeverReplacedWhenTheLayerOpens) {
    // A table whose header is cut short: the user's colours and label texts may still be in it.
    const std::vector<std::uint8_t> damaged{3, 1, 1, 1, 9, 0, 0, 0, 0xFF, 0x7F, 1, 0};
    const struct {
        const char* name;
        // Both types are tried because a lacking table is created in a different layout for each,
        // and neither way may write over a file that exists.
        std::int32_t type;
    } cases[] = {{"plain", ShapeTypeCode::Polygon}, {"mask", ShapeTypeCode::MaskLayer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = retypedPolygonFile(dir, c.name, c.type);
        const std::string dbf = ChangeFileExt(shp, "dbf");
        testing_support::writeFileBytes(dbf, damaged);
        // Messages are emptied for each case, so the count of exactly 1 below belongs to this file
        // alone.
        lhost.messages.clear();
        AddLayerFromFile(shp);
        EXPECT_NE(LayerLoadResult, 0);
        EXPECT_EQ(LayerCount, 0);
        // Byte for byte the same: the failed opening has neither rewritten nor extended the file.
        EXPECT_EQ(testing_support::readFileBytes(dbf), damaged);
        EXPECT_EQ(
            std::count(log().begin(), log().end(),
                       " *** Table " + std::string(c.name) + ".dbf cannot be read, it is left as it is *** "),
            1);
    }
}

TEST_F(ProjectScenarioTest, SavingTheProjectSavesModifiedLayersFirst) {
    const std::string proj = dir.file("p");
    add(copy("nc", proj));
    // Taken before the deletion. SavedCount must still equal it afterwards, because a deleted
    // feature keeps its record and its number.
    const long n = LayerTable[1].Shape.FeatureCount;
    DeleteFeature(1, 2, true);
    ASSERT_TRUE(LayerTable[1].Shape.ShapesModified);
    SaveProject(proj + "/p.qvx");
    ASSERT_EQ(LayerLoadResult, 0);
    EXPECT_FALSE(LayerTable[1].Shape.ShapesModified);
    EXPECT_EQ(LayerTable[1].SavedCount, n);
    EXPECT_NE(std::find(log().begin(), log().end(), "Save Layer nc.shp"), log().end());
    EXPECT_FALSE(IsLayerBusy(1));
    // The deleted feature is a null record on disk: reopened, it is still deleted.
    clearProject();
    double l = 0, t = 0, r = 0, b = 0;
    OpenProject(proj + "/p.qvx", 1, 1, l, t, r, b);
    ASSERT_EQ(LayerCount, 1);
    EXPECT_TRUE(IsFeatureDeleted(1, 2));
}

TEST_F(ProjectScenarioTest, ATableThatCannotBeSavedFailsEverySaveAboveIt) {
    const std::string proj = dir.file("p");
    add(copy("nc", proj));
    ReadDbfRecord(1, 0);
    SetFieldValue(1, 1, "12345");
    // The record is read, changed and committed in that order; the commit leaves TableModified
    // set, which gives the saves below something to write.
    CommitDbfRecord(1, 0);
    ASSERT_TRUE(LayerTable[1].Table.TableModified);
    // The table cannot be replaced any more: a folder stands where it was.
    fs::remove(proj + "/nc.dbf");
    fs::create_directory(proj + "/nc.dbf");
    const std::string canceled = " *** Save Layer nc.shp has been canceled *** ";
    const struct {
        const char* name;
        std::function<void()> save;
    } saves[] = {{"SaveLayerIfModified", [] { SaveLayerIfModified(1); }},
                 {"SaveLayerCmd", [] { SaveLayerCmd(1); }},
                 {"SaveProject", [&] { SaveProject(proj + "/p.qvx"); }}};
    // The three saves can share one edit, since each failure leaves the table modified for the
    // next. Messages and LayerLoadResult are reset so that no pass sees the result of the one
    // before.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        lhost.messages.clear();
        LayerLoadResult = 0;
        save.save();
        EXPECT_EQ(std::count(log().begin(), log().end(), canceled), 1);
        EXPECT_EQ(std::count(log().begin(), log().end(), "Save Layer nc.shp"), 0);
        EXPECT_TRUE(LayerTable[1].Table.TableModified) << "the edit is still waiting to be saved";
        EXPECT_FALSE(IsLayerBusy(1));
    }
    // From here on the checks describe the last pass, so SaveProject must stay the last entry of
    // the list.
    EXPECT_EQ(LayerLoadResult, 1);
    EXPECT_EQ(log()[log().size() - 2], " *** Save Project has been canceled *** ");
    EXPECT_EQ(log().back(), " *** Layer nc.shp has not been saved *** ");
    EXPECT_FALSE(fs::exists(proj + "/p.qvx")) << "a failed save writes no project";
    EXPECT_TRUE(ProjectModified);
    // Closing the project with Yes to saving keeps it open and says nothing of a saved project.
    ProjectPath = proj + "/p.qvx";
    lhost.answers = {HostAnswer::Yes};
    EXPECT_FALSE(CloseProjectAsk());
    // The messages were last cleared before the SaveProject pass, so this count covers that failed
    // save and the refused closing together.
    EXPECT_EQ(std::count(log().begin(), log().end(), "Save Project p.qvx"), 0);
}

TEST_F(ProjectScenarioTest, ReopeningALayerKeepsItsSettingsAndSelection) {
    add(copy("naturalearth_cities", dir.file("c")));
    LayerTable[1].VertexSize = 9;
    SelectFeature(1, 4);
    LayerTable[1].Name = "Capitals";
    // Reopening from the same path reads the files again over the existing record: the vertex size
    // and the selection stay, while the name "Capitals" gives way to the file's name.
    OpenLayerFile(1, LayerTable[1].Path);
    ASSERT_EQ(LayerLoadResult, 0);
    EXPECT_EQ(LayerTable[1].VertexSize, 9);
    EXPECT_TRUE(IsFeatureSelected(1, 4));
    EXPECT_EQ(LayerTable[1].Name, "naturalearth_cities.shp");
    EXPECT_EQ(lhost.legends, std::vector<long>{1});
    EXPECT_EQ(lhost.refreshedItems.back(), 1);
}

TEST_F(ProjectScenarioTest, MissingLayerFileDoesNotFailTheProject) {
    const std::string proj = dir.file("p");
    add(copy("nc", proj));
    add(copy("naturalearth_cities", proj));
    SaveProject(proj + "/p.qvx");
    clearProject();
    // Only the .shp goes, and only after the project is saved, so the project still lists a layer
    // it cannot load.
    fs::remove(proj + "/nc.shp");
    double l = 0, t = 0, r = 0, b = 0;
    OpenProject(proj + "/p.qvx", 1, 1, l, t, r, b);
    EXPECT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(LayerCount, 2);
    // The layer keeps its place as number 1 although it is not loaded, so the one after it is
    // still number 2.
    EXPECT_EQ(LayerTable[1].LoadState, LayerNotLoaded);
    EXPECT_EQ(LayerTable[2].LoadState, LayerShapeLoaded);
}

// A long open shows its progress and stops where the user asks (Terminate All Running Functions
// sets the stop of every busy layer): while it runs every layer of the project is busy, so no other
// function takes one; the layers not reached stay in the project, unread; nothing stays busy.
TEST_F(ProjectScenarioTest, AnOpenShowsProgressAndStopsWhereTheUserAsks) {
    const std::string proj = dir.file("p");
    add(copy("nc", proj));
    add(copy("naturalearth_cities", proj));
    add(copy("fylk-val", proj));
    SaveProject(proj + "/p.qvx");
    clearProject();
    int yields = 0;
    std::vector<bool> busyAtFirstYield;
    lhost.onYield = [&] {
        // Acts on the first yield only. The busy state is noted before the stop is set, and stops
        // go just to layers that are busy, as the user's command does.
        if (++yields != 1) return;
        for (long k = 1; k <= LayerCount; ++k) {
            busyAtFirstYield.push_back(IsLayerBusy(k));
            if (IsLayerBusy(k)) SetLayerStop(k, true);
        }
    };
    testing_support::RecordingProgressPanel panel;
    double l = 0, t = 0, r = 0, b = 0;
    OpenProject(proj + "/p.qvx", 1, 1, l, t, r, b, &panel);
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    lhost.onYield = nullptr;
    EXPECT_EQ(LayerLoadResult, 0);
    ASSERT_EQ(LayerCount, 3);
    EXPECT_EQ(busyAtFirstYield, std::vector<bool>(3, true));
    // The stop was asked for during the first yield, yet layer 1 is complete: the opening ends
    // between layers, which leaves 2 of 3 unread, as the message says.
    EXPECT_EQ(LayerTable[1].LoadState, LayerShapeLoaded);
    EXPECT_EQ(LayerTable[2].LoadState, LayerNotLoaded);
    EXPECT_EQ(LayerTable[3].LoadState, LayerNotLoaded);
    EXPECT_TRUE(std::any_of(log().begin(), log().end(), [](const std::string& m) {
        return m == " *** Open Project p.qvx has been stopped: 2 of its 3 layers are left in it without "
                    "their files read *** ";
    }));
    for (long k = 1; k <= 3; ++k) {
        EXPECT_FALSE(IsLayerBusy(k));
        // A stop request left behind would outlive the opening it was meant for, so it must be
        // cleared along with the busy state.
        EXPECT_FALSE(IsLayerStopRequested(k));
    }
    EXPECT_EQ(panel.texts, std::vector<std::string>{"Open Project"});
    EXPECT_EQ(panel.values.back(), 1);
    EXPECT_FALSE(panel.visible);
}

} // namespace
