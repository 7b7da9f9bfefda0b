// Every fixed table layout, created for a layer of three features and read back by independent
// readers: python3-pyshp, dbfdump (shapelib) and ogrinfo (GDAL).
#include "dbf_test_support.h"
#include "model/dbf_layouts.h"

#include <functional>
#include <gmock/gmock.h>

using namespace model;
using testing_support::haveTool;
using testing_support::runCommand;

namespace {

// One expected column of a table. The decimals are the byte stored in the descriptor, so even a
// character field can carry a count there: User in CreateGpsDbf is C 30 with 9.
struct LayoutField {
    std::string name;
    char type;
    int length;
    int decimals;
    // What pyshp reads in every row: "S text", "N number", "B True", or "ID" for the row's number.
    std::string value;
};

// A creator function together with the columns it must produce. The creator text also serves as
// the failure trace and as the base name of the layer's files, so each layout gets files of its
// own.
struct Layout {
    const char* creator;
    std::function<void(long, const std::string&)> create;
    std::vector<LayoutField> fields;
};

// The order of the fields is part of the expectation, because pyshp's lines and dbfdump's field
// numbers are compared by position. The first field's value also matters: the raw "ID" checks run
// only where it is "ID", which leaves out CreateGpsDbf alone.
std::vector<Layout> layouts() {
    return {
        {"CreateDefaultDbf", CreateDefaultDbf, {{"ID", 'C', 10, 0, "ID"}}},
        {"CreateHgtPointDbf",
         CreateHgtPointDbf,
         {{"ID", 'C', 10, 0, "ID"},
          {"LON_X", 'N', 15, 9, "N 0.0"},
          {"LAT_Y", 'N', 15, 9, "N 0.0"},
          {"Z_MTR", 'N', 6, 0, "N 0.0"}}},
        {"CreateTinDbf", CreateTinDbf, {{"ID", 'C', 10, 0, "ID"}, {"AverageZ", 'N', 13, 3, "N 0.0"}}},
        {"CreateContourDbf", CreateContourDbf, {{"ID", 'C', 10, 0, "ID"}, {"CONTOUR", 'N', 13, 3, "N 0.0"}}},
        {"CreateDxfDbf",
         CreateDxfDbf,
         {{"ID", 'C', 10, 0, "ID"},
          {"Layer", 'C', 20, 0, "S "},
          {"Entity", 'C', 20, 0, "S "},
          {"Text", 'C', 245, 0, "S "}}},
        {"CreateRectifyDbf",
         CreateRectifyDbf,
         {{"ID", 'C', 10, 0, "ID"},
          {"SRC_X", 'N', 20, 13, "N 0.0"},
          {"SRC_Y", 'N', 20, 13, "N 0.0"},
          {"DIS_X", 'N', 20, 13, "N 0.0"},
          {"DIS_Y", 'N', 20, 13, "N 0.0"}}},
        {"CreateDrawingDbf",
         CreateDrawingDbf,
         {{"ID", 'C', 10, 0, "ID"},
          {"Shape", 'C', 10, 0, "S PolyLine"},
          {"Visible", 'L', 1, 0, "B True"},
          {"ForeColor", 'N', 20, 0, "N 0.0"},
          {"FillColor", 'N', 20, 0, "N 0.0"},
          {"DrawMode", 'N', 5, 0, "N 0.0"},
          {"DrawStyle", 'N', 5, 0, "N 0.0"},
          {"DrawWidth", 'N', 5, 0, "N 0.0"},
          {"FillStyle", 'N', 5, 0, "N 0.0"},
          {"FName", 'C', 50, 0, "S Times New Roman"},
          {"FBold", 'L', 1, 0, "B False"},
          {"FItalic", 'L', 1, 0, "B False"},
          {"FSize", 'N', 5, 2, "N 10.0"},
          {"FForceSize", 'L', 1, 0, "B False"},
          {"SetFScale", 'L', 1, 0, "B False"},
          {"FScale", 'N', 20, 5, "N 0.0"},
          {"LabelText", 'C', 100, 0, "S "}}},
        {"CreateGpsDbf",
         CreateGpsDbf,
         {{"User", 'C', 30, 9, "S "},
          {"GPSDate", 'N', 20, 9, "N 0.0"},
          {"PSW", 'C', 30, 9, "S "},
          {"Lon", 'N', 20, 9, "N 0.0"},
          {"Lat", 'N', 20, 9, "N 0.0"},
          {"Accuracy", 'N', 2, 0, "N 0.0"}}},
    };
}

// pyshp's line for an expected value.
std::string pyshpValue(const std::string& v, long row) {
    // The row counts from 1 here, so the second row expects the text "2", passed through hexOf
    // like every other text value.
    if (v == "ID") return "V S " + dbftest::hexOf(std::to_string(row));
    // A bare "S " stands for an empty text: substr(2) of a two-character string is valid and gives
    // "".
    if (v.rfind("S ", 0) == 0) return "V S " + dbftest::hexOf(v.substr(2));
    // Numbers and logicals pass through unchanged, so "N 0.0" becomes "V N 0.0".
    return "V " + v;
}

using DbfLayoutsTest = dbftest::DbfFixture;

// Each pass creates one layout on layer 1, checks the table left open in memory, then hands the
// file to the three readers in turn. A failed ASSERT ends the whole test, so the layouts after it
// go unchecked.
TEST_F(DbfLayoutsTest, EveryLayoutReadsBackInIndependentReaders) {
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE(haveTool("dbfdump") && haveTool("ogrinfo"))
        << "dbfdump (shapelib-tools) and ogrinfo (gdal-bin) are needed";
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.creator);
        const std::string shp = makePointLayer(1, layout.creator, 3);
        layout.create(1, shp);
        ASSERT_EQ(DbfError, 0);
        const LayerDbfState& t = LayerTable[1].Table;
        EXPECT_TRUE(t.TableLoaded);
        EXPECT_EQ(t.RecordCount, 3);
        ASSERT_EQ(t.FieldCount, int(layout.fields.size()));
        const std::string dbf = ChangeFileExt(shp, "dbf");

