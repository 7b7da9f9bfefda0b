// Table structure changes: the fields grid and its normalisation, the rebuild through an edited grid
// on a copy of a real layer read back by GDAL, ADD FIELD, and rebuilds that fail part-way.
#include "model/busy_stop.h"
#include "model/dbf_field_definition.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"
#include "ogr_oracle.h"
#include "table_fixture.h"
#include "tables/grid_helpers.h"
#include "tables/table_structure.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tables;
using model::LayerTable;

namespace {

class TableStructureTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        model::ClearShapeLayerFiles();
    }
    void TearDown() override {
        model::ClearShapeLayerFiles();
        TableFixture::TearDown();
    }
    // A copy of the nc layer opened into slot 1; its path.
    std::string openNc() {
        const std::string shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
        model::OpenLayerFile(1, shp);
        EXPECT_EQ(model::LayerLoadResult, 0);
        return shp;
    }
    // The grid row (index) whose name cell is name.
    static int rowOf(const platform::FlexGrid& g, const std::string& name) {
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            if (g.TextMatrix(r, FieldGridNameCol) == name) return r;
        ADD_FAILURE() << name;
        return g.FixedRows();
    }
    std::vector<std::string> qvxFiles() const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("qvx", 0) == 0) found.push_back(e.path().string());
        return found;
    }
    static std::string sha256(const std::string& path) {
        return testing_support::runCommand("sha256sum " + tabletest::shellQuoted(path));
    }

    platform::FlexGrid grid;
    tabletest::RecordingPanel panel;
};

