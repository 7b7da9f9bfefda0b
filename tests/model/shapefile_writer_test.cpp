// The writer and the save operations: record layouts, placeholders dropped or kept, the packed
// save with its selection bits, CreateShapeFile, and saves that fail, which must leave the old
// files and the layer as they were.
#include "../support/test_support.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "shapefile_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace model;
using namespace shapefile_bytes;
using testing_support::readFileBytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

// Reads a big-endian 32-bit integer, the byte order of the file code, the file length, the record
// headers and the .shx entries. The bytes 00 00 27 0A give 9994. Each byte is widened to unsigned
// before the shift, so a high byte of 0x80 or more does not overflow an int. The index is not
// checked: the caller must know that four bytes follow it.
std::int32_t be32At(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                     std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]});
}
// The little-endian counterpart, for the header's version and shape type and for the integers
// inside a record's content.
std::int32_t le32At(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                     std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24);
}

// Works on layer 1 of the global layer table, which SetUp rebuilds so that no test sees another's
// features, open files or selection. Tests build a layer in memory or from bytes, save it, then
// check the raw bytes, the layer's state, or what a fresh read gives.
class ShapefileWriter : public ::testing::Test {
protected:
    void SetUp() override {
        ClearShapeLayerFiles();
        ClearFileServices();
        ClearLayerTable();
        InitSelBitMasks();
        // ResizeLayerTable takes no size, so the count is set before it; layer 1 must exist before
        // its record is cleared.
        LayerCount = 1;
        ResizeLayerTable();
        ClearLayerRecord(1);
    }
    // Runs after each test body, so an operation that leaves a file registered as open fails the
    // test that called it.
    void TearDown() override { EXPECT_TRUE(OpenShapeFiles.empty()) << "a shape file was left open"; }

    LayerShpState& shape() { return LayerTable[1].Shape; }
    // Features are numbered from 1 and the number is used as the index unshifted; at() throws for
    // one beyond the store. Parts, by contrast, count from 0.
    ShpFeature& feature(long r) { return shape().Features.at(static_cast<std::size_t>(r)); }

    // A loaded layer of the given type built through the store.
    void newLayer(long type) {
        ClearLayerRecord(1);
        // SaveShapeLayer refuses a layer that is not loaded, so a layer built in memory must be
        // marked as loaded by hand.
        LayerTable[1].LoadState = LayerShapeLoaded;
        shape().WorkShapeType = type;
        shape().ShpHeader.ShapeType = static_cast<std::int32_t>(type);
        shape().ShpHeader.Version = 1000;
        AllocFeatures(1, 0);
    }
    long addLine(std::vector<std::vector<std::pair<double, double>>> parts) {
        AddNewFeature(1);
        // The new feature is the last one, so the count after adding it is its number.
        long r = shape().FeatureCount;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            AddPart(1, r);
            for (auto [x, y] : parts[p])
                AppendVertex(1, r, static_cast<long>(p), x, y, 0, 0);
        }
        return r;
    }
    void reopen(const std::string& path) {
        // Dropping the layer in memory first makes sure that later checks see what the file holds.
        // LoadState is not set here: a test that saves after reopening sets it itself.
        ClearLayerRecord(1);
        OpenShapeLayer(1, path);
        ASSERT_EQ(ShpIOError, 0);
    }

    TempDir dir;
};

} // namespace

TEST_F(ShapefileWriter, LayerWithoutFeaturesIsTwoHeaders) {
    newLayer(5);
    SaveShapeLayer(1, dir.file("e.shp"));
    ASSERT_EQ(ShpIOError, 0);
    for (const char* name : {"e.shp", "e.shx"}) {
        Bytes b = readFileBytes(dir.path() / name);
        // A shapefile header is 100 bytes, and its length field counts 16-bit words, hence 50.
        // With no records the .shx is the same size as the .shp.
        ASSERT_EQ(b.size(), 100u) << name;
        EXPECT_EQ(be32At(b, 0), 9994);
        EXPECT_EQ(be32At(b, 24), 50);
        EXPECT_EQ(le32At(b, 28), 1000);
        EXPECT_EQ(le32At(b, 32), 5);
    }
    EXPECT_FALSE(shape().ShpOpen || shape().ShxOpen);
}

