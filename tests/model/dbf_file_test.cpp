// The dBASE table file: structure, writing and reopening, untrusted headers, real tables, and the
// edit cycle through the edit copy.
#include "../support/full_disk.h"
#include "dbf_test_support.h"
#include "model/table_services.h"
#include "platform/vb_runtime.h"

#include <filesystem>
#include <gmock/gmock.h>

using namespace model;
using dbftest::DbfFixture;
using testing_support::readFileBytes;
using testing_support::testDataDir;
using testing_support::writeFileBytes;

namespace {

class DbfFileTest : public DbfFixture {
protected:
    // Layer i gets a table beside its shapefile: "NAME" C 10 and "VAL" N 8.2, one row per feature
    // with the names n1, n2, ... and the values 1.5, 2.5, ...
    std::string makeTable(long i, long rows) {
        std::string shp = makePointLayer(i, "t" + std::to_string(i), rows);
        InitDbfHeader(i);
        AddDbfField(i, "NAME", "C", 10, 0);
        AddDbfField(i, "VAL", "N", 8, 2);
        WriteDbfHeader(i, shp);
        EXPECT_EQ(DbfError, 0);
        for (long r = 0; r < rows; ++r) {
            SetFieldValue(i, 0, " ");
            SetFieldValue(i, 1, "n" + std::to_string(r + 1));
            SetFieldValue(i, 2, std::to_string(r + 1) + std::string(1, platform::DecimalSeparator()) + "5");
            WriteDbfRecord(i, r);
        }
        SetDbfRecordCount(i, rows);
        CloseDbf(i);
        OpenDbf(i, shp);
        EXPECT_EQ(DbfError, 0);
        return ChangeFileExt(shp, "dbf");
    }

    std::vector<std::string> tempFiles() const {
        std::vector<std::string> found;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("qvx", 0) == 0) found.push_back(e.path().string());
        return found;
    }

    // A header of version 3 with the given count, lengths and field descriptors (name, type, len).
    static std::vector<std::uint8_t> header(std::uint32_t count, int headerLength, int recordLength,
                                            std::vector<std::tuple<std::string, char, int>> fields,
                                            bool terminator) {
        std::vector<std::uint8_t> h(32, 0);
        h[0] = 3;
        for (int b = 0; b < 4; ++b)
            h[4 + b] = std::uint8_t(count >> (8 * b));
        h[8] = std::uint8_t(headerLength), h[9] = std::uint8_t(headerLength >> 8);
        h[10] = std::uint8_t(recordLength), h[11] = std::uint8_t(recordLength >> 8);
        for (auto& [name, type, len] : fields) {
            std::vector<std::uint8_t> d(32, 0);
            std::copy(name.begin(), name.end(), d.begin());
            d[11] = std::uint8_t(type);
            d[16] = std::uint8_t(len);
            h.insert(h.end(), d.begin(), d.end());
        }
        if (terminator) h.push_back(0x0D);
        return h;
    }
};

TEST_F(DbfFileTest, FieldsArePlacedOneAfterAnother) {
    makePointLayer(1, "a", 0);
    InitDbfHeader(1);
    AddDbfField(1, "  FIRST ", "C", 10, 0);
    AddDbfField(1, "abcdefghijkl", "N", 15, 3);
    const LayerDbfState& t = LayerTable[1].Table;
    EXPECT_EQ(t.RecordLength, 26);
    EXPECT_EQ(t.HeaderLength, 97);
    EXPECT_EQ(t.FieldCount, 2);
    EXPECT_EQ(t.Fields[1].FieldStart, 1);
    EXPECT_EQ(t.Fields[1].FieldEnd, 10);
    EXPECT_EQ(t.Fields[2].FieldStart, 11);
    EXPECT_EQ(t.Fields[2].FieldEnd, 25);
    EXPECT_EQ(t.Fields[2].NumberFormat, "0.000");
    EXPECT_EQ(t.Fields[1].NumberFormat, "0");
    // Names keep their letter case in the file; read back they are upper case, at most 10 characters.
    EXPECT_EQ(t.Fields[2].FieldName, std::string("abcdefghij") + '\0');
    EXPECT_EQ(GetFieldName(1, 1), "FIRST");
    EXPECT_EQ(GetFieldName(1, 2), "ABCDEFGHIJ");
    EXPECT_EQ(GetFieldName(1, 0), "");
    EXPECT_EQ(GetFieldName(1, 3), "");
}