        // pyshp: the descriptors and every value.
        int exit = -1;
        auto lines = dbftest::pyshpDump(dir, dbf, &exit);
        ASSERT_EQ(exit, 0) << testing::PrintToString(lines);
        std::vector<std::string> want;
        for (const LayoutField& f : layout.fields)
            want.push_back("F " + f.name + " " + f.type + " " + std::to_string(f.length) + " " +
                           std::to_string(f.decimals));
        // pyshp's row lines count from 0 while the ID values count from 1, hence r + 1 below.
        for (long r = 0; r < 3; ++r) {
            want.push_back("R " + std::to_string(r));
            for (const LayoutField& f : layout.fields)
                want.push_back(pyshpValue(f.value, r + 1));
        }
        // Comparing whole lists also catches extra, missing or reordered lines. CreateDefaultDbf
        // expects seven: one F line, then an R and a V line for each of three rows.
        EXPECT_EQ(lines, want);

        // dbfdump: the descriptors as shapelib reads them, and the raw "ID" of the last row.
        std::string dump = runCommand("dbfdump -h -r -m '" + dbf + "'", &exit);
        ASSERT_EQ(exit, 0);
        // (shapelib and GDAL report no decimals for character fields; pyshp above shows the stored byte.)
        auto shownDecimals = [](const LayoutField& f) { return f.type == 'C' ? 0 : f.decimals; };
        // dbfdump numbers fields from 0, whereas GetDbfFieldText and FindFieldIndex count them
        // from 1.
        for (std::size_t k = 0; k < layout.fields.size(); ++k) {
            const LayoutField& f = layout.fields[k];
            EXPECT_THAT(dump, testing::HasSubstr("Field " + std::to_string(k) + ": Type=" + f.type + "/"));
            EXPECT_THAT(dump, testing::HasSubstr("Title=`" + f.name + "', Width=" + std::to_string(f.length) +
                                                 ", Decimals=" + std::to_string(shownDecimals(f))));
        }
        if (layout.fields[0].value == "ID") {
            EXPECT_THAT(dump, testing::HasSubstr("ID: 3         \n"));
        }
        // Records count from 0, so having 2 but not 3 proves that the file ends after the third
        // row.
        EXPECT_THAT(dump, testing::HasSubstr("Record: 2"));
        EXPECT_THAT(dump, testing::Not(testing::HasSubstr("Record: 3")));

