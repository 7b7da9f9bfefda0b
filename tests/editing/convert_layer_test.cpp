// Whole layers converted into new shapefiles, read back by pyshp and GDAL: every family and M/Z
// form, grouping with sums against SQLite, a stopped run, and the refusals.
#include "convert_fixture.h"

#include "editing/convert_feature.h"
#include "editing/convert_layer.h"
#include "editing/selection_operations.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/measures.h"
#include "model/prj_writer.h"
#include "model/shape_layer_files.h"
#include "model/spheroid_table.h"
#include "platform/do_events.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace editing_test {
namespace {

using testing_support::RecordingProgressPanel;
using testing_support::runCommand;

class ConvertLayerTest : public ConvertFixture {
protected:
    void TearDown() override {
        platform::setDoEventsHook({});
        ConvertFixture::TearDown();
    }
    static std::string oracle(const std::string& args) {
        return runCommand("/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) +
                          "/tests/editing/convert_oracle.py " + args + " 2>&1");
    }
    static std::string data(const std::string& rel) {
        return (testing_support::testDataDir() / rel).string();
    }
    long load(const std::string& path) {
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0) << path;
        return model::LayerCount;
    }
    // MakeConvertShapeFile and ConvertLayerShapes as the window runs them.
    void convert(long layer, const std::string& out, long type, int criteria = 1, int groupField = -1,
                 int mode = 0) {
        editing::MakeConvertShapeFile(layer, out, type);
        ASSERT_EQ(model::ShpIOError, 0);
        ASSERT_EQ(model::DbfError, 0);
        editing::ConvertLayerShapes(layer, out, criteria, &panel, groupField, mode);
    }
    RecordingProgressPanel panel;
};

TEST_F(ConvertLayerTest, EveryFamilyAndMeasureFormReadsBackAsConverted) {
    const std::vector<std::string> sources = {"shp/alltypes/point.shp",
                                              "shp/alltypes/pointm.shp",
                                              "shp/alltypes/multipoint.shp",
                                              "shp/alltypes/multipointz.shp",
                                              "shp/alltypes/polygonz.shp",
                                              "shp/alltypes/polylinem.shp",
                                              "shp/alltypes/polygon.shp",
                                              "shp/storms/storms_xyz_feature.shp",
                                              "shp/storms/storms_xyzm_feature.shp"};
    const long types[] = {1, 3, 5, 8, 21, 23, 25, 28, 11, 13, 15, 18};
    std::string listing;
    for (const std::string& s : sources) {
        const long layer = load(data(s));
        long live = 0;
        for (long r = 1; r <= model::LayerTable[layer].Shape.FeatureCount; ++r)
            if (!model::IsFeatureDeleted(layer, r)) ++live;
        for (long type : types) {
            SCOPED_TRACE(s + " to " + std::to_string(type));
            const std::string out = dir.file(model::GetFileBaseName(s) + "_" + std::to_string(type) + ".shp");
            convert(layer, out, type);
            // Records are counted, not the features a split into points makes.
            EXPECT_EQ(editing::ConvertedCount, live);
            EXPECT_EQ(panel.status, std::to_string(live) +
                                        " Features have been Converted Successfully to Layer " +
                                        model::GetFileTitle(out));
            EXPECT_FALSE(model::IsLayerBusy(layer));
            EXPECT_TRUE(temporaryFiles().empty());
            listing += data(s) + " " + out + " " + std::to_string(type) + "\n";
        }
    }
    testing_support::writeFileText(dir.file("matrix.txt"), listing);
    const std::string report = oracle("matrix " + dir.file("matrix.txt"));
    EXPECT_EQ(report, "checked " + std::to_string(sources.size() * std::size(types)) + "\n");
}

TEST_F(ConvertLayerTest, DeletedAndUnselectedRecordsGiveNothing) {
    const long layer = load(dir.copyIn(data("shp/alltypes/point.shp")));
    model::DeleteFeature(layer, 2, true);
    const std::string all = dir.file("all.shp"), selected = dir.file("selected.shp");
    convert(layer, all, 8);
    EXPECT_EQ(editing::ConvertedCount, 2);
    model::SelectFeature(layer, 3);
    convert(layer, selected, 1, 2);
    EXPECT_EQ(editing::ConvertedCount, 1);
    EXPECT_EQ(oracle("count " + all), "2\n");
    EXPECT_EQ(oracle("count " + selected), "1\n");
}

TEST_F(ConvertLayerTest, GroupedPointsBecomeOneLinePerKeyWithTheSqliteSums) {
    const std::string source = dir.file("pts.shp");
    ASSERT_EQ(oracle("make-points " + source + " 400 37 7"), "");
    const long layer = load(source);
    const std::string out = dir.file("grouped.shp");
    convert(layer, out, 3, 1, 1, editing::ConvertAddAttributes);
    EXPECT_EQ(oracle("group " + source + " " + out), "groups 37\n");
    EXPECT_EQ(editing::ConvertedCount, 37);
}

