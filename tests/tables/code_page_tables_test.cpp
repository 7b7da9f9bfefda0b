// Tables in their own code page (tests/data/tables: Windows-1252 named by a .cpg, OEM 850 named by
// the language-driver byte, UTF-8 named by a .cpg), holding a 19-digit number, an overflow mark, an
// F field in its own format, blank numbers and dates stored as 00000000. Every edit path must leave
// each byte the user did not change as it was: the tables are read back raw with Python after the
// layer is saved, and their text is compared with what GDAL reads.
#include "../support/test_support.h"
#include "gdal_code_page_tables.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/table_services.h"
#include "ogr_oracle.h"
#include "platform/clipboard.h"
#include "platform/controls/flex_grid.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"
#include "table_fixture.h"
#include "tables/cell_blocks.h"
#include "tables/edit_feature_link.h"
#include "tables/frmTable.h"
#include "tables/record_script.h"
#include "tables/script_object.h"
#include "tables/table_history.h"
#include "tables/table_structure.h"
#include "tables/tool_window_flags.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <sstream>

namespace tabletest {
namespace {

// The fixtures, their Python codec, and the fields' order in their tables (field k = index + 1).
struct Page {
    const char* name;
    const char* codec;
};
constexpr Page Pages[] = {{"cp1252", "cp1252"}, {"cp850", "cp850"}, {"utf8", "utf-8"}};
enum Field { NAME = 1, BIG, MARK, RATIO, BLANKN, DAY, NODAY };

class CodePageTablesTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        tables::TableWindowCount = 0;
        previousPump = platform::setDoEventsHook([] {});
    }
    void TearDown() override {
        delete window;
        platform::setDoEventsHook(previousPump);
        TableFixture::TearDown();
    }
    static std::filesystem::path fixtures() { return testing_support::testDataDir() / "tables"; }

