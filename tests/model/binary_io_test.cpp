/*
 * Checks the binary file reader and writer and an array whose lower bound need not be 0. A writer
 * is opened, filled and committed, and only the commit puts a new file in place of the old one;
 * openInPlace instead changes bytes within the existing file. The reader returns fields in the
 * order written and turns reads past the end into zeros plus an overrun flag.
 */
#include "model/binary_io.h"
#include "model/offset_array.h"

#include "../support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace model;
using testing_support::TempDir;

TEST(BinaryIo, RoundTripsLittleAndBigEndianFields) {
    TempDir dir;
    auto path = dir.file("a.bin");
    BinaryWriter w;
    ASSERT_TRUE(w.open(path));
    w.i32be(9994);
    w.i32(1000);
    w.f64(-12.5);
    w.i16(-2);
    w.u8(0xAB);
    w.bytes("xyz");
    ASSERT_TRUE(w.commit());

    auto bytes = testing_support::readFileBytes(path);
    ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 2 + 1 + 3);
    // 9994 is 0x270A, stored high byte first as 00 00 27 0A. 1000 is 0x03E8, stored low byte
    // first, so byte 4, the first of the second field, is E8.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[2], 0x27);
    EXPECT_EQ(bytes[3], 0x0A); // 9994 big-endian
    EXPECT_EQ(bytes[4], 0xE8); // 1000 little-endian

    BinaryReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.size(), bytes.size());
    EXPECT_EQ(r.i32be(), 9994);
    EXPECT_EQ(r.i32(), 1000);
    EXPECT_EQ(r.f64(), -12.5);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.bytes(3), "xyz");
    EXPECT_FALSE(r.overrun());
    EXPECT_EQ(r.i32(), 0); // past the end: zeros, and the overrun is reported
    EXPECT_TRUE(r.overrun());
}

TEST(BinaryIo, ReadsPastTheEndGiveZerosWithoutGrowing) {
    BinaryReader r(std::vector<std::uint8_t>{1, 2});
    // Uses up both bytes, low byte first, so nothing remains for the next read.
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.bytes(1u << 30).size(), 0u); // clamped to what remains, no huge allocation
    EXPECT_TRUE(r.overrun());
}

TEST(BinaryIo, FailedOrAbandonedWriteLeavesTheOldFile) {
    TempDir dir;
    auto path = dir.file("keep.bin");
    testing_support::writeFileText(path, "old content");
    {
        // The inner block makes the destructor run before the checks below, which look at the
        // folder after the abandoned write.
        BinaryWriter w;
        ASSERT_TRUE(w.open(path));
        w.bytes("new");
        // destroyed without commit
    }
    EXPECT_EQ(testing_support::readFileText(path), "old content");
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        (void)e, ++files;
    EXPECT_EQ(files, 1);

    BinaryWriter w;
    ASSERT_TRUE(w.open(path));
    w.bytes("new");
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(testing_support::readFileText(path), "new");
}

TEST(BinaryIo, InPlaceUpdateRewritesOneRecord) {
    TempDir dir;
    auto path = dir.file("t.bin");
    testing_support::writeFileText(path, "AAAABBBB");
    BinaryWriter w;
    ASSERT_TRUE(w.openInPlace(path));
    // The offset counts from the start of the file. Two bytes at offset 4 replace the first half
    // of BBBB; the rest and the length of 8 stay as they were.
    w.seek(4);
    w.bytes("CC");
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(testing_support::readFileText(path), "AAAACCBB");
}

TEST(OffsetArray, KeepsItsLowerBoundAndPreservesOnGrowth) {
    OffsetArray<int> a(-100, 0);
    EXPECT_EQ(a.lowerBound(), -100);
    EXPECT_EQ(a.upperBound(), 0);
    a[-100] = 7;
    a[0] = 9;
    // Moves only the upper bound, from 0 to 3. Old elements keep their indexes, not just their
    // order, and the added ones start at 0.
    a.redimPreserve(3);
    EXPECT_EQ(a[-100], 7);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[3], 0);
    EXPECT_FALSE(a.contains(4));
    EXPECT_THROW(a.at(4), std::out_of_range);
}
