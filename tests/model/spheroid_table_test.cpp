/*
 * Checks the global table of spheroids and coordinate systems: 24 built-in entries at fixed
 * indexes 0 to 23, with user systems appended from 24 on. Each test starts from a cleared table,
 * changes it through the setters, then reads the entries back directly or through a recording
 * combo box. The index is the identity of an entry: combos carry it as item data, and deleting a
 * user system shifts the ones after it.
 */
#include "model/spheroid_table.h"

#include "recording_combo.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace model;

namespace {

class SpheroidTableTest : public ::testing::Test {
protected:
    void SetUp() override { ClearCoordinateSystems(); }

    // Only the name varies. The record goes to the end of the table, so the first one added after
    // SetUp gets index 24.
    static void addUserSystem(const std::string& name) {
        AddSpheroidRecord(name, "XX", 6378137, 6356752.3142, 0, 500000, 0, 10000000, 9, 0.9996, 0, 0, 0, 0, 0,
                          0, 0, 0);
    }
};

TEST_F(SpheroidTableTest, BuiltinsHoldTheirAxesAndUtmParameters) {
    // An assertion that stops the test, because the lines below index up to 23.
    ASSERT_EQ(SpheroidTable.size(), 24u);
    EXPECT_EQ(SpheroidTable[0].Name, "Geographic");
    EXPECT_EQ(SpheroidTable[0].Code, "Geo");
    EXPECT_EQ(SpheroidTable[0].InvFlattening, 0);
    EXPECT_EQ(SpheroidTable[3].Name, "Bessel 1841 Ethiopia,Indonesia,Japan,Korea");
    EXPECT_EQ(SpheroidTable[23].Code, "WE");
    for (long i = 1; i <= 23; ++i) {
        SCOPED_TRACE(i);
        const SpheroidRecord& r = SpheroidTable[i];
        EXPECT_EQ(r.FalseEasting, 500000);
        EXPECT_EQ(r.FalseNorthing, 0);
        EXPECT_EQ(r.FalseNorthingSouth, 10000000);
        EXPECT_EQ(r.CentralMeridian, 9999);
        EXPECT_EQ(r.ScaleFactor, 0.9996);
        EXPECT_EQ(r.LatitudeOfOrigin, 0);
        EXPECT_EQ(r.ShiftDX + r.ShiftDY + r.ShiftDZ + r.RotXRad + r.RotYRad + r.RotZRad + r.ShiftScale, 0);
        // The inverse flattening follows from the stored axes, never from a defining value.
        EXPECT_DOUBLE_EQ(r.InvFlattening, r.SemiMajor / (r.SemiMajor - r.SemiMinor));
    }
    // To nine decimals, as the axes give them (WGS 84's defining value would be 298.257223563).
    EXPECT_NEAR(SpheroidTable[1].InvFlattening, 299.324961266, 5e-10);
    // Entries 13 and 23 differ by only about 0.0000014, so the tolerance has to be this tight to
    // tell them apart.
    EXPECT_NEAR(SpheroidTable[13].InvFlattening, 298.257221538, 5e-10);
    EXPECT_NEAR(SpheroidTable[23].InvFlattening, 298.257222933, 5e-10);
}

TEST_F(SpheroidTableTest, SetRecordStoresAGivenInverseFlatteningAndIgnoresBadIndexes) {
    // These axes alone would give about 294.98, so reading back 300 shows that the passed value
    // wins.
    SetSpheroidRecord(5, "N", "C", 6378206.4, 6356583.8, 300, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(SpheroidTable[5].InvFlattening, 300); // kept although a and b disagree
    EXPECT_EQ(SpheroidTable[5].Name, "N");          // name comes before the code
    EXPECT_EQ(SpheroidTable[5].Code, "C");
    const auto before = SpheroidTable.size();
    // Index 24 is one past the last built-in: the setter must not grow the table to reach it.
    SetSpheroidRecord(24, "N", "C", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    SetSpheroidRecord(-1, "N", "C", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    SetDatumShift(24, 1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(SpheroidTable.size(), before);
}

TEST_F(SpheroidTableTest, DatumShiftKeepsArcSecondsBesideRadians) {
    SetDatumShift(17, -87, -98, -121, 1.5, -0.25, 3, 2.5);
    const SpheroidRecord& r = SpheroidTable[17];
    EXPECT_EQ(r.ShiftDX, -87);
    EXPECT_EQ(r.ShiftDZ, -121);
    EXPECT_EQ(r.RotXSec, 1.5);
    // Compared exactly, so the order of the divisions matters: another order could round
    // differently in the last bit.
    EXPECT_EQ(r.RotXRad, 1.5 / 180 / 60 / 60 * 3.14159265358979);
    EXPECT_EQ(r.RotYRad, ArcSecToRad(-0.25));
    EXPECT_EQ(r.RotZSec, 3);
    EXPECT_EQ(r.ShiftScale, 2.5);
    // A project closed and a new one started: only the built-ins, without shifts.
    addUserSystem("User");
    // Drops the user system and resets the shift set on entry 17. The checks below index the table
    // afresh instead of using r, which was bound before these changes.
    InitSpheroidTable();
    EXPECT_EQ(SpheroidTable.size(), 24u);
    EXPECT_EQ(SpheroidTable[17].ShiftDX, 0);
    EXPECT_EQ(SpheroidTable[17].RotXRad, 0);
}

TEST_F(SpheroidTableTest, AxisHelpersReturnZeroInsteadOfFailing) {
    // Zero stands for no flattening given; a - a / f would divide by zero here.
    EXPECT_EQ(CalcSemiMinorAxis(6378137, 0), 0);
    EXPECT_NEAR(CalcSemiMinorAxis(6378137, 298.257223563), 6356752.314245, 1e-6);
    EXPECT_EQ(CalcInvFlattening(0, 5), 0);
    // A sphere has equal axes, so a - b is zero and the quotient has no finite value; the helper
    // returns 0.
    EXPECT_EQ(CalcInvFlattening(6371000, 6371000), 0);
    EXPECT_EQ(CalcInvFlattening(6378137, 6356752.3142), 1 / ((6378137 - 6356752.3142) / 6378137));
    EXPECT_DOUBLE_EQ(ArcSecToRad(3600), 3.14159265358979 / 180);
}

TEST_F(SpheroidTableTest, CombosListEntriesWithTheirIndexAsItemData) {
    addUserSystem("User A");
    addUserSystem("User B");
    RecordingCombo combo;
    // Must be gone after the fill, which replaces the old items.
    combo.addItem("stale", 99);
    FillSpheroidCombo(combo, 23);
    ASSERT_EQ(combo.items.size(), 3u);
    EXPECT_EQ(combo.items[0].text, "World Geodetic System 1984 (WGS 84)");
    EXPECT_EQ(combo.items[0].data, 23);
    EXPECT_EQ(combo.items[1].text, "User A");
    EXPECT_EQ(combo.items[1].data, 24);
    EXPECT_EQ(combo.items[2].data, 25);
    EXPECT_EQ(combo.listIndex, -1); // selects nothing

    // The table holds 26 entries now, so starting at 1 lists 25.
    FillSpheroidCombo(combo, 1);
    EXPECT_EQ(combo.items.size(), 25u);
    EXPECT_EQ(combo.items[0].data, 1);

    FillBuiltinSpheroidCombo(combo, 0);
    ASSERT_EQ(combo.items.size(), 24u);
    EXPECT_EQ(combo.items.front().text, "Geographic");
    EXPECT_EQ(combo.items.back().text, "World Geodetic System 1984 (WGS 84)");
    // Index 24 holds User A, yet this list ends at 23, so the combo is emptied.
    FillBuiltinSpheroidCombo(combo, 24);
    EXPECT_TRUE(combo.items.empty());
}

TEST_F(SpheroidTableTest, DeletingAUserSystemMovesTheLaterOnesDown) {
    addUserSystem("User A");
    addUserSystem("User B");
    // User B moves from 25 to 24, so an index kept from before the deletion no longer names the
    // same system.
    EXPECT_TRUE(DeleteSpheroidRecord(24));
    ASSERT_EQ(SpheroidTable.size(), 25u);
    EXPECT_EQ(SpheroidTable[24].Name, "User B");
    // Built-ins keep their fixed indexes; past the end there is nothing to delete.
    EXPECT_FALSE(DeleteSpheroidRecord(23));
    EXPECT_FALSE(DeleteSpheroidRecord(0));
    // Valid before the deletion above, but now equal to the table's size.
    EXPECT_FALSE(DeleteSpheroidRecord(25));
    EXPECT_EQ(SpheroidTable.size(), 25u);
}

} // namespace