TEST_F(ShapefileWriter, CreateShapeFileMakesAHeaderOnlyShpAndDropsTheOldSet) {
    writeFileBytes(dir.path() / "n.shx", Bytes(108, 1));
    writeFileBytes(dir.path() / "n.dbf", Bytes(40, 1));
    // The name is given with .dbf, yet the file made is n.shp: the extension passed in does not
    // decide what is created.
    CreateShapeFile(1, dir.file("n.dbf"), 3);
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_TRUE(shape().ShpOpen);
    EXPECT_EQ(shape().WorkShapeType, 3);
    EXPECT_EQ(shape().FeatureCount, 0);
    // The file is still open here, so the header must already have reached the disk, not just a
    // buffer.
    Bytes b = readFileBytes(dir.path() / "n.shp");
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(be32At(b, 24), 50);
    EXPECT_EQ(le32At(b, 32), 3);
    EXPECT_FALSE(fs::exists(dir.path() / "n.shx"));
    EXPECT_FALSE(fs::exists(dir.path() / "n.dbf"));
    CloseShapeFiles(1);
    EXPECT_FALSE(shape().ShpOpen);
    CloseShapeFiles(1); // nothing open: nothing happens

    // Opened while still open from its creation: an empty layer, and nothing left open.
    CreateShapeFile(1, dir.file("n.shp"), 5);
    OpenShapeLayer(1, dir.file("n.shp"));
    EXPECT_EQ(ShpIOError, 0);
    EXPECT_EQ(shape().FeatureCount, 0);
    EXPECT_EQ(shape().WorkShapeType, 5);

    // A .shp that cannot be made leaves the other files alone.
    writeFileBytes(dir.path() / "m.dbf", Bytes(40, 1));
    CreateShapeFile(1, (dir.path() / "no-such-folder" / "m.shp").string(), 3);
    EXPECT_EQ(ShpIOError, 1);
    EXPECT_FALSE(shape().ShpOpen);
}

TEST_F(ShapefileWriter, DeletedFeatureIsANullRecordAndStaysNull) {
    newLayer(3);
    addLine({{{0, 0}, {1, 1}}});
    addLine({{{2, 2}, {3, 3}}});
    // Setting the type to 0 is what deletes a feature; its parts and vertices are still in memory
    // when the save runs.
    feature(1).ShapeType = 0;
    SaveShapeLayer(1, dir.file("d.shp"));
    ASSERT_EQ(ShpIOError, 0);
    Bytes shp = readFileBytes(dir.path() / "d.shp");
    Bytes shx = readFileBytes(dir.path() / "d.shx");
    // The first .shx entry follows the 100-byte header: an offset of 50 words, then a content
    // length of 2. The null record takes 8 bytes of header and 4 of content, 6 words in all, so
    // the second record starts at word 56.
    EXPECT_EQ(be32At(shx, 100), 50);
    EXPECT_EQ(be32At(shx, 104), 2); // the null record's content: its type alone
    EXPECT_EQ(be32At(shx, 108), 56);
    EXPECT_EQ(le32At(shp, 108), 0);
    EXPECT_EQ(be32At(shp, 24) * 2, static_cast<std::int32_t>(shp.size()));
    reopen(dir.file("d.shp"));
    // The deleted feature keeps its place in an ordinary save, so the line after it is still
    // feature 2.
    EXPECT_EQ(feature(1).ShapeType, 0);
    EXPECT_EQ(feature(1).NumParts, 0);
    EXPECT_EQ(feature(2).ShapeType, 3);
}

