// A layer's save writes its .shp, .shx and .dbf together or changes no file: on real layers in a
// folder whose .shp cannot be replaced (chattr +i), in a folder where nothing can be created and on
// a disk that fills up, every file is byte-identical to before and the log says "canceled"; once
// the fault is gone the same save writes the whole set, which pyshp and GDAL read. Shapes that did
// not change are not rewritten, a null record read from another program's file stays a live row,
// and a save under another name never writes into the layer's own files.
#include "../support/ogr_features.h"
#include "lifecycle_fixture.h"

#include "../support/full_disk.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/geometry_edit.h"
#include "model/layer_set_save.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

using namespace model;
using testing_support::runCommand;
namespace fs = std::filesystem;

namespace {

// Every file of a folder with its SHA-256, but the filler of a full disk and the table's edit
// copy (a scratch file of its own, "qvx….tmp", whose bytes are not the layer's).
std::map<std::string, std::string> checksums(const fs::path& folder) {
    std::map<std::string, std::string> sums;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "filler.bin" && e.path().extension() != ".tmp")
            sums[e.path().filename().string()] =
                runCommand("sha256sum '" + e.path().string() + "' | cut -c1-64");
    return sums;
}

// chattr +i on a file or folder for the scope (root may write anywhere else; not on a tmpfs).
class Immutable {
public:
    explicit Immutable(const std::string& path) : path_(path) {
        int code = 0;
        runCommand("chattr +i '" + path_ + "' 2>&1", &code);
        ok_ = code == 0;
    }
    ~Immutable() { runCommand("chattr -i '" + path_ + "' 2>&1"); }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

class LayerSetSaveTest : public layer_test::FileLifecycleFixture {
protected:
    // The set tests/data/shp/<set>/<set>.* copied into folder and added as a layer.
    long addCopy(const std::string& set, const fs::path& folder) {
        for (const auto& e : fs::directory_iterator(testing_support::testDataDir() / "shp" / set))
            fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
        shp = (folder / (set + ".shp")).string();
        AddLayerFromFile(shp);
        EXPECT_EQ(LayerLoadResult, 0) << shp;
        return LayerCount;
    }
    // What ADD FEATURE does: a new point feature with its blank row, named in field 1.
    void addPointFeature(long l, double x, double y, const std::string& name) {
        AddNewFeature(l);
        const long n = LayerTable[l].Shape.FeatureCount;
        AddPart(l, n);
        AppendBlankRecord(l, n - 1);
        AppendVertex(l, n, 0, x, y, 0, 0);
        LayerTable[l].Shape.ShapesModified = true;
        ReadDbfRecord(l, n - 1);
        SetFieldValue(l, 1, name);
        CommitDbfRecord(l, n - 1);
    }
    std::string pyshp(const std::string& expression) const {
        return runCommand("/usr/bin/python3 -c \"import shapefile; r = shapefile.Reader('" + shp +
                          "', encoding='latin-1'); print(" + expression + ")\" 2>&1");
    }
    long ogrFeatures() const {
        return testing_support::countOgrFeatures(runCommand("ogrinfo -al -q '" + shp + "' 2>/dev/null"));
    }
    std::string shp;
};

// An added feature whose save fails leaves every file as it was and the layer unsaved; the next
// save writes shapes and table together.
TEST_F(LayerSetSaveTest, AFailedSaveChangesNoFileAndTheNextSaveWritesTheWholeSet) {
    testing_support::FullDisk disk;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Immutable>()> fault; // null for the full disk
        bool fullDisk;
    };
    const Case cases[] = {
        {"unreplaceable .shp", [this] { return std::make_unique<Immutable>(shp); }, false},
        {"folder where nothing can be made",
         [this] { return std::make_unique<Immutable>(fs::path(shp).parent_path().string()); }, false},
        {"disk with room for the rows, not for a new .shp", nullptr, true},
    };
    const struct {
        const char* name;
        std::function<void(long)> save;
    } saves[] = {{"SaveLayerCmd", SaveLayerCmd},
                 {"SaveLayerIfModified", [](long i) { SaveLayerIfModified(i); }}};
    for (const Case& c : cases)
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            CloseAllLayers();
            ClearLayerTable();
            InitLayerModule();
            const fs::path folder = c.fullDisk ? disk.path() / save.name : dir.path() / c.name / save.name;
            fs::create_directories(folder);
            const long l = addCopy("naturalearth_cities", folder);
            const long before = LayerTable[l].Shape.FeatureCount;
            addPointFeature(l, 6.5, 46.5, "Added");
            const auto sums = checksums(folder);
            lhost.messages.clear();
            {
                std::unique_ptr<Immutable> fault;
                if (c.fault) {
                    fault = c.fault();
                    ASSERT_TRUE(fault->ok());
                } else {
                    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
                    disk.fill(fs::file_size(ChangeFileExt(shp, "dbf")) + 4096);
                }
                save.save(l);
                disk.release();
            }
            EXPECT_EQ(log().back(), " *** Save Layer naturalearth_cities.shp has been canceled *** ");
            EXPECT_EQ(checksums(folder), sums) << "no file changed, no file left behind";
            EXPECT_TRUE(LayerTable[l].Shape.ShapesModified);
            EXPECT_TRUE(LayerTable[l].Table.TableModified);

