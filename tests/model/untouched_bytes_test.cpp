// What nobody edited stays as the files hold it: zero padding after the last record of a .shp read
// without its index is no record, a ring stored without its closing vertex is written back as it
// was read while another feature is edited, and a value typed and typed back saves nothing.
#include "layer_set_save_fixture.h"
#include "shapefile_bytes.h"

#include <cmath>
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

// Rings of size n around (x0, 0), the first vertex repeated at the end where closed.
std::vector<double> ringOf(std::int32_t n, double x0, bool closed) {
    std::vector<double> xy;
    const std::int32_t distinct = closed ? n - 1 : n;
    for (std::int32_t k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * (k % distinct) / distinct;
        xy.push_back(x0 + std::cos(a));
        xy.push_back(std::sin(a));
    }
    return xy;
}

// Record 1 holds rings stored open (the first vertex not repeated) among closed ones, record 2 a
// closed square; an edit of record 2 leaves record 1's bytes as they were. In the large record the
// rings cross the boundaries of the pieces its vertices are read in.
TEST_F(UntouchedBytesTest, ARingStoredOpenIsWrittenBackAsItWasRead) {
    using namespace shapefile_bytes;
    struct Ring {
        std::int32_t n;
        bool closed;
    };
    const std::vector<std::vector<Ring>> cases = {
        {{4, false}},
        {{8190, true}, {10, false}, {9000, false}, {5, true}, {3, false}},
    };
    for (const std::vector<Ring>& rings : cases) {
        SCOPED_TRACE(rings.size());
        std::vector<std::int32_t> starts;
        std::vector<double> xy;
        for (const Ring& r : rings) {
            starts.push_back(static_cast<std::int32_t>(xy.size() / 2));
            const std::vector<double> ring = ringOf(r.n, 3.0 * static_cast<double>(starts.size()), r.closed);
            xy.insert(xy.end(), ring.begin(), ring.end());
        }
        const auto n = static_cast<std::int32_t>(xy.size() / 2);
        const Bytes open =
            multiPart(5, {0, -1, 3.0 * static_cast<double>(rings.size()) + 1, 1}, starts, n, xy);
        const Bytes closed = multiPart(5, {5, 5, 6, 6}, {0}, 5, {5, 5, 5, 6, 6, 6, 6, 5, 5, 5});
        const Pair files = pair(5, {open, closed}, {0, -1, 20, 6});
        CloseAllLayers();
        shp = (dir.path() / "rings.shp").string();
        for (const char* ext : {"shp", "shx", "dbf"})
            fs::remove(ChangeFileExt(shp, ext));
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
        EXPECT_TRUE(
            std::equal(files.shp.begin() + 100, files.shp.begin() + 100 + record1, written.begin() + 100))
            << "record 1 rewritten";
        EXPECT_EQ(ogrFeatures(), 2);
    }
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

// Z layers GDAL wrote without M blocks: an inserted vertex leaves every record without one, so GDAL
// still reads the layer as Z only and the records nobody edited keep their bytes.
TEST_F(UntouchedBytesTest, AZOnlyLayerStaysZOnlyThroughAVertexEdit) {
    for (const char* set : {"ogr_polylinez", "ogr_multipointz", "ogr_pointz"}) {
        SCOPED_TRACE(set);
        for (const char* ext : {"shp", "shx", "dbf"})
            fs::copy_file(testing_support::testDataDir() / "shp" / (std::string(set) + "." + ext),
                          dir.path() / (std::string(set) + "." + ext), fs::copy_options::overwrite_existing);
        shp = (dir.path() / (std::string(set) + ".shp")).string();
        const std::string type =
            testing_support::runCommand("ogrinfo -so -al '" + shp + "' | grep Geometry:");
        const auto before = bytesOf(shp);
        AddLayerFromFile(shp);
        ASSERT_EQ(LayerLoadResult, 0);
        const long l = LayerCount;
        ShpFeature& f = LayerTable[l].Shape.Features.at(1);
        const ShpPoint first = f.Parts.at(0).Points[0];
        if (std::string(set) == "ogr_pointz")
            f.Parts.at(0).Points[0].X += 1;
        else
            InsertVertex(l, 1, 0, 1, first.X + 0.5, first.Y, 0, 7);
        LayerTable[l].Shape.ShapesModified = true;
        SaveLayerCmd(l);
        ASSERT_EQ(log().back(), "Save Layer " + std::string(set) + ".shp");
        EXPECT_EQ(testing_support::runCommand("ogrinfo -so -al '" + shp + "' | grep Geometry:"), type);
        // One vertex more in record 1 (X, Y and Z: 24 bytes); the records after it keep their bytes.
        const auto after = bytesOf(shp);
        ASSERT_EQ(after.size(), before.size() + (std::string(set) == "ogr_pointz" ? 0u : 24u));
        EXPECT_TRUE(std::equal(before.end() - 12, before.end(), after.end() - 12));
        CloseAllLayers();
    }
}

} // namespace