TEST_F(ShapefileWriter, DeletedPartsTakeNoRoomAndStartsAreRecomputed) {
    newLayer(3);
    long r = addLine({{{0, 0}, {1, 1}, {2, 2}}, {{5, 5}, {6, 6}}, {{3, 3}, {4, 4}}});
    feature(r).Parts[1].NumPoints = 0; // deleted part, vertices kept
    // The feature's total has to follow the part's count: 3 + 2 + 2 points less the 2 deleted
    // leave 5.
    feature(r).NumPoints = 5;
    SaveShapeLayer(1, dir.file("p.shp"));
    ASSERT_EQ(ShpIOError, 0);
    // The save also updates the starts in memory. Part 0 has 3 points and the emptied part adds
    // none, so parts 1 and 2 both start at 3.
    EXPECT_EQ(feature(r).Parts[1].Start, 3);
    EXPECT_EQ(feature(r).Parts[2].Start, 3);
    Bytes shp = readFileBytes(dir.path() / "p.shp");
    const std::size_t c = 108; // content of record 1
    // In words: 22 for type, box and the two counts, 2 for each part start and 8 for each XY pair,
    // which makes 66.
    EXPECT_EQ(be32At(shp, 104), 22 + 2 * 2 + 8 * 5);
    EXPECT_EQ(le32At(shp, c + 36), 2); // P
    EXPECT_EQ(le32At(shp, c + 40), 5); // N
    EXPECT_EQ(le32At(shp, c + 44), 0);
    EXPECT_EQ(le32At(shp, c + 48), 3);
    reopen(dir.file("p.shp"));
    ASSERT_EQ(feature(1).NumParts, 2);
    // The emptied part is not in the file, so the former part 2, starting at X 3, comes back as
    // part 1.
    EXPECT_EQ(feature(1).Parts[1].Points[0].X, 3);
}

TEST_F(ShapefileWriter, MultiPatchEmptiedPartLeavesNoTrace) {
    // Starts 0, 3 and 4 over 5 points give parts of 3, 1 and 1 points. The middle one holds only
    // the point (9, 9), which makes any leftover of it easy to spot.
    const Box b{0, 0, 1, 1};
    Pair p = pair(31, {multiPart(31, b, {0, 3, 4}, 5, {0, 0, 1, 0, 0, 1, 9, 9, 1, 1},
                                 {0, 9, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 5})});
    writeFileBytes(dir.path() / "m.shp", p.shp);
    writeFileBytes(dir.path() / "m.shx", p.shx);
    reopen(dir.file("m.shp"));
    LayerTable[1].LoadState = LayerShapeLoaded;
    feature(1).Parts[1].NumPoints = 0;
    feature(1).NumPoints = 4;
    SaveShapeLayer(1, dir.file("out.shp"));
    ASSERT_EQ(ShpIOError, 0);
    Bytes shp = readFileBytes(dir.path() / "out.shp");
    const std::size_t c = 108;
    // The fixed 38 words are the 22 of a plain record plus 8 each for the Z and M ranges. A part
    // takes 4 words, start and type, and a point 16: 8 for XY, 4 for Z, 4 for M. The total is 110.
    EXPECT_EQ(be32At(shp, 104), 38 + 4 * 2 + 16 * 4);
    EXPECT_EQ(le32At(shp, c + 36), 2);
    EXPECT_EQ(le32At(shp, c + 44), 0);
    EXPECT_EQ(le32At(shp, c + 48), 3);
    EXPECT_EQ(le32At(shp, c + 52), 0); // part types of parts 0 and 2
    EXPECT_EQ(le32At(shp, c + 56), 5);
    reopen(dir.file("out.shp"));
    EXPECT_EQ(feature(1).NumPoints, 4);
    EXPECT_EQ(feature(1).Parts[1].Points[0].X, 1);
    EXPECT_EQ(feature(1).Parts[1].PartFlag, 5);
}