TEST_F(DbfFileTest, WrittenTableHasTheExactLayoutAndReopens) {
    std::string dbf = makeTable(1, 3);
    auto bytes = readFileBytes(dbf);
    // 32 + 2 descriptors + terminator, three rows of 1 + 10 + 8 bytes, nothing after the last row.
    ASSERT_EQ(bytes.size(), 97u + 3 * 19);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[8], 97);
    EXPECT_EQ(bytes[10], 19);
    EXPECT_EQ(bytes[96], 0x0D);
    EXPECT_EQ(std::string(bytes.begin() + 97, bytes.begin() + 116), " n1             1.5");
    const LayerDbfState& t = LayerTable[1].Table;
    EXPECT_TRUE(t.TableLoaded);
    EXPECT_EQ(t.RecordCount, 3);
    EXPECT_EQ(t.FieldCount, 2);
    EXPECT_EQ(cell(1, 2, 1), "n3");
    EXPECT_EQ(cell(1, 1, 2), std::string("2") + platform::DecimalSeparator() + "5");
    // Out of range: the buffer stays as it was.
    ReadDbfRecord(1, 3);
    EXPECT_EQ(t.CurrentRecord, 1);
    EXPECT_EQ(FindFieldIndex(1, " val "), 2);
    EXPECT_EQ(FindFieldIndex(1, "none"), -1);
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(DbfFileTest, CreatingOverALongerTableLeavesNoTailAndFailureKeepsTheOld) {
    std::string dbf = makeTable(1, 5);
    CloseDbf(1);
    auto old = readFileBytes(dbf);
    // A header written but never finished (abandoned) leaves the old table.
    InitDbfHeader(1);
    AddDbfField(1, "ID", "C", 4, 0);
    WriteDbfHeader(1, LayerTable[1].Path);
    EXPECT_EQ(readFileBytes(dbf), old);
    abandonNewTable(1);
    EXPECT_EQ(readFileBytes(dbf), old);
    EXPECT_TRUE(tempFiles().empty());
    // A finished one replaces it whole.
    LayerTable[1].Shape.FeatureCount = 1;
    InitDbfHeader(1);
    AddDbfField(1, "ID", "C", 4, 0);
    WriteDbfHeader(1, LayerTable[1].Path);
    SetFieldValue(1, 1, "x");
    WriteDbfRecord(1, 0);
    SetDbfRecordCount(1, 1);
    CloseDbf(1);
    EXPECT_EQ(DbfError, 0);
    EXPECT_EQ(readFileBytes(dbf).size(), 65u + 5);
}