TEST_F(TableStructureTest, FillFieldGridShowsOneRowPerFieldWithItsSource) {
    makeTable(1, 3);
    FillFieldGrid(grid, 1);
    ASSERT_EQ(grid.Rows(), FieldGridFixedRows + 5);
    EXPECT_EQ(grid.Cols(), 7);
    EXPECT_EQ(grid.FixedCols(), 3);
    EXPECT_EQ(grid.TextMatrix(0, FieldGridNameCol), " Field Name  ");
    EXPECT_EQ(grid.TextMatrix(5, FieldGridNameCol), "NewField"); // what an inserted row receives
    EXPECT_EQ(grid.TextMatrix(5, FieldGridDecimalsCol), "0 ");
    const std::vector<std::string> third = {"3", "", "3", "DATE", "Date", "8", "0"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid.TextMatrix(FieldGridFixedRows + 2, c), third[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(grid.TextMatrix(FieldGridFixedRows + 4, FieldGridDecimalsCol), "2");
    EXPECT_EQ(grid.Row(), FieldGridFixedRows);
    EXPECT_EQ(grid.Col(), FieldGridFixedCols);
}

TEST_F(TableStructureTest, ValidateFieldGridNormalisesLengthAndDecimalsByType) {
    makeTable(1, 1);
    FillFieldGrid(grid, 1);
    struct Case {
        const char *type, *length, *decimals, *wantLength, *wantDecimals;
    } cases[] = {
        {"Numeric", "0", "5", "1", "0"},       {"Numeric", "10", "10", "10", "9"},
        {"Numeric", "25", "-3", "20", "0"},    {"Date", "3", "2", "8", "0"},
        {"Character", "300", "4", "254", "0"}, {"Character", "0", "0", "1", "0"},
        {"Logical", "9", "9", "1", "0"},       {"Xtra", "7", "7", "7", "7"},
    };
    for (const Case& c : cases) {
        GridAppendFieldDefRow(grid, "F", c.type, 0, 0);
        grid.SetTextMatrix(grid.Rows() - 1, FieldGridLengthCol, c.length);
        grid.SetTextMatrix(grid.Rows() - 1, FieldGridDecimalsCol, c.decimals);
    }
    ValidateFieldGrid(grid, 1);
    int r = grid.Rows() - static_cast<int>(std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.length + " " + c.decimals);
        EXPECT_EQ(grid.TextMatrix(r, FieldGridLengthCol), c.wantLength);
        EXPECT_EQ(grid.TextMatrix(r, FieldGridDecimalsCol), c.wantDecimals);
        ++r;
    }
}

// Reorder, delete, insert and retype through the grid helpers; GDAL reads the new schema, and every
// column holds the values of its source column of the old table.
TEST_F(TableStructureTest, ModifyStructureRebuildsTheTableFromTheGrid) {
    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string shp = openNc();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    // Row 5 carries a deletion byte of its own, which must go with it.
    {
        auto bytes = testing_support::readFileBytes(dbf);
        const auto& t = LayerTable[1].Table;
        bytes[static_cast<std::size_t>(t.HeaderLength + 4 * t.RecordLength)] = '*';
        testing_support::writeFileBytes(dbf, bytes);
        model::OpenLayerFile(1, shp);
    }
    const std::string before = dir.file("before.shp");
    for (const char* ext : {"shp", "shx", "dbf"})
        std::filesystem::copy_file(model::ChangeFileExt(shp, ext), model::ChangeFileExt(before, ext));
    model::DeleteFeature(1, 7, false);
    model::TableNoteEdit(1, 1, 5);
    ASSERT_EQ(LayerTable[1].EditHistory.Top, 1);

    FillFieldGrid(grid, 1);
    grid.SetRow(rowOf(grid, "CNTY_"));
    GridDeleteRow(grid);
    grid.SetRow(rowOf(grid, "NAME"));
    for (int k = 0; k < 3; ++k)
        GridMoveRowUp(grid);
    grid.SetRow(rowOf(grid, "PERIMETER"));
    GridInsertRow(grid);
    grid.SetTextMatrix(grid.Row(), FieldGridNameCol, "remark");
    grid.SetTextMatrix(rowOf(grid, "PERIMETER"), FieldGridNameCol, "perimeter");
    grid.SetTextMatrix(rowOf(grid, "CRESS_ID"), FieldGridTypeCol, "Character");
    ValidateFieldGrid(grid, 1);
    ASSERT_TRUE(ModifyLayerStructure(grid, 1, &panel));

    // The fields the grid left as they were keep their definitions, also the 24-wide numbers that
    // the editor itself would not make.
    const std::vector<std::string> schema = {
        "NAME: String (80.0)",   "AREA: Real (24.15)",    "REMARK: String (10.0)", "PERIMETER: Real (24.15)",
        "CNTY_ID: Real (24.15)", "FIPS: String (80.0)",   "FIPSNO: Real (24.15)",  "CRESS_ID: String (9.0)",
        "BIR74: Real (24.15)",   "SID74: Real (24.15)",   "NWBIR74: Real (24.15)", "BIR79: Real (24.15)",
        "SID79: Real (24.15)",   "NWBIR79: Real (24.15)",
    };
    EXPECT_EQ(tabletest::ogrSchema(shp), schema);
    const auto old = tabletest::ogrFeatures(before);
    const auto now = tabletest::ogrFeatures(shp);
    ASSERT_EQ(old.size(), 99u); // GDAL passes over the record marked deleted
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(i);
        for (const auto& [name, value] : now[i].values) {
            if (name == "REMARK")
                EXPECT_TRUE(value.empty() || value == "(null)") << value;
            else
                EXPECT_EQ(value, old[i].values.at(name)) << name;
        }
        EXPECT_EQ(now[i].geometry, old[i].geometry);
    }
    const auto bytes = testing_support::readFileBytes(dbf);
    const auto& t = LayerTable[1].Table;
    EXPECT_EQ(bytes.at(static_cast<std::size_t>(t.HeaderLength + 4 * t.RecordLength)), '*');
    EXPECT_EQ(bytes.at(static_cast<std::size_t>(t.HeaderLength + 5 * t.RecordLength)), ' ');

    EXPECT_TRUE(model::IsFeatureDeleted(1, 7));
    EXPECT_EQ(LayerTable[1].EditHistory.Top, 0);
    EXPECT_EQ(t.RecordCount, 100);
    EXPECT_EQ(grid.Rows() - grid.FixedRows(), 14);
    EXPECT_EQ(grid.TextMatrix(grid.FixedRows(), FieldGridNameCol), "NAME");
    EXPECT_EQ(host.count("Modify Structure of Layer : nc.shp Successfully  "), 1);
    EXPECT_FALSE(model::AnyLayerBusyQuiet());
    EXPECT_TRUE(qvxFiles().empty());
    EXPECT_EQ(panel.calls.back(), "hidden");
}

