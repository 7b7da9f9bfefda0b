// Table maintenance: save as, clean-up of deleted rows, tables shaped like other layers, and row
// copies between layers.
#include "dbf_test_support.h"
#include "model/busy_stop.h"
#include "model/dbf_maintenance.h"
#include "model/layer_lifecycle.h"
#include "model/selection_bits.h"
#include "model/table_services.h"
#include "platform/vb_runtime.h"

#include <filesystem>
#include <gmock/gmock.h>

using namespace model;
using testing_support::readFileBytes;

namespace {

class DbfMaintenanceLocaleTest : public dbftest::DbfFixture {
protected:
    // Layer i with `features` point features and a table of `rows` rows:
    // "name" C 8, "val" N 8.2, "when" D 8, "len" F 10.2, "memo" M 10; row r (0-based) holds
    // "r<r+1>", r + 1.5 stored as "1.50" (two decimals), 2020-03-(r+1), r + 0.25 and "7".
    // Row 1 has a blank number and a blank date.
    std::string makeTable(long i, const std::string& name, long features, long rows) {
        std::string shp = makePointLayer(i, name, features);
        InitDbfHeader(i);
        AddDbfField(i, "name", "C", 8, 0);
        AddDbfField(i, "val", "N", 8, 2);
        AddDbfField(i, "when", "D", 8, 0);
        AddDbfField(i, "len", "F", 10, 2);
        AddDbfField(i, "memo", "M", 10, 0);
        WriteDbfHeader(i, shp);
        LayerDbfState& t = LayerTable[i].Table;
        for (long r = 0; r < rows; ++r) {
            auto put = [&](int k, const std::string& v) {
                const DbfFieldDesc& d = t.Fields[k];
                std::string s = v;
                s.resize(d.FieldLength, ' ');
                std::copy(s.begin(), s.end(), t.RecordBuffer.begin() + d.FieldStart);
            };
            BlankRecordBuffer(i);
            put(1, "r" + std::to_string(r + 1));
            put(2, r == 1 ? "" : "    " + std::to_string(r + 1) + ".50");
            put(3, r == 1 ? "" : "2020030" + std::to_string(r + 1));
            put(4, "      " + std::to_string(r) + ".25");
            put(5, "         7");
            WriteDbfRecord(i, r);
        }
        SetDbfRecordCount(i, rows);
        CloseDbf(i);
        OpenDbf(i, shp);
        EXPECT_EQ(DbfError, 0);
        return ChangeFileExt(shp, "dbf");
    }

    static std::string rowBytes(long i, long r) {
        ReadDbfRecord(i, r);
        const auto& b = LayerTable[i].Table.RecordBuffer;
        return std::string(b.begin(), b.end());
    }

    std::vector<std::string> tempFiles() const {
        std::vector<std::string> found;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("qvx", 0) == 0) found.push_back(e.path().string());
        return found;
    }
};

TEST_F(DbfMaintenanceLocaleTest, SaveDbfAsWritesEveryFeaturesRowWithNormalisedFields) {
    makeTable(1, "src", 4, 3);
    // An unsaved edit is written too.
    ReadDbfRecord(1, 2);
    SetFieldValue(1, 1, "edited");
    CommitDbfRecord(1, 2);
    // Deleted here (deleted features keep their rows).
    LayerTable[1].Shape.Features[1].ShapeType = 0;
    LayerTable[1].Shape.Features[1].Row = RowDeletion::Deleted;
    const std::string out = dir.file("copy.shp");
    SaveDbfAs(1, out);
    ASSERT_EQ(DbfError, 0);
    EXPECT_TRUE(LayerTable[1].Table.TableModified); // the layer's own table is untouched

    makePointLayer(2, "copy", 0);
    OpenDbf(2, out);
    ASSERT_EQ(DbfError, 0);
    const LayerDbfState& t = LayerTable[2].Table;
    EXPECT_EQ(t.RecordCount, 4);
    std::vector<std::string> names, types;
    for (int k = 1; k <= t.FieldCount; ++k) {
        names.push_back(std::string(t.Fields[k].FieldName.c_str()));
        types.push_back(std::string(1, t.Fields[k].FieldType));
    }
    // Names as the table stores them: other programs find the fields by them.
    EXPECT_EQ(names, (std::vector<std::string>{"name", "val", "when", "len", "memo"}));
    EXPECT_EQ(types, (std::vector<std::string>{"C", "N", "D", "F", "C"}));
    // Same definitions, "F" included: byte for byte ("2.50" keeps its zero); the
    // blank number and the blank date stay blank.
    // The deleted feature's row carries the dBASE deletion flag.
    EXPECT_EQ(rowBytes(2, 0), "*" + rowBytes(1, 0).substr(1, 24) + "      0.25" + "         7");
    EXPECT_EQ(rowBytes(2, 1), " r2" + std::string(6 + 8 + 8, ' ') + "      1.25" + "         7");
    EXPECT_EQ(rowBytes(2, 2).substr(1, 8), "edited  ");
    EXPECT_EQ(rowBytes(2, 3), std::string(t.RecordLength, ' '));
    EXPECT_TRUE(tempFiles().size() == 1); // the layer's edit copy only

    // Over an existing name: replaced whole, the old file gone only once the new one stands.
    SaveDbfAs(1, out);
    EXPECT_EQ(DbfError, 0);
    EXPECT_EQ(tempFiles().size(), 1u);
    // A folder that does not exist: a failure, reported.
    SaveDbfAs(1, dir.file("nowhere/x.shp"));
    EXPECT_EQ(DbfError, 1);
    EXPECT_EQ(host.count("Save Dbf As of Layer src.shp has failed"), 1);
    EXPECT_FALSE(IsLayerBusy(0));
    EXPECT_FALSE(LayerTable[0].Table.TableLoaded);
}

