// The reader on exact records: placeholders, empty parts, optional M sections, index rules, and
// untrusted input (truncations, wrong codes, counts and offsets that point past the end), which
// must give the failure flag or placeholders and never a crash under the sanitizers.
#include "../support/test_support.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_format.h"
#include "model/shapefile_reader.h"
#include "shapefile_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

using namespace model;
using namespace shapefile_bytes;
using testing_support::TempDir;
using testing_support::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// ShapeReadBytesPerThread values: the whole file on one thread, and as many threads as the machine
// allows even for a few bytes.
constexpr std::uint64_t kOneThread = std::uint64_t{1} << 62;
// The tests index this table, so the order counts: 0 is the read on one thread, 1 the read on
// several.
constexpr std::uint64_t kReadModes[] = {kOneThread, 1};

const char* modeName(std::uint64_t perThread) {
    return perThread == kOneThread ? "on one thread" : "on several threads";
}

// Prepares a layer table with the single slot 1, into which each test opens its files. Results are
// read from the globals: ShpIOError for the outcome and LayerTable[1] for what was stored.
class ShapefileReader : public ::testing::Test {
protected:
    void SetUp() override {
        ClearShapeLayerFiles();
        ClearFileServices();
        ClearLayerTable();
        InitSelBitMasks();
        // The count is set before the resize so that the table gets a slot 1 to clear.
        LayerCount = 1;
        ResizeLayerTable();
        ClearLayerRecord(1);
    }
    // Checked after every test, so a path that returns early, on a bad file code for instance,
    // must close its files as well.
    void TearDown() override { EXPECT_TRUE(OpenShapeFiles.empty()) << "a shape file was left open"; }

    // Writes the pair (the .shx only when withIndex) and opens it into layer 1.
    void open(const Pair& p, bool withIndex = true) {
        // Reopening in one test overwrites the same t.shp, which lets a test compare the slot
        // before and after under one path.
        writeFileBytes(dir.path() / "t.shp", p.shp);
        if (withIndex) writeFileBytes(dir.path() / "t.shx", p.shx);
        OpenShapeLayer(1, dir.file("t.shp"));
    }
    LayerShpState& shape() { return LayerTable[1].Shape; }
    // Uses at(), so a number beyond the array throws and fails the test instead of reading foreign
    // memory.
    ShpFeature& feature(long r) { return shape().Features.at(static_cast<std::size_t>(r)); }

    TempDir dir;
};

// The four sides all differ, so a placeholder at (Xmin, Ymax), here (-10, 40), cannot be mistaken
// for another corner.
const Box kLayerBox{-10, -20, 30, 40};

// A record of each kind that the placeholder rule covers, with the reason.
struct PlaceholderCase {
    const char* what;
    // Goes into the file headers only; the content carries a type code of its own, and the two may
    // differ.
    std::int32_t layerType;
    Bytes content;
};

} // namespace

TEST_F(ShapefileReader, IndexOfLengthFiftyGivesNoFeaturesButTheImageFrame) {
    // Lengths count 16-bit words, so 50 is the bare 100-byte header and leaves room for no index
    // entry.
    open(pair(3, {}));
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(shape().FeatureCount, 0);
    // Slot 0 belongs to no record. It is present even in an empty layer and holds the frame, a
    // part of five points under type 99.
    ASSERT_EQ(shape().Features.size(), 1u);
    const ShpFeature& frame = feature(0);
    EXPECT_EQ(frame.ShapeType, 99);
    ASSERT_EQ(frame.Parts.size(), 1u);
    EXPECT_EQ(frame.Parts[0].Points.size(), 5u);
    EXPECT_EQ(frame.Parts[0].PartFlag, 0);
    EXPECT_FALSE(shape().ShpOpen || shape().ShxOpen);
    EXPECT_FALSE(shape().ShapesModified);
}

