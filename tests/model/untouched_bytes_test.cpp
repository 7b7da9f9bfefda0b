// What nobody edited stays as the files hold it: zero padding after the last record of a .shp read
// without its index is no record, a ring stored without its closing vertex is written back as it
// was read while another feature is edited, and a value typed and typed back saves nothing.
#include "layer_set_save_fixture.h"
#include "shapefile_bytes.h"

#include <iterator>

namespace {

class UntouchedBytesTest : public LayerSetSaveTest {
protected:
    static std::vector<std::uint8_t> bytesOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// 100 zero bytes after the last record and no .shx: 243 features, nothing unread, and the set
// saves with an added feature as GDAL and pyshp read it.
TEST_F(UntouchedBytesTest, ZeroPaddingAfterTheLastRecordIsNoRecord) {
    addCopy("naturalearth_cities", dir.path());
    CloseAllLayers();
    for (std::size_t padding : {100u, 4u}) {
        SCOPED_TRACE(padding);
        const fs::path shpFile = ChangeFileExt(shp, "shp");
        auto bytes = bytesOf(shpFile);
        bytes.insert(bytes.end(), padding, 0);
        writeBytes(shpFile, bytes);
        fs::remove(ChangeFileExt(shp, "shx"));
        const long l = reopen();
        EXPECT_EQ(LayerTable[l].Shape.FeatureCount, 243);
        EXPECT_FALSE(logged("could not be read")) << testing::PrintToString(log());
        EXPECT_FALSE(logged("records for")) << testing::PrintToString(log());
        editShapesAndTable(l);
        SaveLayerCmd(l);
        EXPECT_EQ(log().back(), "Save Layer naturalearth_cities.shp");
        expectAdded();
        // Back to the 243 cities for the next case.
        CloseAllLayers();
        addCopy("naturalearth_cities", dir.path());
        CloseAllLayers();
    }
}

// Record 1 is a ring stored open (four vertices, the first not repeated), record 2 a closed square;
// an edit of record 2 leaves record 1's bytes as they were.
TEST_F(UntouchedBytesTest, ARingStoredOpenIsWrittenBackAsItWasRead) {
    using namespace shapefile_bytes;
    const Bytes open = multiPart(5, {0, 0, 2, 2}, {0}, 4, {0, 0, 0, 2, 2, 2, 2, 0});
    const Bytes closed = multiPart(5, {5, 5, 6, 6}, {0}, 5, {5, 5, 5, 6, 6, 6, 6, 5, 5, 5});
    const Pair files = pair(5, {open, closed}, {0, 0, 6, 6});
    shp = (dir.path() / "rings.shp").string();
    writeBytes(shp, files.shp);
    writeBytes(ChangeFileExt(shp, "shx"), files.shx);
    AddLayerFromFile(shp);
    ASSERT_EQ(LayerLoadResult, 0);
    const long l = LayerCount;
    InsertVertex(l, 2, 0, 1, 5, 5.5, 0, 0);
    LayerTable[l].Shape.ShapesModified = true;
    SaveLayerCmd(l);
    ASSERT_EQ(log().back(), "Save Layer rings.shp");
    const auto written = bytesOf(shp);
    const std::size_t record1 = 8 + open.size();
    ASSERT_GE(written.size(), 100 + record1);
    EXPECT_TRUE(std::equal(files.shp.begin() + 100, files.shp.begin() + 100 + record1, written.begin() + 100))
        << "record 1 rewritten";
    EXPECT_EQ(ogrFeatures(), 2);
}

// A value typed and typed back: the save writes nothing and says so.
TEST_F(UntouchedBytesTest, AValueTypedBackSavesNothing) {
    const long l = addCopy("naturalearth_cities", dir.path());
    const auto sums = checksums(dir.path());
    ReadDbfRecord(l, 0);
    const std::string stored = GetFieldBytes(l, 1);
    SetFieldValue(l, 1, "Elsewhere");
    CommitDbfRecord(l, 0);
    ReadDbfRecord(l, 0);
    SetFieldBytes(l, 1, stored);
    CommitDbfRecord(l, 0);
    SaveLayerCmd(l);
    EXPECT_EQ(log().back(), NoChangesToSaveLine("naturalearth_cities.shp")) << testing::PrintToString(log());
    EXPECT_EQ(checksums(dir.path()), sums);
    EXPECT_FALSE(LayerTable[l].Table.TableModified);
}

// GDAL's attribute index beside a table that was written would hide the edited rows from its
// queries: it goes with the save and the log says so; an unchanged table keeps it.
TEST_F(UntouchedBytesTest, AWrittenTableTakesGdalsAttributeIndexAway) {
    const long l = addCopy("naturalearth_cities", dir.path());
    for (const char* ext : {"idm", "ind"})
        testing_support::writeFileText(ChangeFileExt(shp, ext), "index of another program");
    SaveLayerCmd(l);
    EXPECT_TRUE(fs::exists(ChangeFileExt(shp, "idm")));
    ReadDbfRecord(l, 0);
    SetFieldValue(l, 1, "Elsewhere");
    CommitDbfRecord(l, 0);
    SaveLayerCmd(l);
    EXPECT_FALSE(fs::exists(ChangeFileExt(shp, "idm")));
    EXPECT_FALSE(fs::exists(ChangeFileExt(shp, "ind")));
    EXPECT_TRUE(
        logged("Removed the out-of-date attribute index naturalearth_cities.idm, naturalearth_cities.ind"))
        << testing::PrintToString(log());
}

} // namespace