// The Norwegian borders' LENGTH is an F 20.5 field: its copy stays F 20.5 and every row keeps the
// digits as stored, so GDAL reads the copy exactly as it reads the original.
TEST_F(DbfMaintenanceLocaleTest, ARealTablesFFieldKeepsItsTypeAndStoredDigits) {
    const auto data = testing_support::testDataDir() / "shp/fylk-val";
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(data / (std::string("fylk-val") + ext),
                                   dir.file(std::string("fylk-val") + ext));
    AddLayerFromFile(dir.file("fylk-val.shp"));
    ASSERT_EQ(LayerLoadResult, 0);
    const std::string out = dir.file("copy.shp");
    SaveDbfAs(LayerCount, out);
    ASSERT_EQ(DbfError, 0);
    const std::vector<std::uint8_t> before = readFileBytes(dir.file("fylk-val.dbf")),
                                    after = readFileBytes(dir.file("copy.dbf"));
    ASSERT_GT(after.size(), 32u + 5 * 32u);
    EXPECT_EQ(after[32 + 4 * 32 + 11], 'F');
    // GDAL reads the same table.
    const std::string csv = "ogr2ogr -f CSV /vsistdout/ '";
    int rc = 0;
    const std::string original = testing_support::runCommand(csv + dir.file("fylk-val.dbf") + "'", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(testing_support::runCommand(csv + dir.file("copy.dbf") + "'", &rc), original);
    // The rows byte for byte: the F field keeps the digits as stored.
    auto rows = [](const std::vector<std::uint8_t>& b) {
        return std::vector<std::uint8_t>(b.begin() + (b[8] | (b[9] << 8)), b.end());
    };
    EXPECT_EQ(rows(after), rows(before));
}

TEST_F(DbfMaintenanceLocaleTest, CleanDbfFileDropsTheRowsOfDeletedFeatures) {
    const std::string dbf = makeTable(1, "clean", 5, 5);
    ReadDbfRecord(1, 2);
    SetFieldValue(1, 1, "three");
    CommitDbfRecord(1, 2);
    LayerTable[1].Shape.Features[2].ShapeType = 0;
    LayerTable[1].Shape.Features[4].ShapeType = 0;
    const std::string r1 = rowBytes(1, 0), r5 = rowBytes(1, 4);
    CleanDbfFile(1, LayerTable[1].Path);
    ASSERT_EQ(DbfError, 0);
    const LayerDbfState& t = LayerTable[1].Table;
    EXPECT_TRUE(t.TableLoaded);
    EXPECT_FALSE(t.EditCopyOpen);
    EXPECT_FALSE(t.TableModified);
    EXPECT_EQ(t.RecordCount, 3);
    EXPECT_EQ(rowBytes(1, 0).substr(1), r1.substr(1));
    EXPECT_EQ(cell(1, 1, 1), "three");
    EXPECT_EQ(rowBytes(1, 2).substr(1), r5.substr(1));
    EXPECT_TRUE(tempFiles().empty());
    int exit = -1;
    auto lines = dbftest::pyshpDump(dir, dbf, &exit);
    ASSERT_EQ(exit, 0) << testing::PrintToString(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("R ", 0) == 0; }), 3);
}

TEST_F(DbfMaintenanceLocaleTest, CleanDbfFileWritesBlankRowsForFeaturesWithoutOne) {
    makeTable(1, "short", 4, 2);
    CleanDbfFile(1, LayerTable[1].Path);
    ASSERT_EQ(DbfError, 0);
    EXPECT_EQ(LayerTable[1].Table.RecordCount, 4);
    EXPECT_EQ(cell(1, 1, 1), "r2");
    EXPECT_EQ(rowBytes(1, 3), std::string(LayerTable[1].Table.RecordLength, ' '));
}

TEST_F(DbfMaintenanceLocaleTest, FailedCleanUpLeavesTableAndEditsAsTheyWere) {
    const std::string dbf = makeTable(1, "keep", 3, 3);
    const auto before = readFileBytes(dbf);
    ReadDbfRecord(1, 0);
    SetFieldValue(1, 1, "edit");
    CommitDbfRecord(1, 0);
    LayerTable[1].Shape.Features[2].ShapeType = 0;
    // No temporary slot is free.
    for (long s = 0; s >= FirstTempLayer; --s)
        LayerTable[s].Busy = true;
    CleanDbfFile(1, LayerTable[1].Path);
    EXPECT_EQ(DbfError, 1);
    EXPECT_EQ(readFileBytes(dbf), before);
    EXPECT_TRUE(LayerTable[1].Table.TableModified);
    EXPECT_EQ(cell(1, 0, 1), "edit");
    EXPECT_EQ(LayerTable[1].Table.RecordCount, 3);
}