TEST_F(ShapefileReader, WithoutIndexRecordsAreWalkedByTheirContentLengths) {
    // The middle record has a type of its own and a longer content than its type needs: its own
    // content length, not its type, leads to the third record.
    Bytes odd = values(7, {1, 2, 3, 4, 5});
    // In words, record 1 starts at 50 and takes 4 + 10, so record 2 starts at 64; that one takes 4
    // + 22, which leads to 90 for record 3.
    open(pair(1, {values(1, {1, 2}), odd, values(1, {5, 6})}), false);
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(shape().FeatureCount, 3);
    EXPECT_EQ(shape().Features.size(), 5u); // 0..FeatureCount + 1
    EXPECT_EQ(feature(2).ShapeType, 7);
    EXPECT_TRUE(feature(2).Parts.empty());
    EXPECT_EQ(feature(3).ShapeType, 1);
    EXPECT_EQ(feature(3).Parts[0].Points[0].X, 5);
    EXPECT_EQ(feature(3).Parts[0].Points[0].Y, 6);
}

TEST_F(ShapefileReader, EmptyPartsOfLinesKeepOnePlaceholderPointPolygonsNone) {
    std::vector<double> xy{0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    Box box{0, 0, 4, 4};
    // A part ends where the next one starts, and the last at the point count: starts 0, 3, 3 with
    // 5 points give 3, 0 and 2 points. The second record is a polygon in a file of lines, so the
    // record's own type decides.
    open(pair(3, {multiPart(3, box, {0, 3, 3}, 5, xy), multiPart(5, box, {0, 3, 3}, 5, xy)}));
    ASSERT_EQ(ShpIOError, 0);
    for (long r : {1L, 2L}) {
        const ShpFeature& f = feature(r);
        ASSERT_EQ(f.NumParts, 3);
        EXPECT_EQ(f.NumPoints, 5);
        EXPECT_EQ(f.Parts[0].NumPoints, 3);
        EXPECT_EQ(f.Parts[1].NumPoints, 0);
        EXPECT_EQ(f.Parts[2].NumPoints, 2);
        // The flag -1 marks a part without points. The count stays 0 even where a placeholder
        // point is stored, so code must go by NumPoints and not by the size of Points.
        EXPECT_EQ(f.Parts[1].PartFlag, -1);
        EXPECT_EQ(f.Parts[2].Points[1].X, 4);
        EXPECT_EQ(f.Parts[2].Start, 3);
    }
    ASSERT_EQ(feature(1).Parts[1].Points.size(), 1u);
    EXPECT_EQ(feature(1).Parts[1].Points[0].X, 0); // the feature's (Xmin, Ymax)
    EXPECT_EQ(feature(1).Parts[1].Points[0].Y, 4);
    EXPECT_TRUE(feature(2).Parts[1].Points.empty());
}

TEST_F(ShapefileReader, EmptyOrUnfittingRecordsBecomeDeletedPlaceholders) {
    const std::vector<double> xy{1, 1, 2, 2};
    const Box b{1, 1, 2, 2};
    // The largest 32-bit count: multiplied by the size of an entry it no longer fits 32 bits, so a
    // size check in that width would wrap.
    const std::int32_t big = 0x7fffffff;
    // Each content breaks one rule of its type: counts must be positive and fit the record, starts
    // must begin at 0, never decrease and stay within the point count, and a Z section must be
    // whole. For two points that section is four values, so the three given to type 15 are one
    // short.
    std::vector<PlaceholderCase> cases{
        {"polygon without parts", 5, multiPart(5, b, {}, 0, {})},
        {"multipoint without points", 8,
         [] {
             Bytes c = values(8, {1, 1, 2, 2});
             le32(c, 0);
             return c;
         }()},
        {"negative part count", 3,
         [&] {
             Bytes c = multiPart(3, b, {0}, 2, xy);
             // The part count is at byte 36, after the type code of 4 bytes and the box of 32.
             putLe32(c, 36, -4);
             return c;
         }()},
        {"part count past the record", 3,
         [&] {
             Bytes c = multiPart(3, b, {0}, 2, xy);
             putLe32(c, 36, big);
             return c;
         }()},
        {"point count past the record", 3, multiPart(3, b, {0}, big, xy)},
        {"negative point count", 3, multiPart(3, b, {0}, -1, xy)},
        {"multipoint count past the record", 8,
         [] {
             Bytes c = values(8, {1, 1, 2, 2});
             le32(c, big);
             f64(c, 1);
             return c;
         }()},
        {"first start not 0", 3, multiPart(3, b, {1}, 2, xy)},
        {"decreasing starts", 3, multiPart(3, b, {0, 2, 1}, 2, xy)},
        {"start past the point count", 3, multiPart(3, b, {0, 3}, 2, xy)},
        {"Z section missing", 13, multiPart(13, b, {0}, 2, xy)},
        {"Z section cut short", 15, multiPart(15, b, {0}, 2, xy, {0, 1, 0})},
        {"point cut short", 1, values(1, {1})},
        {"content shorter than a type", 3, Bytes{3, 0}},
        {"MultiPatch part types missing", 31, multiPart(31, b, {0, 1}, 2, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLayerRecord(1);
        // The good point behind the broken record shows that one bad record does not cost the
        // reader its place.
        open(pair(c.layerType, {c.content, values(1, {7, 8})}, kLayerBox));
        ASSERT_EQ(ShpIOError, 0);
        ASSERT_EQ(shape().FeatureCount, 2);
        const ShpFeature& f = feature(1);
        EXPECT_EQ(f.ShapeType, 0);
        // The counts say that there is nothing, yet one part with one point is stored, at the
        // layer's (Xmin, Ymax).
        EXPECT_EQ(f.NumParts, 0);
        EXPECT_EQ(f.NumPoints, 0);
        ASSERT_EQ(f.Parts.size(), 1u);
        ASSERT_EQ(f.Parts[0].Points.size(), 1u);
        EXPECT_EQ(f.Parts[0].Points[0].X, kLayerBox.xmin);
        EXPECT_EQ(f.Parts[0].Points[0].Y, kLayerBox.ymax);
        // The box shrinks to that same point, so it lies on the corner of the layer box and cannot
        // widen it.
        EXPECT_EQ(f.Xmin, kLayerBox.xmin);
        EXPECT_EQ(f.Xmax, kLayerBox.xmin);
        EXPECT_EQ(f.Ymin, kLayerBox.ymax);
        EXPECT_EQ(f.Ymax, kLayerBox.ymax);
        // The next record is read as usual.
        EXPECT_EQ(feature(2).ShapeType, 1);
        EXPECT_EQ(feature(2).Parts[0].Points[0].X, 7);
    }
}

TEST_F(ShapefileReader, PointZAndPointMRanges) {
    // The values of type 11 are X, Y, Z and M, those of type 21 X, Y and M. The third record ends
    // after its Z.
    open(pair(11, {values(11, {1, 2, 3, 4}), values(21, {5, 6, 7}), values(11, {1, 2, 3})}));
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(feature(1).Zmin, 3);
    EXPECT_EQ(feature(1).Zmax, 3);
    EXPECT_EQ(feature(1).Mmin, 4);
    EXPECT_EQ(feature(1).Mmax, 4);
    EXPECT_EQ(feature(1).Xmin, 1);
    EXPECT_EQ(feature(1).Ymax, 2);
    // Without a Z the range stays 0 to 0 while the array is empty, so the range alone does not
    // tell whether there are Z values.
    EXPECT_EQ(feature(2).Zmin, 0);
    EXPECT_EQ(feature(2).Zmax, 0);
    EXPECT_EQ(feature(2).Mmin, 7);
    ASSERT_EQ(feature(2).Parts[0].M.size(), 1u);
    EXPECT_TRUE(feature(2).Parts[0].Z.empty());
    // A PointZ without its M value: M is "no data".
    EXPECT_EQ(feature(3).ShapeType, 11);
    EXPECT_EQ(feature(3).Parts[0].Z[0], 3);
    EXPECT_EQ(feature(3).Parts[0].M[0], NoMeasure);
}

TEST_F(ShapefileReader, MSectionIsReadOnlyWhenTheContentLengthIncludesIt) {
    const Box b{0, 0, 1, 1};
    const std::vector<double> xy{0, 0, 1, 1};
    // Z section: Zmin, Zmax, Z values; M section: Mmin, Mmax, M values.
    Bytes withM = multiPart(13, b, {0}, 2, xy, {5, 6, 5, 6, 10, 11, 10, 11});
    // This content is 112 bytes long and the one with M 144; the type code is the same, so only
    // the length tells them apart.
    Bytes withoutM = multiPart(13, b, {0}, 2, xy, {5, 6, 5, 6});
    // A record without M followed directly by another record: its M would be the next record's
    // bytes if the reader did not stop at the content length.
    open(pair(13, {withoutM, withM, withoutM}), false);
    ASSERT_EQ(ShpIOError, 0);
    ASSERT_EQ(shape().FeatureCount, 3);
    // Record 1 has a neighbour whose bytes could be taken for M, and record 3 is followed by the
    // end of the file.
    for (long r : {1L, 3L}) {
        EXPECT_EQ(feature(r).Parts[0].Z, (std::vector<double>{5, 6}));
        // The array still gets one entry per vertex, so M can be indexed like Points.
        EXPECT_EQ(feature(r).Parts[0].M, (std::vector<double>{NoMeasure, NoMeasure}));
        EXPECT_EQ(feature(r).Mmin, NoMeasure);
        EXPECT_EQ(feature(r).Mmax, NoMeasure);
    }
    EXPECT_EQ(feature(2).Parts[0].M, (std::vector<double>{10, 11}));
    EXPECT_EQ(feature(2).Mmax, 11);
}

TEST_F(ShapefileReader, MultiPatchPartTypesEndInThePartFlags) {
    const Box b{0, 0, 1, 1};
    // Parts of 3, 0 and 1 points with types 0 (strip), 2 (outer ring) and 5 (ring).
    Bytes c = multiPart(31, b, {0, 3, 3}, 4, {0, 0, 1, 0, 0, 1, 1, 1}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
                        {0, 2, 5});
    // The twelve extra values are the Z range, four Z, the M range and four M. The last part owns
    // only the fourth vertex, hence its single Z of 1.
    open(pair(31, {c}));
    ASSERT_EQ(ShpIOError, 0);
    const ShpFeature& f = feature(1);
    ASSERT_EQ(f.ShapeType, 31);
    EXPECT_EQ(f.Parts[0].PartFlag, 0);
    // The empty part loses its type 2: the mark for no points takes precedence over the part type.
    EXPECT_EQ(f.Parts[1].PartFlag, -1);
    EXPECT_EQ(f.Parts[2].PartFlag, 5);
    EXPECT_EQ(f.Parts[2].Z, (std::vector<double>{1}));
}

TEST_F(ShapefileReader, UnknownTypesKeepTheirCodeAndGetNoParts) {
    // An unknown code is no reason for a type 0 placeholder, whether it is within the usual range,
    // far above it or negative.
    open(pair(1, {values(7, {}), values(200, {1, 2}), values(-3, {})}));
    ASSERT_EQ(ShpIOError, 0);
    EXPECT_EQ(feature(1).ShapeType, 7);
    EXPECT_EQ(feature(2).ShapeType, 200);
    EXPECT_EQ(feature(3).ShapeType, -3);
    for (long r = 1; r <= 3; ++r) {
        EXPECT_TRUE(feature(r).Parts.empty());
        EXPECT_TRUE(feature(r).Unread) << r;
    }
    // A save would cut them to their type: the shapes are not written, the .shp keeps its bytes.
    EXPECT_EQ(UnreadRecordsText(1), "3 records of its .shp could not be read: 1 to 3");
    // One record that could not be read is enough to matter here, since writing the shapes would
    // replace its bytes for good.
    EXPECT_FALSE(ShapesMayBeWritten(1));
}

TEST_F(ShapefileReader, IndexRules) {
    Pair p = pair(1, {values(1, {1, 1}), values(1, {2, 2}), values(1, {3, 3})});
    {
        SCOPED_TRACE("wrong file code in the index: the .shp is walked");
        Pair q = p;
        // Byte 3 is the low byte of the big-endian file code, so this spoils the code and leaves
        // the entries intact.
        q.shx[3] = 1;
        open(q);
        ASSERT_EQ(ShpIOError, 0);
        EXPECT_EQ(shape().FeatureCount, 3);
        EXPECT_EQ(feature(3).Parts[0].Points[0].X, 3);
    }
    {
        SCOPED_TRACE("a file length of 3.5 entries rounds to 4; the 4th entry passes it");
        Pair q = p;
        // Eight zero bytes make a fourth entry that is physically there, so only the length in the
        // header can rule it out.
        be32(q.shx, 0);
        be32(q.shx, 0);
        // An entry is 8 bytes or 4 words: 14 words are 3.5 entries, and the fourth would end at
        // word 66, past the stated 64.
        putBe32(q.shx, 24, 50 + 14);
        open(q);
        ASSERT_EQ(shape().FeatureCount, 4);
        EXPECT_EQ(feature(4).ShapeType, 0);
        // Unlike a record whose content does not fit, this one has no placeholder part at all, so
        // code must not count on Parts[0].
        EXPECT_TRUE(feature(4).Parts.empty());
    }
    {
        SCOPED_TRACE("a header counting more entries than the file holds");
        Pair q = p;
        putBe32(q.shx, 24, 0x7fffffff);
        open(q);
        // The count is limited by the entries really in the file, so a huge length leads neither
        // to a huge allocation nor to reads past the end.
        EXPECT_EQ(shape().FeatureCount, 3);
    }
    {
        SCOPED_TRACE("offsets negative, into the header, odd and past the end");
        Pair q = p;
        // Entries start at byte 100 and are 8 bytes apart, with the offset in words first. Offset
        // 10 is byte 20, inside the header, and the last one no longer fits 32 bits once doubled
        // to bytes.
        putBe32(q.shx, 100, -50);
        putBe32(q.shx, 108, 10);
        putBe32(q.shx, 116, 0x7ffffff0);
        open(q);
        ASSERT_EQ(ShpIOError, 0);
        ASSERT_EQ(shape().FeatureCount, 3);
        for (long r = 1; r <= 3; ++r) {
            EXPECT_EQ(feature(r).ShapeType, 0);
            EXPECT_EQ(feature(r).Parts.size(), 1u);
        }
    }
}

TEST_F(ShapefileReader, SelectionBytesFollowTheFeatureCountAndKeepTheirBits) {
    // The second number is the array length, one more than the bound: 13 features give 20 / 8 =
    // 2.5, rounded to the even 2, so 3 bytes.
    for (auto [count, bytes] : {std::pair{5, 3u}, {13, 3u}, {21, 5u}}) {
        std::vector<Bytes> records(static_cast<std::size_t>(count), values(1, {1, 1}));
        // Each count starts from an empty record, because an open keeps the bits that it finds.
        ClearLayerRecord(1);
        open(pair(1, records));
        EXPECT_EQ(LayerTable[1].SelBits.size(), bytes) << count << " features";
        EXPECT_EQ(LayerTable[1].SavedCount, count);
    }
    // Both bits are set on the layer of 21 features left by the loop. The record is not cleared
    // before the next open, so they must survive a reread of the same count.
    SetSelectBit(1, 3);
    SetSelectBit(1, 20);
    open(pair(1, std::vector<Bytes>(21, values(1, {1, 1}))));
    EXPECT_TRUE(IsFeatureSelected(1, 3));
    EXPECT_TRUE(IsFeatureSelected(1, 20));
    EXPECT_FALSE(IsFeatureSelected(1, 4));
}

TEST_F(ShapefileReader, MissingOrForeignShpFailsAndKeepsTheSlot) {
    open(pair(1, {values(1, {1, 1}), values(1, {2, 2})}));
    ASSERT_EQ(ShpIOError, 0);
    // Kept for comparison: a failed open must not have resized or emptied the array before it
    // noticed the failure.
    const auto before = shape().Features.size();
    OpenShapeLayer(1, dir.file("missing.shp"));
    EXPECT_EQ(ShpIOError, 1);
    EXPECT_EQ(shape().FeatureCount, 2);
    EXPECT_EQ(shape().Features.size(), before);

    // An index beside a .shp whose file code is wrong: the features and their count stay.
    Pair q = pair(1, std::vector<Bytes>(5, values(1, {1, 1})));
    // Spoils the file code of the .shp only. Its index is valid and counts five, so a count of 5
    // below would mean that the index was applied before the .shp had been checked.
    q.shp[3] = 0;
    open(q);
    EXPECT_EQ(ShpIOError, 1);
    EXPECT_EQ(shape().FeatureCount, 2);
    EXPECT_EQ(LayerTable[1].Path, dir.file("t.shp"));
    EXPECT_FALSE(shape().ShpOpen || shape().ShxOpen);
}

TEST_F(ShapefileReader, SiblingsAreFoundWhateverTheirLetterCase) {
    Pair p = pair(1, {values(1, {1, 1}), values(1, {2, 2})});
    // Without the index the walk would stop at the bad content length of the first record.
    putBe32(p.shp, 104, -1);
    // Written directly, since the open helper uses fixed lower-case names.
    writeFileBytes(dir.path() / "ROADS.SHP", p.shp);
    writeFileBytes(dir.path() / "ROADS.SHX", p.shx);
    OpenShapeLayer(1, dir.file("ROADS.SHP"));
    ASSERT_EQ(ShpIOError, 0);
    // Two features show that the index was found: its entry leads to the second record without the
    // spoilt length.
    EXPECT_EQ(shape().FeatureCount, 2);
    EXPECT_EQ(feature(2).Parts[0].Points[0].X, 2);
}

// Every cut of a pair, with and without index, read on one thread and on several.
TEST_F(ShapefileReader, TruncatedFilesNeverFailBeyondTheFlag) {
    const Box b{0, 0, 4, 4};
    // Covers a record of two parts with Z and M, a null record, and one that has Z but no M. Cuts
    // thus fall into every kind of section.
    Pair p =
        pair(15, {multiPart(15, b, {0, 2}, 4, {0, 0, 4, 4, 1, 1, 2, 2}, {0, 9, 0, 9, 1, 2, 0, 1, 2, 3, 4, 5}),
                  values(0, {}), multiPart(15, b, {0}, 2, {0, 0, 1, 1}, {1, 2, 1, 2})});
    // The last pass cuts nothing, so the whole file must satisfy the same checks.
    for (std::size_t cut = 0; cut <= p.shp.size(); ++cut) {
        for (int mode = 0; mode < 4; ++mode) {
            const bool withIndex = mode % 2 == 0;
            ShapeReadBytesPerThread = kReadModes[mode / 2];
            SCOPED_TRACE(::testing::Message()
                         << "cut at " << cut << (withIndex ? " with index " : " without ")
                         << modeName(ShapeReadBytesPerThread));
            Pair q = p;
            q.shp.resize(cut);
            ClearLayerRecord(1);
            open(q, withIndex);
            // Fewer than 4 bytes cannot hold the file code, which is the only cut that fails the
            // open. From 4 bytes on it succeeds, even where the rest of the 100-byte header is
            // gone.
            if (cut < 4) {
                EXPECT_EQ(ShpIOError, 1);
                continue;
            }
            ASSERT_EQ(ShpIOError, 0);
            EXPECT_LE(shape().FeatureCount, 3);
            for (long r = 1; r <= shape().FeatureCount; ++r) {
                const ShpFeature& f = feature(r);
                // Records hit by the cut have turned into type 0 and are passed over; one that
                // still claims type 15 must be complete.
                if (f.ShapeType == 15) {
                    for (const ShpPart& part : f.Parts) {
                        EXPECT_EQ(part.Points.size(), static_cast<std::size_t>(part.NumPoints));
                        EXPECT_EQ(part.Z.size(), part.Points.size());
                    }
                }
            }
        }
    }
}

// Seeded byte mutations of a valid pair, read on one thread and on several: whatever the bytes, an
// open ends with the flag set or a feature array whose every live part holds the vertices its count
// claims.
TEST_F(ShapefileReader, MutatedFilesKeepTheStoreConsistent) {
    const Box b{0, 0, 4, 4};
    Pair p =
        pair(13, {multiPart(13, b, {0, 2}, 4, {0, 0, 4, 4, 1, 1, 2, 2}, {0, 9, 0, 9, 1, 2, 0, 1, 2, 3, 4, 5}),
                  multiPart(13, b, {0}, 2, {0, 0, 1, 1}, {1, 2, 1, 2}), values(0, {})});
    // A fixed seed makes each run produce the same bytes, so the round number in a failure is
    // enough to repeat it.
    std::mt19937 random(20261214);
    for (int round = 0; round < 400; ++round) {
        Pair q = p;
        // Every third round changes the index and the others the .shp, with one to four bytes
        // changed each time.
        Bytes& target = round % 3 == 0 ? q.shx : q.shp;
        for (int k = 0; k < 1 + round % 4; ++k)
            target[random() % target.size()] = static_cast<std::uint8_t>(random());
        ClearLayerRecord(1);
        ShapeReadBytesPerThread = kReadModes[round % 2];
        open(q, round % 5 != 0);
        // Refusing the file is a valid outcome; the checks below are for opens that claim success.
        if (ShpIOError != 0) continue;
        // The numbers run from 0 to FeatureCount, so the array needs at least one slot more than
        // the count.
        ASSERT_LE(static_cast<std::size_t>(shape().FeatureCount) + 1, shape().Features.size());
        for (long r = 1; r <= shape().FeatureCount; ++r) {
            const ShpFeature& f = feature(r);
            // Type 0 placeholders store a point that their counts do not include, and codes
            // outside the range are not live shapes.
            if (f.ShapeType <= 0 || f.ShapeType > 100) continue;
            long total = 0;
            for (const ShpPart& part : f.Parts) {
                // An empty part of a line has a count of 0 but stores one placeholder point, so
                // its size would not match.
                if (part.NumPoints <= 0) continue;
                total += part.NumPoints;
                ASSERT_EQ(part.Points.size(), static_cast<std::size_t>(part.NumPoints)) << "round " << round;
            }
            EXPECT_EQ(total, f.NumPoints) << "round " << round;
        }
    }
}

// Records whose vertex block and part list are large enough to be made present in one call
// before they are filled: every vertex, Z value and part start still reads back as written.
TEST_F(ShapefileReader, LargeRecordsReadBackWhole) {
    constexpr std::int32_t kParts = 3000, kPerPart = 4, kN = kParts * kPerPart;
    std::vector<std::int32_t> starts;
    // The section opens with its range, Zmin and Zmax, and the Z values are appended behind it.
    std::vector<double> xy, zSection{-1, kN};
    for (std::int32_t k = 0; k < kParts; ++k)
        starts.push_back(k * kPerPart);
    for (std::int32_t i = 0; i < kN; ++i) {
        // Halves, quarters and eighths are exact in binary, so the checks can ask for equality,
        // and since every vertex differs a shifted or swapped one shows up.
        xy.push_back(i * 0.5);
        xy.push_back(-i * 0.25);
        zSection.push_back(i + 0.125);
    }
    const Box box{0, -kN * 0.25, kN * 0.5, 0};
    // The same points once with Z and once as a plain line, so both the longer and the shorter
    // layout are covered.
    open(pair(13, {multiPart(13, box, starts, kN, xy, zSection), multiPart(3, box, starts, kN, xy)}));
    ASSERT_EQ(ShpIOError, 0);
    for (long r : {1L, 2L}) {
        SCOPED_TRACE(r);
        const ShpFeature& f = feature(r);
        ASSERT_EQ(f.NumParts, kParts);
        ASSERT_EQ(f.NumPoints, kN);
        for (std::int32_t k = 0; k < kParts; ++k) {
            const ShpPart& p = f.Parts[static_cast<std::size_t>(k)];
            ASSERT_EQ(p.Start, k * kPerPart);
            ASSERT_EQ(p.Points.size(), static_cast<std::size_t>(kPerPart));
            ASSERT_EQ(p.Z.size(), r == 1 ? static_cast<std::size_t>(kPerPart) : 0u);
            for (std::int32_t j = 0; j < kPerPart; ++j) {
                // The vertex number within the whole record: vertex 1 of part 2 is 2 * 4 + 1 = 9,
                // written as (4.5, -2.25) with Z 9.125.
                const std::int32_t i = k * kPerPart + j;
                ASSERT_EQ(p.Points[static_cast<std::size_t>(j)], (ShpPoint{i * 0.5, -i * 0.25}));
                if (r == 1) {
                    ASSERT_EQ(p.Z[static_cast<std::size_t>(j)], i + 0.125);
                }
            }
        }
    }
}

namespace {

// Equal down to the bits of every value (an M of "no data" included), or the first difference.
::testing::AssertionResult sameFeature(const ShpFeature& a, const ShpFeature& b) {
    // Compares the bytes, so 0 and -0 differ, while a NaN equals another NaN of the same bits,
    // which == would deny.
    const auto sameBits = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const auto sameValues = [&](const auto& x, const auto& y) {
        // The sizes are compared first because this form of std::equal takes the second range to
        // be at least as long as the first.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameBits);
    };
    if (a.ShapeType != b.ShapeType || a.NumPoints != b.NumPoints || a.NumParts != b.NumParts ||
        a.Row != b.Row || a.Unread != b.Unread || a.LabelValid != b.LabelValid ||
        a.Parts.size() != b.Parts.size())
        return ::testing::AssertionFailure() << "type, counts or parts differ";
    // The first entry names the pair type; the braced ones after it rely on that.
    for (auto [x, y] : {std::pair{a.Xmin, b.Xmin},
                        {a.Ymin, b.Ymin},
                        {a.Xmax, b.Xmax},
                        {a.Ymax, b.Ymax},
                        {a.Zmin, b.Zmin},
                        {a.Zmax, b.Zmax},
                        {a.Mmin, b.Mmin},
                        {a.Mmax, b.Mmax}})
        if (!sameBits(x, y)) return ::testing::AssertionFailure() << "box or ranges differ";
    // The part counts are known to be equal by now, so one index serves both lists.
    for (std::size_t k = 0; k < a.Parts.size(); ++k) {
        const ShpPart &p = a.Parts[k], &q = b.Parts[k];
        if (p.Start != q.Start || p.NumPoints != q.NumPoints || p.PartFlag != q.PartFlag ||
            !std::equal(p.Points.begin(), p.Points.end(), q.Points.begin(), q.Points.end(),
                        [&](const ShpPoint& u, const ShpPoint& v) {
                            return sameBits(u.X, v.X) && sameBits(u.Y, v.Y);
                        }) ||
            !sameValues(p.Z, q.Z) || !sameValues(p.M, q.M))
            return ::testing::AssertionFailure() << "part " << k << " differs";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Every shapefile of tests/data (all types, real layers), with its index and without it, reads on
// several threads into the same features, header and last record positions as on one thread.
TEST_F(ShapefileReader, ReadOnSeveralThreadsGivesTheFeaturesOfTheReadOnOne) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::testDataDir() / "shp"))
        if (entry.path().extension() == ".shp") files.push_back(entry.path());
    // The order of a directory walk is unspecified; sorting keeps the first reported failure the
    // same from run to run.
    std::sort(files.begin(), files.end());
    // Guards against a missing or moved data directory, with which the loop would check nothing
    // and still pass.
    ASSERT_GE(files.size(), 40u);
    for (const fs::path& file : files) {
        for (bool withIndex : {true, false}) {
            SCOPED_TRACE(file.string() + (withIndex ? " with index" : " without"));
            fs::copy_file(file, dir.path() / "t.shp", fs::copy_options::overwrite_existing);
            // The index of the previous pass has to go, or the pass without one would still find
            // it beside the .shp.
            fs::remove(dir.path() / "t.shx");
            // A layer may come without a .shx, in which case both passes read it without one.
            if (withIndex && fs::exists(fs::path(file).replace_extension(".shx")))
                fs::copy_file(fs::path(file).replace_extension(".shx"), dir.path() / "t.shx");
            LayerShpState read[2];
            for (int k = 0; k < 2; ++k) {
                ShapeReadBytesPerThread = kReadModes[k];
                ClearLayerRecord(1);
                OpenShapeLayer(1, dir.file("t.shp"));
                ASSERT_EQ(ShpIOError, 0);
                // A copy is needed: the next pass clears slot 1 and fills it again.
                read[k] = shape();
            }
            // These two must stop the test on a difference, since the loop below uses one index
            // for both arrays.
            ASSERT_EQ(read[0].FeatureCount, read[1].FeatureCount);
            ASSERT_EQ(read[0].Features.size(), read[1].Features.size());
            for (std::size_t r = 0; r < read[0].Features.size(); ++r)
                ASSERT_TRUE(sameFeature(read[0].Features[r], read[1].Features[r])) << "feature " << r;
            const ShpFileHeader &h = read[0].ShpHeader, &g = read[1].ShpHeader;
            EXPECT_TRUE(h.Xmin == g.Xmin && h.Ymin == g.Ymin && h.Xmax == g.Xmax && h.Ymax == g.Ymax);
            // These fields keep the position of the last record in the file's order, so they must
            // not depend on which thread finished last.
            EXPECT_EQ(read[0].CurShxEntry.Offset, read[1].CurShxEntry.Offset);
            EXPECT_EQ(read[0].CurRecordHeader.RecordNumber, read[1].CurRecordHeader.RecordNumber);
            EXPECT_EQ(read[0].CurRecordHeader.ContentLength, read[1].CurRecordHeader.ContentLength);
        }
    }
}
