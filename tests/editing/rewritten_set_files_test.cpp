// The files around a layer set that a conversion or Remove Deleted Features writes, as GDAL and pyshp
// read them: the source's .prj and no side file of the replaced set, no spatial index of the old
// records, temporary names that never meet a user's file, group sums that never overflow into a
// wrong number, and "no data" where a source has no M.
#include "../support/ogr_features.h"
#include "convert_fixture.h"

#include "editing/convert_feature.h"
#include "editing/convert_layer.h"
#include "editing/selection_operations.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"

#include "../support/recording_progress_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editing_test {
namespace {

using testing_support::readFileBytes;
using testing_support::runCommand;
namespace fs = std::filesystem;

class RewrittenSetFilesTest : public ConvertFixture {
protected:
    void SetUp() override {
        ConvertFixture::SetUp();
        ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    }
    static std::string data(const std::string& set) {
        return (testing_support::testDataDir() / "shp" / set / (set + ".shp")).string();
    }
    // The files of a data set copied into the folder under another name; returns its .shp.
    std::string copyAs(const std::string& set, const std::string& name) const {
        for (const auto& e : fs::directory_iterator(testing_support::testDataDir() / "shp" / set))
            if (e.path().stem() == set)
                fs::copy_file(e.path(), dir.path() / (name + e.path().extension().string()));
        return dir.file(name + ".shp");
    }
    long load(const std::string& path) {
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0) << path;
        return model::LayerCount;
    }
    void convert(long layer, const std::string& out, long type, int groupField = -1, int mode = 0) {
        editing::MakeConvertShapeFile(layer, out, type);
        ASSERT_EQ(model::ShpIOError, 0);
        editing::ConvertLayerShapes(layer, out, 1, &panel, groupField, mode);
    }
    static std::string pyshp(const std::string& shp, const std::string& expression) {
        return runCommand("/usr/bin/python3 -c \"import shapefile; r = shapefile.Reader('" + shp +
                          "'); print(" + expression + ")\" 2>&1");
    }
    // ogrinfo's output for the arguments, its warnings in `warnings`.
    std::string ogrinfo(const std::string& shp, const std::string& args, std::string& warnings) const {
        const std::string err = dir.file("ogr.err");
        const std::string out = runCommand("ogrinfo " + args + " '" + shp + "' 2>'" + err + "'");
        warnings = testing_support::readFileText(err);
        return out;
    }
    long ogrFeatures(const std::string& shp, const std::string& args, std::string& warnings) const {
        return testing_support::countOgrFeatures(ogrinfo(shp, "-al -q " + args, warnings));
    }
    void spatialIndex(const std::string& shp) {
        std::string warnings;
        ogrinfo(shp, "-q -sql 'CREATE SPATIAL INDEX ON " + fs::path(shp).stem().string() + "'", warnings);
        ASSERT_TRUE(fs::exists(model::ChangeFileExt(shp, "qix")));
    }
    testing_support::RecordingProgressPanel panel;
};