TEST_F(TableStructureTest, AddLayerFieldAppendsAnEmptyFieldAndKeepsTheHistory) {
    makeTable(1, 5);
    model::TableNoteEdit(1, 2, 2);
    EXPECT_TRUE(AddLayerField(1, "  extra_field_long ", 'N', 8, 2));
    ASSERT_EQ(LayerTable[1].Table.FieldCount, 6);
    EXPECT_EQ(model::GetFieldName(1, 6), "EXTRA_FIEL");
    EXPECT_EQ(model::GetFieldTypeName(1, 6), "Numeric");
    EXPECT_EQ(model::GetFieldDecimals(1, 6), 2);
    EXPECT_EQ(cell(1, 4, 2), "name 5");
    EXPECT_EQ(cell(1, 4, 6), "");
    EXPECT_EQ(LayerTable[1].EditHistory.Top, 1);
    EXPECT_EQ(host.count("Add new field EXTRA_FIEL to Layer layer1.shp Structure "), 1);

    // Cut to ten bytes and upper-cased before the comparison: the same field, nothing changes.
    const auto logged = host.log.size();
    for (const char* name : {"Extra_Fiel", "extra_field_other", " NAME "})
        EXPECT_FALSE(AddLayerField(1, name, 'C', 5, 0)) << name;
    EXPECT_EQ(LayerTable[1].Table.FieldCount, 6);
    EXPECT_EQ(host.log.size(), logged);
    EXPECT_FALSE(AddLayerField(2, "X", 'C', 5, 0)) << "a slot without a layer";
}