            save.save(l);
            EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
            EXPECT_FALSE(LayerTable[l].Shape.ShapesModified);
            EXPECT_FALSE(LayerTable[l].Table.TableModified);
            const std::string n = std::to_string(before + 1);
            EXPECT_EQ(pyshp("len(r.shapes()), len(r.records()), r.record(" + std::to_string(before) + ")[0]"),
                      n + " " + n + " Added\n");
            EXPECT_EQ(ogrFeatures(), before + 1);
        }
}

// Table edits alone rewrite only the .dbf: the .shp, its index and a spatial index stay as they were.
TEST_F(LayerSetSaveTest, ATableEditLeavesTheUnchangedShapesAndTheirIndexAlone) {
    const long l = addCopy("world", dir.path());
    testing_support::writeFileText(ChangeFileExt(shp, "sbn"), "index");
    const auto sums = checksums(dir.path());
    ReadDbfRecord(l, 2);
    SetFieldValue(l, 2, "Renamed");
    CommitDbfRecord(l, 2);
    {
        // The .shp cannot be replaced, and need not be.
        Immutable fixed(shp);
        ASSERT_TRUE(fixed.ok());
        SaveLayerCmd(l);
    }
    EXPECT_EQ(log().back(), "Save Layer world.shp");
    auto after = checksums(dir.path());
    EXPECT_NE(after["world.dbf"], sums.at("world.dbf"));
    after["world.dbf"] = sums.at("world.dbf");
    EXPECT_EQ(after, sums);
    EXPECT_EQ(testing_support::readFileBytes(ChangeFileExt(shp, "dbf")).back(), 0x1A) << "end mark kept";
    EXPECT_EQ(pyshp("r.record(2)[1]"), "Renamed\n");

    // Saving the unchanged layer again writes nothing at all.
    const auto saved = checksums(dir.path());
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Save Layer world.shp");
    EXPECT_EQ(checksums(dir.path()), saved);
}

// A null record of another program is a feature without geometry, not a deletion.
TEST_F(LayerSetSaveTest, ANullRecordFromAFileStaysALiveRowThroughAnUnrelatedEdit) {
    const long l = addCopy("trin_inca_pl03", dir.path());
    ASSERT_EQ(LayerTable[l].Shape.FeatureCount, 3);
    ASSERT_TRUE(IsFeatureDeleted(l, 3));
    ReadDbfRecord(l, 1);
    SetFieldValue(l, 5, "9");
    CommitDbfRecord(l, 1);
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), "Save Layer trin_inca_pl03.shp");
    EXPECT_EQ(pyshp("len(r.records()), [s.shapeType for s in r.shapes()], r.record(1)[4]"),
              "3 [5, 5, 0] 9\n");
    EXPECT_EQ(ogrFeatures(), 3);

    // The same record once the shapes are saved too, and a feature deleted here is flagged.
    DeleteFeature(l, 1, true);
    SaveLayerCmd(l);
    EXPECT_EQ(pyshp("len(r), len(r.records()), r.record(0) is None, r.shape(2).shapeType"), "3 2 True 0\n");
    EXPECT_EQ(ogrFeatures(), 2);
}

// SAVE LAYER x AS X.SHP: another name, even one that differs only in letter case, is another set.
TEST_F(LayerSetSaveTest, ASaveUnderAnotherNameNeverWritesTheLayersOwnFiles) {
    const long l = addCopy("world", dir.path());
    const auto sums = checksums(dir.path());
    DeleteFeature(l, 1, true);
    const std::string copy = dir.file("WORLD.SHP");
    EXPECT_EQ(SaveAsTarget(l, copy, "dbf"), dir.file("WORLD.DBF"));
    ASSERT_TRUE(SaveLayerFileSetAs(l, copy));
    auto after = checksums(dir.path());
    for (const char* name : {"WORLD.SHP", "WORLD.SHX", "WORLD.DBF"})
        EXPECT_EQ(after.erase(name), 1U) << name;
    EXPECT_EQ(after, sums) << "the original stays as it was";
    const std::string original = shp;
    shp = copy;
    EXPECT_EQ(ogrFeatures(), 176);
    shp = original;
    EXPECT_EQ(ogrFeatures(), 177);
}

// A save under another name that fails leaves no part of the new set.
TEST_F(LayerSetSaveTest, AFailedSaveUnderAnotherNameLeavesNoPartialSet) {
    testing_support::FullDisk disk;
    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const long l = addCopy("world", disk.path());
    const auto sums = checksums(disk.path());
    disk.fill(fs::file_size(shp) + 8192); // room for the new .shp and .shx, not the table
    EXPECT_FALSE(SaveLayerFileSetAs(l, (disk.path() / "copy.shp").string()));
    disk.release();
    EXPECT_EQ(checksums(disk.path()), sums);
}

} // namespace