TEST_F(RewrittenSetFilesTest, AConvertedSetHasTheSourcesPrjAndNoSideFileOfTheSetItReplaces) {
    const long nc = load(dir.copyIn(data("nc")));
    // The set replaced: UTM data with a .prj, a code page and spatial indexes of its own.
    const std::string out = copyAs("NY8_utm18", "out");
    spatialIndex(out);
    for (const char* ext : {"sbn", "sbx", "cpg"})
        testing_support::writeFileText(model::ChangeFileExt(out, ext), "old");
    convert(nc, out, 3);

    EXPECT_EQ(readFileBytes(model::ChangeFileExt(out, "prj")), readFileBytes(dir.file("nc.prj")));
    for (const char* ext : {"sbn", "sbx", "qix", "cpg"})
        EXPECT_FALSE(fs::exists(model::ChangeFileExt(out, ext))) << ext;
    std::string warnings;
    EXPECT_NE(ogrinfo(out, "-so -al", warnings).find("NAD27"), std::string::npos);
    EXPECT_EQ(ogrFeatures(out, "-spat -85 33 -75 37", warnings), 100);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(pyshp(out, "len(r.shapes())"), "100\n");

    // A source without a .prj gives a set without one.
    const std::string plain = dir.copyIn(testing_support::testDataDir() / "shp" / "alltypes" / "polygon.shp");
    ASSERT_FALSE(fs::exists(model::ChangeFileExt(plain, "prj")));
    convert(load(plain), out, 3);
    EXPECT_FALSE(fs::exists(model::ChangeFileExt(out, "prj")));
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(RewrittenSetFilesTest, TemporaryNamesNeverMeetAUsersFile) {
    // A loaded layer named as the old working set of "dest.shp", and a user's set named as the old
    // working set of Remove Deleted Features on nc.
    const std::string loaded = copyAs("NY8_utm18", "dest.qvx");
    load(loaded);
    const std::string user = copyAs("NY8_utm18", "nc.qvx");
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& shp : {loaded, user})
        for (const char* ext : {"shp", "shx", "dbf"})
            before.push_back(readFileBytes(model::ChangeFileExt(shp, ext)));

    const std::string shp = dir.copyIn(data("nc"));
    spatialIndex(shp);
    const long nc = load(shp);
    convert(nc, dir.file("dest.shp"), 3);
    EXPECT_EQ(pyshp(dir.file("dest.shp"), "len(r.shapes())"), "100\n");
    model::DeleteFeature(nc, 2, true);
    model::DeleteFeature(nc, 4, true);
    editing::RemoveDeletedFeatures(nc);

    std::size_t k = 0;
    for (const std::string& set : {loaded, user})
        for (const char* ext : {"shp", "shx", "dbf"})
            EXPECT_EQ(readFileBytes(model::ChangeFileExt(set, ext)), before[k++]) << set << " " << ext;
    EXPECT_TRUE(temporaryFiles().empty());
    // The packed layer has no index of its old records.
    EXPECT_FALSE(fs::exists(model::ChangeFileExt(shp, "qix")));
    std::string warnings;
    EXPECT_EQ(ogrFeatures(shp, "-spat -85 33 -75 37", warnings), 98);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(pyshp(shp, "len(r)"), "98\n");
}

TEST_F(RewrittenSetFilesTest, AGroupSumThatDoesNotFitItsFieldIsLoggedAndNeverStoredWrong) {
    const std::string source = dir.file("pts.shp");
    ASSERT_EQ(
        runCommand("/usr/bin/python3 -c \"import shapefile\n"
                   "w = shapefile.Writer('" +
                   source +
                   "', shapeType=1)\n"
                   "w.field('KEY', 'C', 4)\nw.field('POP', 'N', 5)\n"
                   "for i, (k, v) in enumerate([('A', 60000), ('A', 50000), ('A', 3), ('B', 7), ('B', 8)]):\n"
                   "    w.point(i, i)\n    w.record(k, v)\nw.close()\" 2>&1"),
        "");
    const long layer = load(source);
    const std::string out = dir.file("sums.shp");
    convert(layer, out, 8, 1, editing::ConvertAddAttributes);
    EXPECT_EQ(pyshp(out, "[rec['POP'] for rec in r.records()]"), "[None, 15]\n");
    std::string warnings;
    EXPECT_NE(ogrinfo(out, "-al -q", warnings).find("POP (Integer) = (null)"), std::string::npos);
    bool logged = false;
    for (const std::string& line : editHost.messages)
        logged = logged || line.find("does not fit Field POP") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RewrittenSetFilesTest, AZTypeMadeFromASourceWithoutMHasNoDataMs) {
    const long nc = load(dir.copyIn(data("nc")));
    const std::string out = dir.file("nc_z.shp");
    convert(nc, out, 15);
    std::string warnings;
    EXPECT_NE(ogrinfo(out, "-so -al", warnings).find("Geometry: 3D Polygon"), std::string::npos);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(pyshp(out, "{m for s in r.shapes() for m in s.m}"), "{None}\n");
}

} // namespace
} // namespace editing_test