// A Z record the file holds without its optional M section is written without one (GDAL would read a
// layer with M sections as ZM); one made here carries it.
TEST_F(ShapefileWriter, AZRecordReadWithoutItsMSectionIsWrittenWithoutOne) {
    const Box b{0, 0, 1, 1};
    // The last list is the Z range 5 to 6 followed by the two Z values; nothing is given for M.
    Pair p = pair(13, {multiPart(13, b, {0}, 2, {0, 0, 1, 1}, {5, 6, 5, 6})});
    writeFileBytes(dir.path() / "z.shp", p.shp);
    writeFileBytes(dir.path() / "z.shx", p.shx);
    reopen(dir.file("z.shp"));
    LayerTable[1].LoadState = LayerShapeLoaded;
    SaveShapeLayer(1, dir.file("out.shp"));
    ASSERT_EQ(ShpIOError, 0);
    Bytes shp = readFileBytes(dir.path() / "out.shp");
    // The M section (8 words of range, 4 per vertex) left out.
    EXPECT_EQ(be32At(shp, 104), 38 + 2 + 16 * 2 - 8 - 4 * 2);
    EXPECT_EQ(shp.size(), 100u + 8 + 2 * 56);

    newLayer(13);
    AddNewFeature(1);
    AddPart(1, 1);
    AppendVertex(1, 1, 0, 0, 0, 0, 5);
    AppendVertex(1, 1, 0, 1, 1, 0, 6);
    SaveShapeLayer(1, dir.file("made.shp"));
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(be32At(readFileBytes(dir.path() / "made.shp"), 104), 38 + 2 + 16 * 2);
}

TEST_F(ShapefileWriter, PackedSaveRenumbersRecordsAndSelectionBits) {
    newLayer(1);
    for (double x : {1.0, 2.0, 3.0, 4.0}) {
        AddNewFeature(1);
        AppendVertex(1, shape().FeatureCount, 0, x, x, 0, 0);
    }
    SaveShapeLayer(1, dir.file("k.shp"));
    ASSERT_EQ(ShpIOError, 0);
    // Features 1, 2 and 4 are selected and 2 is then deleted, so the packed records 1, 2, 3 come
    // from features 1, 3, 4. Their bits must become set, clear, set.
    SetSelectBit(1, 1);
    SetSelectBit(1, 2);
    SetSelectBit(1, 4);
    feature(2).ShapeType = 0;
    const Bytes oldShp = readFileBytes(dir.path() / "k.shp");
    // Cleared so that the check below shows that the packed save itself set it.
    ProjectModified = false;
    SaveShapeLayerPacked(1, dir.file("k.shp"));
    ASSERT_EQ(ShpIOError, 0);
    // The index from the first save lists four records at their old offsets and would not fit the
    // packed file, so it has to go.
    EXPECT_FALSE(fs::exists(dir.path() / "k.shx"));
    // Still 4, although the packed file holds three records.
    EXPECT_EQ(LayerTable[1].SavedCount, 4);
    EXPECT_TRUE(IsFeatureSelected(1, 1));
    EXPECT_FALSE(IsFeatureSelected(1, 2));
    EXPECT_TRUE(IsFeatureSelected(1, 3));
    EXPECT_TRUE(IsFeatureSelected(1, 4)); // beyond the packed records: as it was
    EXPECT_TRUE(ProjectModified);
    EXPECT_NE(readFileBytes(dir.path() / "k.shp"), oldShp);

    // Reopened without index, the three records follow each other.
    reopen(dir.file("k.shp"));
    ASSERT_EQ(shape().FeatureCount, 3);
    EXPECT_EQ(feature(1).Parts[0].Points[0].X, 1);
    EXPECT_EQ(feature(2).Parts[0].Points[0].X, 3);
    EXPECT_EQ(feature(3).Parts[0].Points[0].X, 4);
    LayerTable[1].LoadState = LayerShapeLoaded;
    SaveShapeLayer(1, dir.file("k.shp"));
    EXPECT_TRUE(fs::exists(dir.path() / "k.shx"));
}

