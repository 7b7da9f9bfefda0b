// Layers edited and saved here, read next by GDAL (ogrinfo, its spatial filter) and pyshp: no
// spatial index of the old records survives, the header box holds every vertex, a deleted feature
// is skipped by them while it keeps its number here, and every polygon ring is closed.
#include "../support/ogr_features.h"
#include "lifecycle_fixture.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/geometry_edit.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace model;
using testing_support::runCommand;
namespace fs = std::filesystem;

namespace {

class SavedLayerInteropTest : public layer_test::LifecycleFixture {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        LifecycleFixture::SetUp();
        ClearShapeLayerFiles();
        ClearDbfModule();
        ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    }
    void TearDown() override {
        CloseAllLayers();
        ClearShapeLayerFiles();
        ClearDbfModule();
        LifecycleFixture::TearDown();
    }
    // A copy of tests/data/shp/<set>/<set>.shp with its side files, added as a layer.
    long addCopy(const std::string& set) {
        shp = dir.copyIn(testing_support::testDataDir() / "shp" / set / (set + ".shp"));
        AddLayerFromFile(shp);
        EXPECT_EQ(LayerLoadResult, 0) << shp;
        return LayerCount;
    }
    std::string pyshp(const std::string& expression) const {
        return runCommand("/usr/bin/python3 -c \"import shapefile; r = shapefile.Reader('" + shp +
                          "'); print(" + expression + ")\" 2>&1");
    }
    // ogrinfo's output for the arguments; its warnings go to `warnings`.
    std::string ogrinfo(const std::string& args, std::string& warnings) const {
        const std::string err = dir.file("ogr.err");
        const std::string out = runCommand("ogrinfo " + args + " '" + shp + "' 2>'" + err + "'");
        warnings = testing_support::readFileText(err);
        return out;
    }
    // The features ogrinfo lists (-al, optionally with a spatial filter).
    long ogrFeatures(const std::string& args, std::string& warnings) const {
        return testing_support::countOgrFeatures(ogrinfo("-al -q " + args, warnings));
    }
    std::string shp;
};

TEST_F(SavedLayerInteropTest, ASaveRemovesTheSpatialIndexOfTheOldRecords) {
    const long l = addCopy("nc");
    std::string warnings;
    ogrinfo("-q -sql 'CREATE SPATIAL INDEX ON nc'", warnings);
    ASSERT_TRUE(fs::exists(ChangeFileExt(shp, "qix")));
    // Feature 1 moves 20 degrees east, out of every old box.
    ShpFeature& f = LayerTable[l].Shape.Features[1];
    for (long p = 0; p < f.NumParts; ++p)
        for (ShpPoint& pt : f.Parts[static_cast<std::size_t>(p)].Points)
            pt.X += 20;
    RecalcFeatureExtent(l, 1);
    RecalcLayerExtent(l);
    lhost.messages.clear();
    ASSERT_TRUE(SaveLayerIfModified(l));

    EXPECT_FALSE(fs::exists(ChangeFileExt(shp, "qix")));
    EXPECT_EQ(lhost.messages, (std::vector<std::string>{"Removed the out-of-date spatial index nc.qix",
                                                        "Save Layer nc.shp"}));
    const std::string window = "-spat -70 30 -50 40";
    EXPECT_EQ(ogrFeatures(window, warnings), 1);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(pyshp("sum(1 for s in r.shapes() if s.bbox[0] <= -50 and s.bbox[2] >= -70)"), "1\n");
}

TEST_F(SavedLayerInteropTest, TheHeaderBoxHoldsEveryVertex) {
    // Every extreme of this layer lies between two singles, half of them nearer the inside one.
    const long l = addCopy("NY8_utm18");
    RecalcLayerExtent(l);
    ASSERT_TRUE(SaveLayerIfModified(l));
    EXPECT_EQ(pyshp("all(r.bbox[0] <= x <= r.bbox[2] and r.bbox[1] <= y <= r.bbox[3] "
                    "for s in r.shapes() for x, y in s.points)"),
              "True\n");
    // Still single precision, and no wider than the next single.
    EXPECT_EQ(
        pyshp(
            "[__import__('struct').unpack('f', __import__('struct').pack('f', v))[0] == v for v in r.bbox]"),
        "[True, True, True, True]\n");
    std::string warnings;
    // A thin window along the lowest vertex, below the box rounded to nearest (4649755.5).
    EXPECT_EQ(ogrFeatures("-spat 358000 4649755.3 481000 4649755.45", warnings), 1);
    EXPECT_EQ(warnings, "");
}

TEST_F(SavedLayerInteropTest, ADeletedFeatureIsSkippedByOtherProgramsAndKeepsItsNumberHere) {
    const long l = addCopy("nc");
    const std::string second = pyshp("r.record(1)['NAME']"), third = pyshp("r.record(2)['NAME']");
    const std::string name = third.substr(0, third.size() - 1);
    std::string warnings;
    // Deleted, undeleted while its geometry is still here, deleted again: each save in step.
    for (const bool deleted : {true, false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "undeleted");
        if (deleted)
            DeleteFeature(l, 2, true);
        else
            UndeleteFeature(l, 2, true);
        ASSERT_TRUE(SaveLayerIfModified(l));
        const long live = deleted ? 99 : 100;
        EXPECT_EQ(ogrFeatures("", warnings), live);
        EXPECT_EQ(ogrFeatures("-spat -85 33 -75 37", warnings), live);
        EXPECT_EQ(warnings, "");
        EXPECT_EQ(
            pyshp("len(r), len(r.records()), r.record(1) is None, r.record(2)['NAME'] == '" + name + "'"),
            "100 " + std::to_string(live) + (deleted ? " True" : " False") + " True\n");
    }

    // Read back here, the feature keeps its number and its row.
    CloseAllLayers();
    ClearLayerTable();
    AddLayerFromFile(shp);
    ASSERT_EQ(LayerLoadResult, 0);
    const long again = LayerCount;
    EXPECT_EQ(LayerTable[again].Shape.FeatureCount, 100);
    EXPECT_TRUE(IsFeatureDeleted(again, 2));
    EXPECT_FALSE(IsFeatureDeleted(again, 3));
    ReadDbfRecord(again, 1);
    EXPECT_EQ(GetDbfFieldText(again, 5).find(second.substr(0, second.size() - 1)), 0U);
    ReadDbfRecord(again, 2);
    EXPECT_EQ(GetDbfFieldText(again, 5).find(name), 0U);
}

TEST_F(SavedLayerInteropTest, AnUnclosedPolygonRingIsWrittenClosed) {
    const long l = addCopy("nc");
    const std::string before = pyshp("[(s.parts, s.points) for s in r.shapes()]");
    // Every ring of every feature loses its closing vertex in memory.
    for (long i = 1; i <= LayerTable[l].Shape.FeatureCount; ++i) {
        ShpFeature& f = LayerTable[l].Shape.Features[static_cast<std::size_t>(i)];
        for (long p = 0; p < f.NumParts; ++p) {
            f.Parts[static_cast<std::size_t>(p)].NumPoints -= 1;
            f.NumPoints -= 1;
        }
    }
    LayerTable[l].Shape.ShapesModified = true;
    ASSERT_TRUE(SaveLayerIfModified(l));

    std::string warnings;
    EXPECT_EQ(ogrFeatures("", warnings), 100);
    EXPECT_EQ(warnings.find("Non closed ring"), std::string::npos) << warnings;
    EXPECT_EQ(pyshp("[(s.parts, s.points) for s in r.shapes()]"), before);
}

} // namespace