TEST_F(DbfMaintenanceLocaleTest, TablesShapedLikeOtherLayers) {
    makeTable(1, "a", 2, 2);
    makePointLayer(2, "b", 0);
    const std::string b = dir.file("b.shp");
    CreateDbfLikeLayer(1, 2, b, -1);
    ASSERT_EQ(DbfError, 0);
    // The empty table stands at once.
    int exit = -1;
    auto lines = dbftest::pyshpDump(dir, ChangeFileExt(b, "dbf"), &exit);
    ASSERT_EQ(exit, 0) << testing::PrintToString(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"F name C 8 0", "F val N 8 2", "F when D 8 0", "F len F 10 2",
                                               "F memo M 10 0"}));
    // Rows can be appended and saved as in any table.
    AppendBlankRecord(2, 0);
    SetFieldValue(2, 1, "x");
    CommitDbfRecord(2, 0);
    SaveDbf(2);
    CloseDbf(2);
    OpenDbf(2, b);
    EXPECT_EQ(LayerTable[2].Table.RecordCount, 1);

    // Only the names the target lacks.
    InitDbfHeader(3);
    AddDbfField(3, "VAL", "N", 3, 0);
    CopyFieldDefsToLayer(1, 3, 0);
    EXPECT_EQ(LayerTable[3].Table.FieldCount, 5);

    // The fields of every visible layer with a selection, a name taken once.
    makePointLayer(4, "d", 1);
    InitDbfHeader(4);
    AddDbfField(4, "NAME", "C", 30, 0);
    AddDbfField(4, "EXTRA", "N", 5, 0);
    SelectFeature(1, 1);
    SelectFeature(4, 1);
    CreateDbfFromStructure(3, dir.file("s.shp"));
    ASSERT_EQ(DbfError, 0);
    std::vector<std::string> got;
    for (int k = 1; k <= LayerTable[3].Table.FieldCount; ++k)
        got.push_back(GetFieldName(3, k));
    EXPECT_EQ(got, (std::vector<std::string>{"NAME", "VAL", "WHEN", "LEN", "MEMO", "EXTRA"}));
}

TEST_F(DbfMaintenanceLocaleTest, RowsAreCopiedByNameOrPositionAndNumbersAdded) {
    makeTable(1, "from", 3, 3);
    makePointLayer(2, "to", 2);
    InitDbfHeader(2);
    AddDbfField(2, "LEN", "N", 12, 3);
    AddDbfField(2, "NAME", "C", 4, 0);
    AddDbfField(2, "OTHER", "C", 4, 0);
    AddDbfField(2, "VAL", "N", 8, 2);
    WriteDbfHeader(2, LayerTable[2].Path);
    BlankRecordBuffer(2);
    WriteDbfRecord(2, 0);
    SetFieldValue(2, 1, "1" + std::string(1, platform::DecimalSeparator()) + "5");
    WriteDbfRecord(2, 1);
    SetDbfRecordCount(2, 2);
    CloseDbf(2);
    OpenDbf(2, LayerTable[2].Path);

    ReadDbfRecord(2, 0);
    CopyRecordByNames(1, 2, 2, 0, 0);
    EXPECT_EQ(cell(2, 0, 1), "2" + std::string(1, platform::DecimalSeparator()) + "25");
    EXPECT_EQ(cell(2, 0, 2), "r3");
    EXPECT_EQ(cell(2, 0, 3), "");

    // By position: field 1 of the source ("name") into field 1 of the target (a number).
    AppendBlankRecord(2, 2);
    CopyRecordByNames(1, 0, 2, 2, -1);
    EXPECT_EQ(LayerTable[2].Table.RecordCount, 3);
    const std::string sep(1, platform::DecimalSeparator());
    EXPECT_EQ(cell(2, 2, 1), "1");              // "r1" read as a number keeps its digits
    EXPECT_EQ(cell(2, 2, 2), "1" + sep + "50"); // "    1.50" loses its leading blanks to fit 4
    EXPECT_EQ(cell(2, 2, 3), "01/0");           // the shown date, cut

    // Adding: LEN 2.25 + 1.5, VAL 3.5 + blank.
    ReadDbfRecord(2, 1);
    CopyRecordAddNumbers(1, 2, 2, 1, 0);
    EXPECT_EQ(cell(2, 1, 1), "3" + sep + "75");
    EXPECT_EQ(cell(2, 1, 4), "3" + sep + "5");
    // A blank source number adds nothing.
    ReadDbfRecord(2, 1);
    CopyRecordAddNumbers(1, 1, 2, 1, 0);
    EXPECT_EQ(cell(2, 1, 1), "5");
    EXPECT_EQ(cell(2, 1, 4), "3" + sep + "5");
}

} // namespace