TEST_F(ShapefileWriter, SaveKeepsPathAndClearsModified) {
    newLayer(1);
    AddNewFeature(1);
    AppendVertex(1, 1, 0, 1, 2, 0, 0);
    // A path unlike the save target shows that saving under another name does not redirect the
    // layer.
    LayerTable[1].Path = "/somewhere/else.shp";
    shape().ShapesModified = true;
    SaveShapeLayer(1, dir.file("s.shp"));
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(LayerTable[1].Path, "/somewhere/else.shp");
    EXPECT_FALSE(shape().ShapesModified);
    EXPECT_EQ(LayerTable[1].SavedCount, 1);
    EXPECT_FALSE(shape().ShpOpen || shape().ShxOpen);

    // A layer that is not loaded is refused with an error before any file is made.
    LayerTable[1].LoadState = LayerNotLoaded;
    SaveShapeLayer(1, dir.file("never.shp"));
    EXPECT_EQ(ShpIOError, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "never.shp"));
}

// A save that cannot put a file in place (here: a folder stands where one of them goes) leaves the
// old pair byte for byte, the layer still modified, and no temporary file behind.
TEST_F(ShapefileWriter, FailedSaveLeavesTheOldFilesAndTheLayer) {
    newLayer(1);
    AddNewFeature(1);
    AppendVertex(1, 1, 0, 1, 2, 0, 0);
    SaveShapeLayer(1, dir.file("a.shp"));
    ASSERT_EQ(ShpIOError, 0);
    const Bytes oldShp = readFileBytes(dir.path() / "a.shp");
    const Bytes oldShx = readFileBytes(dir.path() / "a.shx");
    // Memory now differs from the files, so a partial write would show in the bytes. The deleted
    // feature 1 and the selected feature 2 also give a packed save a bit to move, from 2 to 1,
    // which a failed one must not do.
    AddNewFeature(1);
    AppendVertex(1, 2, 0, 3, 4, 0, 0);
    SetSelectBit(1, 2);
    feature(1).ShapeType = 0;

    auto countFiles = [&] {
        return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{});
    };
    // The packed save replaces no .shx, so only a blocked .shp stops it.
    for (auto [blocked, packed] : {std::pair{"a.shx", false}, {"a.shp", false}, {"a.shp", true}}) {
        SCOPED_TRACE(::testing::Message() << blocked << (packed ? " packed" : ""));
        // Move the real file aside and put a folder in its place.
        fs::path real = dir.path() / blocked;
        fs::rename(real, dir.path() / "aside");
        fs::create_directory(real);
        // The other half of the pair is the one at risk: with a.shx blocked, a new a.shp could
        // already be in place when the save fails.
        fs::path other = dir.path() / (std::string(blocked) == "a.shx" ? "a.shp" : "a.shx");
        // Counted after the swap, so the folder and the file set aside are included and one
        // leftover temporary file changes the number.
        const auto files = countFiles();
        const auto bits = LayerTable[1].SelBits;
        // Set again for each round, so that the check after the save does not depend on the round
        // before.
        shape().ShapesModified = true;
        if (packed)
            SaveShapeLayerPacked(1, dir.file("a.shp"));
        else
            SaveShapeLayer(1, dir.file("a.shp"));
        EXPECT_EQ(ShpIOError, 1);
        EXPECT_TRUE(shape().ShapesModified);
        EXPECT_EQ(readFileBytes(other), other.extension() == ".shp" ? oldShp : oldShx);
        EXPECT_EQ(countFiles(), files);
        EXPECT_EQ(LayerTable[1].SelBits, bits);
        EXPECT_FALSE(shape().ShpOpen || shape().ShxOpen);
        // Removes the folder only if it is empty; it must be gone before the real file can take
        // its name back for the next round.
        fs::remove(real);
        fs::rename(dir.path() / "aside", real);
    }
    EXPECT_EQ(readFileBytes(dir.path() / "a.shp"), oldShp);
    EXPECT_EQ(readFileBytes(dir.path() / "a.shx"), oldShx);
}