// A table whose page only its language-driver byte names (201, Windows-1251; no .cpg): the copy,
// plain or grouped, says the same page, and GDAL reads its names and values as in the source.
TEST_F(ConvertLayerTest, TheCopyNamesThePageOfItsTexts) {
    const long layer = load(data("tables/gdal/cities_ldid201.shp"));
    for (int group : {-1, 1}) {
        SCOPED_TRACE(group);
        const std::string out = dir.file("copy" + std::to_string(group + 1) + ".shp");
        convert(layer, out, 8, 1, group, editing::ConvertAddAttributes);
        const auto dbf = testing_support::readFileBytes(model::ChangeFileExt(out, "dbf"));
        ASSERT_GT(dbf.size(), 32U);
        EXPECT_EQ(static_cast<unsigned char>(dbf[29]), 201);
        EXPECT_EQ(
            runCommand("ogrinfo -q -fid 0 '" + out + "' 2>&1 | grep ГОРОД"),
            runCommand("ogrinfo -q -fid 0 '" + data("tables/gdal/cities_ldid201.shp") + "' | grep ГОРОД"));
    }
}

TEST_F(ConvertLayerTest, AStoppedRunWritesACompleteFileOfTheRecordsDone) {
    const long layer = load(data("shp/storms/storms_xyz_feature.shp"));
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 30) model::SetLayerStop(layer, true);
    });
    const std::string out = dir.file("half.shp");
    convert(layer, out, 13);
    EXPECT_EQ(editing::ConvertedCount, 30);
    EXPECT_EQ(panel.status, "30 Features have been Converted Successfully to Layer half.shp");
    EXPECT_EQ(oracle("count " + out), "30\n");
    EXPECT_FALSE(model::IsLayerBusy(layer));
}

TEST_F(ConvertLayerTest, RefusalsLeaveEveryFileAsItWas) {
    const std::string shp = dir.copyIn(data("shp/alltypes/polygon.shp"));
    const long layer = load(shp);
    const std::string other = dir.copyIn(data("shp/alltypes/polyline.shp"));
    load(other);
    std::vector<std::vector<std::uint8_t>> before;
    for (const char* ext : {"shp", "shx", "dbf"})
        before.push_back(testing_support::readFileBytes(model::ChangeFileExt(other, ext)));

    // Onto a loaded layer's files (another layer's, then the source's own).
    for (const std::string& target : {other, model::ChangeFileExt(shp, "dbf")}) {
        editing::MakeConvertShapeFile(layer, target, 3);
        EXPECT_EQ(model::ShpIOError, 1);
        EXPECT_EQ(model::DbfError, 1);
    }
    editing::ConvertLayerShapes(layer, other, 1, &panel, -1, 0);
    ASSERT_FALSE(editHost.messages.empty());
    EXPECT_EQ(editHost.messages.back(), editing::ConvertCanceledNotice);
    std::size_t k = 0;
    for (const char* ext : {"shp", "shx", "dbf"})
        EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(other, ext)), before[k++]) << ext;

    // Into a folder that does not exist.
    editing::MakeConvertShapeFile(layer, dir.file("missing/new.shp"), 3);
    EXPECT_EQ(model::ShpIOError, 1);
    EXPECT_EQ(model::DbfError, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// A layer converted to UTM and not yet saved owes its new .prj: a copy made from it declares the
// system its coordinates are in (once the old geographic .prj, which GDAL read as degrees with an
// extent in metres). GDAL takes the copy back to WGS 84 onto the layer's old extent in degrees.
TEST_F(ConvertLayerTest, ACopyOfAConvertedLayerTakesThePrjItOwes) {
    model::ClearCoordinateSystems();
    std::string shp;
    for (const char* ext : {"shp", "shx", "dbf", "prj"})
        shp = dir.copyIn(data(std::string("shp/nc/nc.") + ext));
    const long layer = load(model::ChangeFileExt(shp, "shp"));
    const model::ShpFileHeader degrees = model::LayerTable[layer].Shape.ShpHeader;
    // What the coordinate conversion does to the layer: its vertices in UTM 17 N metres, the .prj
    // of that system owed to its next save.
    for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
        model::FeatureLatLongToUTM(layer, f, 17, false, model::WGS84System);
    model::RecalcLayerExtent(layer);
    model::SetPendingPrj(layer, model::UtmPrjText(model::WGS84System, 17, false));

    const std::string out = dir.file("lines.shp");
    convert(layer, out, 3);
    ASSERT_TRUE(editHost.messages.empty() || editHost.messages.back() != editing::ConvertCanceledNotice);
    EXPECT_TRUE(model::HasPendingPrj(layer)) << "the layer's own files still owe it";
    const std::string back = dir.file("back.shp");
    int rc = 0;
    const std::string info = runCommand(
        "ogr2ogr -t_srs EPSG:4326 '" + back + "' '" + out + "' && ogrinfo -so '" + back + "' back 2>&1", &rc);
    ASSERT_EQ(rc, 0) << info;
    const std::size_t at = info.find("Extent: (");
    ASSERT_NE(at, std::string::npos) << info;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Extent: (%lf, %lf) - (%lf, %lf)", &xmin, &ymin, &xmax, &ymax),
              4);
    // Each edge of the extent is the edge of some vertex, converted and back (ogrinfo gives 6 decimals).
    EXPECT_NEAR(xmin, degrees.Xmin, 2e-6);
    EXPECT_NEAR(ymin, degrees.Ymin, 2e-6);
    EXPECT_NEAR(xmax, degrees.Xmax, 2e-6);
    EXPECT_NEAR(ymax, degrees.Ymax, 2e-6);
    model::ClearCoordinateSystems();
}

} // namespace
} // namespace editing_test