TEST_F(DbfFileTest, UntrustedHeadersAreCheckedBeforeUse) {
    using F = std::vector<std::tuple<std::string, char, int>>;
    auto withRows = [](std::vector<std::uint8_t> h, std::string rows) {
        h.insert(h.end(), rows.begin(), rows.end());
        return h;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int error;
        int fields;
        long rows;
        int notices;
    };
    std::vector<std::uint8_t> extra = header(2, 97 + 263, 6, {{"A", 'C', 5}}, true);
    extra.resize(97 + 263, 0); // a back link after the terminator
    const Case cases[] = {
        {"too short", {3, 0, 0, 0}, 1, 0, 0, 1},
        {"header beyond the file", header(0, 4000, 6, {{"A", 'C', 5}}, true), 1, 0, 0, 1},
        {"record length 0", header(0, 65, 0, {{"A", 'C', 5}}, true), 1, 0, 0, 1},
        {"fields longer than the record", withRows(header(1, 65, 4, {{"A", 'C', 5}}, true), "    "), 1, 0, 0,
         1},
        {"extra header bytes", withRows(extra, " abcd  efgh "), 0, 1, 2, 0},
        {"no terminator within the header", withRows(header(1, 64, 6, F{{"A", 'C', 5}}, false), " abcde"), 0,
         1, 1, 0},
        {"count beyond the rows", withRows(header(9, 65, 6, {{"A", 'C', 5}}, true), " abcde efghi"), 0, 1, 2,
         1},
        {"end mark counted as a row", withRows(header(2, 33, 1, {}, true), " \x1a"), 0, 0, 1, 1},
        {"no fields", withRows(header(3, 33, 1, {}, true), "   "), 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.log.clear();
        std::string path = dir.file("h.dbf");
        writeFileBytes(path, c.bytes);
        LayerTable[1].Path = dir.file("h.shp");
        OpenDbf(1, LayerTable[1].Path);
        EXPECT_EQ(DbfError, c.error);
        EXPECT_EQ(int(host.log.size()), c.notices);
        const LayerDbfState& t = LayerTable[1].Table;
        EXPECT_EQ(t.TableLoaded, c.error == 0);
        if (c.error == 0) {
            EXPECT_EQ(t.FieldCount, c.fields);
            EXPECT_EQ(t.RecordCount, c.rows);
            for (long r = 0; r < t.RecordCount; ++r) {
                ReadDbfRecord(1, r);
                EXPECT_EQ(t.CurrentRecord, r);
            }
        }
        // Nothing is written by opening.
        EXPECT_EQ(readFileBytes(path), c.bytes);
        CloseDbf(1);
    }
}

TEST_F(DbfFileTest, MissingTableIsAQuietFailure) {
    LayerTable[1].Path = dir.file("none.shp");
    OpenDbf(1, LayerTable[1].Path);
    EXPECT_EQ(DbfError, 1);
    EXPECT_FALSE(LayerTable[1].Table.TableLoaded);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(DbfFileTest, SiblingTableIsFoundWhateverItsLetterCase) {
    std::string dbf = makeTable(1, 2);
    CloseDbf(1);
    std::filesystem::rename(dbf, dir.file("T1.DBF"));
    OpenDbf(2, dir.file("t1.shp"));
    EXPECT_EQ(DbfError, 0);
    EXPECT_EQ(LayerTable[2].Table.RecordCount, 2);
}

TEST_F(DbfFileTest, RealTablesRead) {
    const auto data = testDataDir();
    struct Case {
        std::string file;
        int fields;
        long rows;
        int field;
        long row;
        std::string name;
        std::string type;
        std::string text; // trimmed, "." as decimal separator
    };
    const Case cases[] = {
        {"dbf/maptools-nc_xtra.dbf", 6, 100, 1, 0, "CNTY_ID", "Numeric", "1825.000000000000"},
        {"dbf/maptools-nc_xtra.dbf", 6, 100, 6, 99, "NAMES", "Character", "Brunswick"},
        {"shp/fylk-val/fylk-val.dbf", 10, 97, 5, 0, "LENGTH", "Numeric", ""},
        {"shp/storms/storms_xyz.dbf", 0, 71, 0, 70, "", "Character", ""},
        {"dbf/parsedbf-utf.dbf", 1, 2, 1, 1, "FIELD", "Character",
         "Hn\xc4\x9bvo\xc5\xa1ick\xc3\xbd h\xc3\xa1j"},
        {"dbf/parsedbf-empty.dbf", 0, 1, 0, 0, "", "Character", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenDbf(1, (data / c.file).string());
        ASSERT_EQ(DbfError, 0);
        const LayerDbfState& t = LayerTable[1].Table;
        EXPECT_EQ(t.FieldCount, c.fields);
        EXPECT_EQ(t.RecordCount, c.rows);
        if (!c.name.empty()) {
            EXPECT_EQ(GetFieldName(1, c.field), c.name);
        }
        if (!c.type.empty()) {
            EXPECT_EQ(GetFieldTypeName(1, c.field), c.type);
        }
        std::string text = cell(1, c.row, c.field);
        std::replace(text.begin(), text.end(), platform::DecimalSeparator(), '.');
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(t.CurrentRecord, c.row);
        CloseDbf(1);
    }
    // The "F" field of the Norwegian borders is numeric.
    OpenDbf(1, (data / "shp/fylk-val/fylk-val.dbf").string());
    bool sawF = false;
    for (int k = 1; k <= LayerTable[1].Table.FieldCount; ++k)
        if (LayerTable[1].Table.Fields[k].FieldType == 'F') {
            sawF = true;
            EXPECT_EQ(GetFieldTypeName(1, k), "Numeric");
        }
    EXPECT_TRUE(sawF);
}

TEST_F(DbfFileTest, EditCopyCollectsRowsUntilSavedOrDiscarded) {
    std::string dbf = makeTable(1, 3);
    const auto original = readFileBytes(dbf);
    LayerDbfState& t = LayerTable[1].Table;
    // Row 1 edited twice: one slot.
    for (const char* v : {"first", "second"}) {
        ReadDbfRecord(1, 1);
        SetFieldValue(1, 1, v);
        EXPECT_TRUE(t.BufferDirty);
        CommitDbfRecord(1, 1);
    }
    EXPECT_TRUE(t.EditCopyOpen);
    EXPECT_TRUE(t.TableModified);
    EXPECT_EQ(t.EditLastSlot, 0);
    EXPECT_EQ(t.EditSlot[1], 0);
    ReadDbfRecord(1, 2);
    SetFieldValue(1, 1, "third");
    CommitDbfRecord(1, 2);
    EXPECT_EQ(t.EditSlot[2], 1);
    // Unchanged values do not dirty the buffer; a clean buffer is not committed.
    ReadDbfRecord(1, 0);
    SetFieldValue(1, 1, "n1");
    EXPECT_FALSE(t.BufferDirty);
    CommitDbfRecord(1, 0);
    EXPECT_EQ(t.EditSlot[0], -1);
    // Reads see the edits, the file does not.
    EXPECT_EQ(cell(1, 1, 1), "second");
    EXPECT_EQ(readFileBytes(dbf), original);
    const std::string copy = t.EditCopyPath;
    // Two slots hold the rows (the copy takes its room on the disk ahead, so its length is more).
    const auto slots = readFileBytes(copy);
    ASSERT_GE(slots.size(), 2u * t.RecordLength);
    const std::string rows(slots.begin(), slots.begin() + 2 * t.RecordLength);
    EXPECT_EQ(rows.substr(1, 10) + rows.substr(1 + t.RecordLength, 10), "second    third     ");
    EXPECT_EQ(tempFiles().size(), 1u);
    // Closing without saving leaves the table byte-identical and removes the copy.
    CloseDbf(1);
    EXPECT_EQ(readFileBytes(dbf), original);
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_FALSE(t.TableModified);

    OpenDbf(1, LayerTable[1].Path);
    ReadDbfRecord(1, 1);
    SetFieldValue(1, 1, "saved");
    CommitDbfRecord(1, 1);
    SaveDbf(1);
    EXPECT_FALSE(t.TableModified);
    EXPECT_FALSE(t.EditCopyOpen);
    EXPECT_TRUE(tempFiles().empty());
    CloseDbf(1);
    OpenDbf(1, LayerTable[1].Path);
    EXPECT_EQ(cell(1, 1, 1), "saved");
    EXPECT_EQ(cell(1, 2, 1), "n3");
}

TEST_F(DbfFileTest, RowsAreAppendedOnlyThroughAppendBlankRecord) {
    std::string dbf = makeTable(1, 2);
    const auto original = readFileBytes(dbf);
    LayerDbfState& t = LayerTable[1].Table;
    // A commit of a row that does not exist yet is refused.
    BlankRecordBuffer(1);
    CommitDbfRecord(1, 2);
    EXPECT_FALSE(t.TableModified);
    EXPECT_EQ(t.RecordCount, 2);

    AppendBlankRecord(1, t.RecordCount);
    EXPECT_EQ(t.RecordCount, 3);
    SetFieldValue(1, 1, "new");
    CommitDbfRecord(1, 2);
    // Appending further than the end fills the gap with blank rows.
    AppendBlankRecord(1, 5);
    EXPECT_EQ(t.RecordCount, 6);
    EXPECT_EQ(readFileBytes(dbf), original);
    SaveDbf(1);
    CloseDbf(1);
    auto bytes = readFileBytes(dbf);
    EXPECT_EQ(bytes[4], 6);
    EXPECT_EQ(bytes.size(), 97u + 6 * 19);
    int exit = -1;
    auto lines = dbftest::pyshpDump(dir, dbf, &exit);
    ASSERT_EQ(exit, 0) << testing::PrintToString(lines);
    EXPECT_THAT(lines, testing::Contains("V S " + dbftest::hexOf("new")));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "V None"), 4); // the blank numbers of rows 2..5
}

TEST_F(DbfFileTest, FailedSaveKeepsTheEdits) {
    std::string dbf = makeTable(1, 2);
    LayerDbfState& t = LayerTable[1].Table;
    ReadDbfRecord(1, 0);
    SetFieldValue(1, 1, "kept");
    CommitDbfRecord(1, 0);
    // The table cannot be written any more (a folder stands where it was).
    std::filesystem::remove(dbf);
    std::filesystem::create_directory(dbf);
    SaveDbf(1);
    EXPECT_EQ(DbfError, 1);
    EXPECT_TRUE(t.TableModified);
    EXPECT_TRUE(t.EditCopyOpen);
    EXPECT_EQ(host.count("could not be saved"), 1);
    EXPECT_EQ(cell(1, 0, 1), "kept");
}

// Another program cut the table short (an image layer's table, which is opened for each access):
// the rows it lost cannot be read. Such a read leaves no other row's bytes behind, and nothing is
// stored from it; a row outside the table is no read and leaves the buffer as it was.
TEST_F(DbfFileTest, ARowThatCannotBeReadLeavesABlankBufferThatIsNeverStored) {
    std::string dbf = makeTable(1, 5);
    LayerTable[1].Shape.WorkShapeType = ShapeTypeCode::RasterImage;
    LayerDbfState& t = LayerTable[1].Table;
    auto bytes = readFileBytes(dbf);
    bytes.resize(static_cast<std::size_t>(t.HeaderLength + 2 * t.RecordLength));
    const auto cut = bytes;
    ASSERT_TRUE(ReadDbfRecord(1, 4));
    writeFileBytes(dbf, bytes);

    EXPECT_FALSE(ReadDbfRecord(1, 3));
    EXPECT_EQ(GetDbfFieldText(1, 1), std::string(10, ' ')) << "not row 5's name";
    EXPECT_EQ(t.CurrentRecord, -1);
    SetFieldValue(1, 2, "7");
    EXPECT_FALSE(commitDbfRecordChecked(1, 3));
    EXPECT_FALSE(t.TableModified);
    EXPECT_FALSE(t.EditCopyOpen);
    EXPECT_EQ(host.count("The edit of record 4 could not be stored in the Table"), 1);

    ASSERT_TRUE(ReadDbfRecord(1, 1));
    EXPECT_FALSE(ReadDbfRecord(1, 5)) << "outside the table";
    EXPECT_EQ(t.CurrentRecord, 1);
    EXPECT_EQ(GetDbfFieldText(1, 1), "n2        ");
    SetFieldValue(1, 1, "two");
    EXPECT_TRUE(commitDbfRecordChecked(1, 1));
    EXPECT_EQ(cell(1, 1, 1), "two");
    EXPECT_EQ(readFileBytes(dbf), cut);
}

// A disk that fills up while rows are stored: the row that does not fit is refused at once, and
// every row stored before it reads back and is saved, however the writes were buffered. Real
// countries (283-byte rows); the saved table is checked byte by byte against the original rows with
// the stored names spliced in.
TEST_F(DbfFileTest, AFullDiskRefusesTheRowThatDoesNotFitAndKeepsEveryRowStoredBefore) {
    testing_support::FullDisk disk;
    const auto source = testDataDir() / "shp" / "naturalearth_lowres" / "naturalearth_lowres.dbf";
    const std::string dbf = (disk.path() / "countries.dbf").string();
    std::filesystem::copy_file(source, dbf);
    LayerTable[1].Path = (disk.path() / "countries.shp").string();
    LayerTable[1].Name = "countries.shp";
    LayerTable[1].LoadState = LayerShapeLoaded;
    OpenDbf(1, LayerTable[1].Path);
    ASSERT_EQ(DbfError, 0);
    const LayerDbfState& t = LayerTable[1].Table;
    const int name = FindFieldIndex(1, "name");
    ASSERT_EQ(name, 3);
    const auto original = readFileBytes(dbf);
    const long rows = t.RecordCount;

    disk.fill(20 * static_cast<std::uint64_t>(t.RecordLength));
    long stored = 0;
    for (long r = 0; r < rows; ++r) {
        ASSERT_TRUE(ReadDbfRecord(1, r));
        SetFieldValue(1, name, "Row " + std::to_string(r + 1));
        if (!commitDbfRecordChecked(1, r)) break;
        ++stored;
    }
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, rows) << (disk.realDisk() ? "tmpfs" : "file-size limit");
    EXPECT_EQ(host.count("could not be stored in the Table"), 1);
    for (long r = 0; r < rows; ++r) {
        ASSERT_TRUE(ReadDbfRecord(1, r)) << r;
        EXPECT_EQ(r < stored,
                  platform::TrimBlanks(GetDbfFieldText(1, name)) == "Row " + std::to_string(r + 1))
            << r;
    }
    // A saved table is written whole beside the old one: a full disk refuses the save and leaves
    // the table as it was, the edits waiting in the edit copy for the next save.
    if (disk.realDisk()) {
        SaveDbf(1);
        EXPECT_EQ(DbfError, 1);
        EXPECT_EQ(readFileBytes(dbf), original);
        EXPECT_TRUE(t.TableModified);
    }
    disk.release();
    SaveDbf(1);
    EXPECT_EQ(DbfError, 0);

    auto expected = original;
    const std::size_t start = static_cast<std::size_t>(t.Fields[name].FieldStart);
    for (long r = 0; r < stored; ++r) {
        std::string field = "Row " + std::to_string(r + 1);
        field.resize(80, ' ');
        std::copy(field.begin(), field.end(),
                  expected.begin() + t.HeaderLength + r * t.RecordLength + static_cast<long>(start));
    }
    EXPECT_EQ(readFileBytes(dbf), expected);
}