// The Fields tab of a table whose names are in Windows-1251 (named by its .cpg, or only by its
// language-driver byte): the grid shows them decoded, a renamed field is written in the page, the
// fields left alone keep their stored bytes (the lower-case osm_id too), a typed name keeps the case of
// its Cyrillic letters, and a name the page cannot
// hold is refused with the table as it was.
TEST_F(TableStructureTest, FieldsTabNamesAreDecodedAndWrittenInTheTablesPage) {
    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    for (const char* stem : {"cities_cp1251", "cities_ldid201"}) {
        SCOPED_TRACE(stem);
        std::string shp;
        for (const auto& e :
             std::filesystem::directory_iterator(testing_support::testDataDir() / "tables" / "gdal"))
            if (e.path().stem() == stem) shp = dir.copyIn(e.path());
        shp = model::ChangeFileExt(shp, "shp");
        model::OpenLayerFile(1, shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
        FillFieldGrid(grid, 1);
        EXPECT_EQ(grid.TextMatrix(grid.FixedRows(), FieldGridNameCol), "ГОРОД");
        grid.SetTextMatrix(rowOf(grid, "НАСЕЛЕНИЕ"), FieldGridNameCol, "Жители");
        ASSERT_TRUE(ModifyLayerStructure(grid, 1, &panel));
        const auto dbf = testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf"));
        const auto name = [&](int k) { return std::string(dbf.begin() + 32 * k, dbf.begin() + 32 * k + 11); };
        EXPECT_EQ(name(1), std::string("\xC3\xCE\xD0\xCE\xC4\0\0\0\0\0\0", 11)); // ГОРОД
        // As typed: the letters of other scripts keep their case (GDAL matches names by ASCII case).
        EXPECT_EQ(name(2), std::string("\xC6\xE8\xF2\xE5\xEB\xE8\0\0\0\0\0", 11)); // Жители
        EXPECT_EQ(name(3), std::string("osm_id\0\0\0\0\0", 11));
        const auto schema = tabletest::ogrSchema(shp);
        ASSERT_EQ(schema.size(), 3U);
        EXPECT_EQ(schema[1].substr(0, schema[1].find(':')), "Жители");

        const std::string before = sha256(model::ChangeFileExt(shp, "dbf"));
        grid.SetTextMatrix(rowOf(grid, "Жители"), FieldGridNameCol, "東京");
        EXPECT_FALSE(ModifyLayerStructure(grid, 1, &panel));
        EXPECT_EQ(
            host.count(" *** the field name 東京 cannot be written in the code page Windows-1251 of Layer " +
                       std::string(stem) + ".shp: Modify Structure of Layer " + stem +
                       ".shp has been canceled *** "),
            1);
        EXPECT_EQ(sha256(model::ChangeFileExt(shp, "dbf")), before);

        // A name longer than the descriptor holds is cut, and the log says to what.
        const std::string cutLine = "The field name Население_всего is cut to Население_: a dBASE field name "
                                    "holds 10 bytes in the code page Windows-1251";
        const auto cutBefore = host.count(cutLine);
        grid.SetTextMatrix(rowOf(grid, "東京"), FieldGridNameCol, "Население_всего");
        ASSERT_TRUE(ModifyLayerStructure(grid, 1, &panel));
        EXPECT_EQ(host.count(cutLine), cutBefore + 1);
        EXPECT_EQ(tabletest::ogrSchema(shp)[1].substr(0, tabletest::ogrSchema(shp)[1].find(':')),
                  "Население_");
    }
}

// A name typed in the Fields tab that ADD FIELD refuses is refused here alike, with the same reason,
// and the table stays as it was: the tab drops the blank of "1 A-B", which leaves "1A-B".
TEST_F(TableStructureTest, ANameAddFieldRefusesIsRefusedByTheFieldsTabWithTheSameReason) {
    const std::string shp = openNc();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    const std::string before = sha256(dbf);
    FillFieldGrid(grid, 1);
    for (const char* name : {"1A-B", "A-B", "_AREA"}) {
        SCOPED_TRACE(name);
        grid.SetTextMatrix(grid.FixedRows(), FieldGridNameCol, name);
        EXPECT_FALSE(ModifyLayerStructure(grid, 1, &panel));
        const std::string reason = model::DbfFieldDefinitionProblem(name, 'C', 10, 0);
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(host.count(" *** " + reason + ": Modify Structure of Layer nc.shp has been canceled *** "),
                  1);
        EXPECT_EQ(sha256(dbf), before);
    }
}

// A rebuild that cannot complete leaves the table byte for byte, the layer free and no "qvx" file.
TEST_F(TableStructureTest, AFailedRebuildLeavesTheTableAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> arrange, restore;
    };
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const Case cases[] = {
        {"a write that fails halfway",
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{20000, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&saved] { setrlimit(RLIMIT_FSIZE, &saved); }},
        {"no free temporary slot",
         [] {
             for (long s = model::FirstTempLayer; s <= 0; ++s)
                 LayerTable[s].Busy = true;
         },
         [] {
             for (long s = model::FirstTempLayer; s <= 0; ++s)
                 LayerTable[s].Busy = false;
         }},
    };
    const std::string shp = openNc();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    const std::string hash = sha256(dbf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillFieldGrid(grid, 1);
        grid.SetTextMatrix(rowOf(grid, "FIPS"), FieldGridTypeCol, "Numeric");
        c.arrange();
        const bool modified = ModifyLayerStructure(grid, 1, &panel);
        const bool added = AddLayerField(1, "EXTRA", 'C', 10, 0);
        c.restore();
        EXPECT_FALSE(modified);
        EXPECT_FALSE(added);
        EXPECT_EQ(sha256(dbf), hash);
        EXPECT_TRUE(qvxFiles().empty());
        EXPECT_FALSE(model::AnyLayerBusyQuiet());
        EXPECT_EQ(LayerTable[1].Table.FieldCount, 14);
        EXPECT_EQ(cell(1, 0, 5), "Ashe");
    }
    EXPECT_EQ(host.count(" *** Modify Structure of Layer nc.shp has failed *** "), 2);
    EXPECT_EQ(host.count(" *** Add Field Structure of Layer nc.shp has failed *** "), 2);
}

} // namespace

namespace {

// Another program saved the set after the layer was read (a value of its own in the table): ADD
// FIELD passes the one gate of every writer and is refused, and that program's table stays as it
// wrote it.
TEST_F(TableStructureTest, AStructureChangeOfASetChangedSinceItWasReadIsRefused) {
    const std::string shp = openNc();
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    std::vector<std::uint8_t> theirs = testing_support::readFileBytes(dbf);
    theirs[theirs.size() - 2] = theirs[theirs.size() - 2] == 'x' ? 'y' : 'x';
    {
        std::ofstream out(dbf + ".new", std::ios::binary);
        out.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
    }
    std::filesystem::rename(dbf + ".new", dbf); // as a program saves: a new file in its place
    host.log.clear();
    EXPECT_FALSE(AddLayerField(1, "EXTRA", 'C', 10, 0));
    EXPECT_TRUE(std::any_of(host.log.begin(), host.log.end(), [](const std::string& m) {
        return m.find("was changed by another program since it was opened") != std::string::npos;
    })) << testing::PrintToString(host.log);
    EXPECT_EQ(testing_support::readFileBytes(dbf), theirs);
    EXPECT_TRUE(qvxFiles().empty());
}

} // namespace