        // ogrinfo: every field with its width and precision, three features.
        std::string info = runCommand("ogrinfo -ro -al '" + dbf + "'", &exit);
        ASSERT_EQ(exit, 0) << info;
        EXPECT_THAT(info, testing::HasSubstr("Feature Count: 3"));
        // The leading newline ties the name to the start of a line, and the type word is left
        // open. FSize, for example, must be followed by some type and then "(5.2)".
        for (const LayoutField& f : layout.fields)
            EXPECT_THAT(info, testing::ContainsRegex("\n" + f.name + ": [A-Za-z0-9()]+ \\(" +
                                                     std::to_string(f.length) + "\\." +
                                                     std::to_string(shownDecimals(f)) + "\\)"));
        if (layout.fields[0].value == "ID") {
            EXPECT_THAT(info, testing::HasSubstr("ID (String) = 2"));
        }
        // Layer 1 is used again by the next pass, so its table is closed first.
        CloseDbf(1);
    }
}

TEST_F(DbfLayoutsTest, DefaultTableOfAShapefileWithoutOne) {
    const std::string shp = makePointLayer(1, "three", 3);
    OpenDbf(1, shp);
    // Confirms the starting point: with no table beside the shapefile, opening fails.
    ASSERT_EQ(DbfError, 1);
    CreateDefaultDbf(1, shp);
    ASSERT_EQ(DbfError, 0);
    for (long r = 0; r < 3; ++r) {
        ReadDbfRecord(1, r);
        // Character values are left-aligned: one digit and nine blanks fill the width of 10.
        EXPECT_EQ(GetDbfFieldText(1, 1), std::to_string(r + 1) + "         ");
        // Field 0 is the single mark byte ahead of the first field, blank in these rows.
        EXPECT_EQ(GetDbfFieldText(1, 0), " ");
    }
    // The mask layout row keeps its size field right-aligned (made for a layer without a table).
    CloseDbf(1);
    DeleteFileIfExists(ChangeFileExt(shp, "dbf"));
    CreateDrawingDbf(1, shp);
    ASSERT_EQ(DbfError, 0);
    ReadDbfRecord(1, 0);
    // "10" in a width of 5 gets three leading blanks.
    EXPECT_EQ(GetDbfFieldText(1, FindFieldIndex(1, "FSize")), "   10");
    EXPECT_EQ(GetDbfFieldText(1, FindFieldIndex(1, "LabelText")), std::string(100, ' '));
}

// Creating the default after a failed open must tell a missing table from an unreadable one; here
// the file exists, so creation fails and its bytes stay unchanged.
TEST_F(DbfLayoutsTest, ADamagedTableIsNotReplacedByTheDefault) {
    const std::string shp = makePointLayer(1, "damaged", 3);
    const std::string dbf = ChangeFileExt(shp, "dbf");
    // Twelve bytes, fewer than the 32 that come before the first field descriptor.
    const std::vector<std::uint8_t> bytes{3, 1, 1, 1, 9, 0, 0, 0, 0xFF, 0x7F, 1, 0};
    testing_support::writeFileBytes(dbf, bytes);
    OpenDbf(1, shp);
    ASSERT_EQ(DbfError, 1);
    CreateDefaultDbf(1, shp);
    EXPECT_EQ(DbfError, 1);
    EXPECT_FALSE(LayerTable[1].Table.TableLoaded);
    EXPECT_EQ(testing_support::readFileBytes(dbf), bytes);
    // Both messages are counted over the open and the create together, so each may appear just
    // once.
    EXPECT_EQ(host.count("is too short for a table header"), 1);
    EXPECT_EQ(host.count("cannot be read, it is left as it is"), 1);
}

TEST_F(DbfLayoutsTest, FailedCreationLeavesTheOldTable) {
    const std::string shp = makePointLayer(1, "old", 2);
    CreateDefaultDbf(1, shp);
    CloseDbf(1);
    const std::string dbf = ChangeFileExt(shp, "dbf");
    const auto before = testing_support::readFileBytes(dbf);
    // A record far too long for the 16-bit record length of the header.
    InitDbfHeader(1);
    // 300 fields of 255 bytes plus the mark byte make 76501, above the 65535 that 16 bits can
    // hold. The header itself, 32 + 300 * 32 + 1 = 9633 bytes, would still fit.
    for (int k = 0; k < 300; ++k)
        AddDbfField(1, "F" + std::to_string(k), "C", 255, 0);
    WriteDbfHeader(1, shp);
    // The error must show at the header, before any row is written.
    EXPECT_EQ(DbfError, 1);
    EXPECT_EQ(testing_support::readFileBytes(dbf), before);
}

} // namespace