TEST_F(DbfFileTest, ImageLayerTableStaysClosedAndMovesItsCorners) {
    std::string shp = makePointLayer(1, "img", 1);
    LayerRecord& r = LayerTable[1];
    InitDbfHeader(1);
    AddDbfField(1, "ID", "C", 10, 0);
    for (const char* n : {"SRC_X", "SRC_Y", "DIS_X", "DIS_Y"})
        AddDbfField(1, n, "N", 20, 13);
    WriteDbfHeader(1, shp);
    BlankRecordBuffer(1);
    WriteDbfRecord(1, 0);
    SetDbfRecordCount(1, 1);
    CloseDbf(1);
    r.LoadState = LayerImageLoaded;
    r.Shape.WorkShapeType = ShapeTypeCode::RasterImage;
    // The control point's row places the first two vertices of its feature.
    auto& points = r.Shape.Features.at(1).Parts.at(0).Points;
    points.assign(2, ShpPoint{});
    OpenDbf(1, shp);
    EXPECT_TRUE(r.Table.TableLoaded);
    EXPECT_FALSE(r.Table.FileOpen);
    ReadDbfRecord(1, 0);
    EXPECT_FALSE(r.Table.FileOpen);
    const char sep = platform::DecimalSeparator();
    SetFieldValue(1, 2, std::string("1") + sep + "5");
    SetFieldValue(1, 3, "2");
    SetFieldValue(1, 4, "3");
    SetFieldValue(1, 5, std::string("-4") + sep + "25");
    CommitDbfRecord(1, 0);
    EXPECT_DOUBLE_EQ(points[0].X, 1.5);
    EXPECT_DOUBLE_EQ(points[0].Y, 2);
    EXPECT_DOUBLE_EQ(points[1].X, 3);
    EXPECT_DOUBLE_EQ(points[1].Y, -4.25);
    EXPECT_FALSE(r.Image.Rectified) << "a moved control point no longer fits its rectification";
    SaveDbf(1);
    EXPECT_FALSE(r.Table.FileOpen);
    EXPECT_FALSE(r.Table.TableModified);
}

TEST_F(DbfFileTest, TableUndoIsReset) {
    LayerTable[1].EditHistory.Position = 3;
    LayerTable[1].EditHistory.Top = 4;
    LayerTable[1].EditHistory.Steps.resize(5);
    InitTableUndo(1);
    EXPECT_EQ(LayerTable[1].EditHistory.Position, 0);
    EXPECT_EQ(LayerTable[1].EditHistory.Top, 0);
    EXPECT_TRUE(LayerTable[1].EditHistory.Steps.empty());
}

} // namespace