    // A copy of the fixture opened as layer i; the path of its .dbf.
    std::string open(long i, const Page& page) {
        const std::string shp = dir.copyIn(fixtures() / (std::string(page.name) + ".shp"));
        model::OpenLayerFile(i, shp);
        EXPECT_EQ(model::LayerLoadResult, 0);
        model::LayerTable[i].Editable = true;
        model::LayerTable[i].Selectable = true;
        return model::ChangeFileExt(shp, "dbf");
    }
    // Every record's raw field bytes as Python reads them, one line a record.
    static std::vector<std::string> records(const std::string& dbf) {
        std::istringstream in(testing_support::runCommand(
            "/usr/bin/python3 " + shellQuoted((fixtures() / "dbf_fields_hex.py").string()) + " " +
            shellQuoted(dbf)));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    static std::vector<std::string> original(const Page& page) {
        return records((fixtures() / (std::string(page.name) + ".dbf")).string());
    }
    // Record line with one field's bytes replaced by value, encoded by Python in the page and padded
    // to length (left-aligned text, right-aligned numbers).
    static std::string withField(std::string line, const std::string& field, const std::string& value,
                                 const Page& page, int length, bool right) {
        const std::string hex = testing_support::runCommand(
            "/usr/bin/python3 -c \"import sys; v=sys.argv[1].encode(sys.argv[2]); "
            "print((v.rjust if sys.argv[3]=='1' else v.ljust)(int(sys.argv[4])).hex(), end='')\" " +
            shellQuoted(value) + " " + page.codec + " " + (right ? "1" : "0") + " " + std::to_string(length));
        const auto at = line.find(" " + field + "=") + field.size() + 2;
        return line.replace(at, static_cast<std::size_t>(2 * length), hex);
    }
    bool saved(long i) { return model::SaveLayerIfModified(i); }

    tables::frmTable& openWindow(long i) {
        tables::NextTableLayer = i;
        window = new tables::frmTable(nullptr);
        window->show();
        QApplication::processEvents();
        return *window;
    }
    int rowOf(long r) {
        platform::FlexGrid& g = window->grid();
        for (int row = g.FixedRows(); row < g.Rows(); ++row)
            if (g.TextMatrix(row, 0) == std::to_string(r)) return row;
        return -1;
    }
    // Types text into field k of record r as a person does and leaves the cell.
    void typeInto(long r, int k, const std::string& text) {
        platform::FlexGrid& g = window->grid();
        g.SetRow(rowOf(r));
        g.SetCol(g.FixedCols() + k - 1);
        int key = 'x';
        window->tblpan_KeyPress(key);
        ASSERT_TRUE(window->tblTxt->isVisible());
        window->tblTxt->setText(QString::fromStdString(text));
        g.SetRow(rowOf(r == 1 ? 2 : 1));
    }

    QPointer<tables::frmTable> window;
    std::function<void()> previousPump;
};

TEST_F(CodePageTablesTest, TheWindowShowsTextAsGdalReadsItAndAnEditChangesOnlyItsCells) {
    for (const Page& page : Pages) {
        SCOPED_TRACE(page.name);
        const std::string dbf = open(1, page);
        tables::frmTable& w = openWindow(1);
        const auto gdal = ogrFeatures(model::ChangeFileExt(dbf, "shp"));
        ASSERT_EQ(gdal.size(), 3u);
        for (long r = 1; r <= 3; ++r)
            EXPECT_EQ(w.grid().TextMatrix(rowOf(r), w.grid().FixedCols()), gdal[r - 1].values.at("NAME"));

        typeInto(1, BLANKN, "5");
        typeInto(3, NAME, "Zürich Süd");
        w.mnuSaveLayer_Click();
        std::vector<std::string> want = original(page);
        want[0] = withField(want[0], "BLANKN", "5", page, 10, true);
        want[2] = withField(want[2], "NAME", "Zürich Süd", page, 20, false);
        EXPECT_EQ(records(dbf), want);
        delete window;
    }
}

TEST_F(CodePageTablesTest, ACharacterThePageCannotHoldIsRefusedWithANotice) {
    const std::string dbf = open(1, Pages[1]);
    openWindow(1);
    typeInto(1, NAME, "€ Córdoba");
    EXPECT_EQ(host.count("cannot be written in the code page CP850"), 1);
    EXPECT_TRUE(saved(1));
    EXPECT_EQ(records(dbf), original(Pages[1]));
}

TEST_F(CodePageTablesTest, UndoGivesBackTheStoredBytes) {
    const std::string dbf = open(1, Pages[0]);
    tables::frmTable& w = openWindow(1);
    typeInto(1, BIG, "1");
    typeInto(1, RATIO, "3");
    w.mnuUndo_Click();
    w.mnuUndo_Click();
    EXPECT_TRUE(saved(1));
    EXPECT_EQ(records(dbf), original(Pages[0]));
}

TEST_F(CodePageTablesTest, CopyThenPasteOfTheSameCellsKeepsTheirBytes) {
    platform::RecordingClipboard board;
    platform::ScopedClipboard installed{board};
    for (const Page& page : Pages) {
        SCOPED_TRACE(page.name);
        const std::string dbf = open(1, page);
        tables::CopyCells(1, 1, NAME, 3, NODAY, nullptr, true);
        tables::PasteCells(1, 1, NAME, 3, NODAY, false, nullptr, true);
        EXPECT_TRUE(saved(1));
        EXPECT_EQ(records(dbf), original(page));
    }
}

// BIG holds numbers of 17 to 20 digits, more than a Double keeps: the grid shows the stored digits,
// a typed one and a pasted one are stored digit for digit (the raw bytes are the oracle; GDAL reads
// a 20-digit field as a Double).
TEST_F(CodePageTablesTest, LargeNumbersAreShownTypedAndPastedDigitForDigit) {
    platform::RecordingClipboard board;
    platform::ScopedClipboard installed{board};
    const Page& page = Pages[0];
    const std::string dbf = open(1, page);
    tables::frmTable& w = openWindow(1);
    const auto bigOf = [](const std::string& line) {
        const auto at = line.find(" BIG=") + 5;
        return line.substr(at, 40);
    };
    const std::vector<std::string> before = original(page);
    for (long r = 1; r <= 3; ++r) {
        const std::string hex = bigOf(before[static_cast<std::size_t>(r - 1)]);
        std::string digits;
        for (std::size_t b = 0; b < hex.size(); b += 2)
            digits += static_cast<char>(std::stoi(hex.substr(b, 2), nullptr, 16));
        EXPECT_EQ(w.grid().TextMatrix(rowOf(r), w.grid().FixedCols() + BIG - 1),
                  platform::TrimBlanks(digits));
    }
    typeInto(2, BIG, "123456789012345678");
    tables::CopyCells(1, 1, BIG, 1, BIG, nullptr, true);
    tables::PasteCells(1, 3, BIG, 3, BIG, false, nullptr, true);
    w.mnuSaveLayer_Click();
    std::vector<std::string> want = before;
    want[1] = withField(want[1], "BIG", "123456789012345678", page, 20, true);
    want[2] = withField(want[2], "BIG", "9007199254740993", page, 20, true);
    EXPECT_EQ(records(dbf), want);
}

TEST_F(CodePageTablesTest, TheEditFeatureGridStoresOnlyTheChangedValue) {
    const std::string dbf = open(1, Pages[1]);
    platform::FlexGrid g;
    g.SetRows(2 + 7);
    g.SetCols(2);
    g.SetFixedRows(2);
    g.SetFixedCols(1);
    model::ReadDbfRecord(1, 1);
    for (int k = 1; k <= 7; ++k)
        g.SetTextMatrix(k + 1, 1, tables::EditFeatureValueText(1, k));
    EXPECT_EQ(g.TextMatrix(1 + NAME, 1), "São Gonçalo");
    g.SetTextMatrix(0, 1, "2");
    g.SetTextMatrix(1, 1, "save");
    g.SetTextMatrix(1 + NAME, 1, "São Gonçalo Norte");
    tables::SaveEditFeatureGrid(g, 1);
    EXPECT_TRUE(saved(1));
    std::vector<std::string> want = original(Pages[1]);
    want[1] = withField(want[1], "NAME", "São Gonçalo Norte", Pages[1], 20, false);
    EXPECT_EQ(records(dbf), want);
}

TEST_F(CodePageTablesTest, ARecordScriptStoresOnlyTheFieldsItChanged) {
    const struct {
        const char* script;
        bool changes;
    } cases[] = {
        {"NAME = NAME\nBIG = BIG\nMARK = MARK\nBLANKN = BLANKN\nRATIO = RATIO\nNODAY = NODAY", false},
        {"BLANKN = 7\nNAME = UCase(NAME)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Page& page = Pages[1];
        const std::string dbf = open(1, page);
        platform::vbscript::ScriptControl control;
        auto object = std::make_shared<tables::clsVBS>();
        model::LayerTable[1].RecordScript = c.script;
        tables::ScriptHostSettings(control, object, 1);
        ASSERT_TRUE(tables::RunLayerScript(1, control, *object, nullptr, true, 0, 0,
                                           tables::StartScriptConsent::Refuse));
        EXPECT_EQ(model::LayerTable[1].Table.TableModified, c.changes);
        EXPECT_TRUE(saved(1));
        std::vector<std::string> want = original(page);
        if (c.changes) {
            const char* upper[] = {"CÓRDOBA", "SÃO GONÇALO", "ZÜRICH"};
            for (int r = 0; r < 3; ++r) {
                want[r] = withField(want[r], "BLANKN", "7", page, 10, true);
                want[r] = withField(want[r], "NAME", upper[r], page, 20, false);
            }
        }
        EXPECT_EQ(records(dbf), want);
    }
}

TEST_F(CodePageTablesTest, ADataTransferCopiesDatesThatAreNoDatesAsTheyStandAndTranscodesText) {
    const std::string target = open(1, Pages[2]);
    open(2, Pages[1]);
    model::DataTransferFields = {"", "NAME", "BIG", "MARK", "DAY", "NODAY"};
    model::FieldCopyCounts counts;
    model::CopyAttrsByFieldName(2, 1, 1, 3, &counts); // cp850 record 1 into UTF-8 record 3
    EXPECT_EQ(counts.numbersTooWide + counts.textsCut, 0);
    EXPECT_TRUE(saved(1));
    const std::vector<std::string> source = original(Pages[1]);
    std::vector<std::string> want = original(Pages[2]);
    want[2] = want[0]; // everything the UTF-8 record 1 holds, that is cp850 record 1 in UTF-8 ...
    want[2] = withField(want[2], "RATIO", "0.1250", Pages[2], 12, true); // ... but what was not copied
    want[2] = withField(want[2], "BLANKN", "", Pages[2], 10, true);
    EXPECT_EQ(records(target), want);
    model::DataTransferFields = {std::string()};
}

TEST_F(CodePageTablesTest, ANumberCutToAShorterTextFieldIsCounted) {
    open(1, Pages[0]);
    platform::FlexGrid grid;
    tables::FillFieldGrid(grid, 1);
    const int row = grid.FixedRows() + BIG - 1;
    grid.SetTextMatrix(row, tables::FieldGridTypeCol, "Character");
    grid.SetTextMatrix(row, tables::FieldGridLengthCol, "6");
    tables::ValidateFieldGrid(grid, 1);
    ASSERT_TRUE(tables::ModifyLayerStructure(grid, 1, nullptr));
    EXPECT_EQ(host.count("3 texts cut to fit their fields"), 1);
    EXPECT_EQ(cell(1, 1, BIG), "-12345");
}

// Tables GDAL wrote in the Windows, DOS, ISO and East Asian pages: the window shows each name as GDAL
// reads it; a typed and a pasted text the page holds read back in GDAL as they were; a pasted text
// it cannot hold is refused with the page's name and its cell keeps its bytes.
TEST_F(CodePageTablesTest, TablesOfEveryPageTakeTypedAndPastedTextAsGdalReadsIt) {
    platform::RecordingClipboard board;
    platform::ScopedClipboard installed{board};
    int n = 0;
    for (const GdalPage& page : gdalPages()) {
        SCOPED_TRACE(page.encoding);
        const std::string shp =
            makeGdalTable(dir.path().string(), "t" + std::to_string(++n), page.encoding, page.names);
        model::OpenLayerFile(1, shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
        model::LayerTable[1].Editable = true;
        tables::frmTable& w = openWindow(1);
        const int name = model::FindFieldIndex(1, "NAME");
        for (long r = 1; r <= 3; ++r)
            EXPECT_EQ(platform::TrimBlanks(w.grid().TextMatrix(rowOf(r), w.grid().FixedCols() + name - 1)),
                      page.names[static_cast<std::size_t>(r - 1)]);
        typeInto(3, name, page.held);
        host.log.clear();
        board.content = std::string(page.refused) + "\r\n" + page.held + "\r\n";
        tables::PasteCells(1, 1, name, 2, name, false, nullptr, true);
        EXPECT_EQ(host.count("cannot be written in the code page " + std::string(page.shownName)), 1);
        w.mnuSaveLayer_Click();
        EXPECT_EQ(gdalValues(shp), (std::vector<std::string>{page.names[0], page.held, page.held}));
        delete window;
    }
}

// The UTF-8 conversions of the Edit menu go between UTF-8 and the table's own page: UTF-8 bytes that
// another program stored in a Windows-1251 table become its Cyrillic as GDAL reads it, and back.
TEST_F(CodePageTablesTest, CellConversionsGoBetweenUtf8AndTheTablesPage) {
    const std::string shp = makeGdalTable(dir.path().string(), "convert", "CP1251", {"x"});
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    model::LayerTable[1].Editable = true;
    model::InitTableUndo(1);
    const int name = model::FindFieldIndex(1, "NAME");
    model::ReadDbfRecord(1, 0);
    model::SetFieldValue(1, name, "Мир");
    model::CommitDbfRecord(1, 0);
    RecordingPanel panel;
    tables::ConvertUtfCells(1, 1, name, 1, name, &panel, true);
    EXPECT_TRUE(saved(1));
    EXPECT_EQ(gdalValues(shp), std::vector<std::string>{"Мир"});
    tables::ConvertUtfCells(1, 1, name, 1, name, &panel, false);
    EXPECT_EQ(platform::TrimBlanks(model::GetFieldBytes(1, name)), "Мир");
}

} // namespace
} // namespace tabletest
