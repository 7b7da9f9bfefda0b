// The Fields page of the layer properties window, driven as a user does: keys on the grid and in
// its editors, the row commands, and "Modify Structure", whose table GDAL reads back.
#include "../tables/ogr_oracle.h"
#include "layerprops/frmLyrPro.h"
#include "layerprops_fixture.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/path_services.h"
#include "platform/controls/flex_grid_view.h"
#include "tables/table_structure.h"
#include "view/view_model_host.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace layerprops;
using model::LayerTable;
using tables::FieldGridLengthCol;
using tables::FieldGridNameCol;
using tables::FieldGridSourceCol;
using tables::FieldGridTypeCol;

namespace {

constexpr int FirstRow = tables::FieldGridFixedRows;

class FieldsPageTest : public layerprops_testing::LayerPropsFixture {
protected:
    void SetUp() override {
        // The model's log lines reach the message log.
        view::InstallViewModelHost();
        LayerPropsFixture::SetUp();
    }
    void TearDown() override {
        window.reset();
        LayerPropsFixture::TearDown();
    }
    frmLyrPro& open() {
        LayerTable[1].LastPropTab = FieldsPage;
        NextLyrProLayer = 1;
        window = std::make_unique<frmLyrPro>(nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return *window;
    }
    platform::FlexGrid& grid() { return window->fieldGrid(); }
    std::string cell(int fieldRow, int col) { return grid().TextMatrix(FirstRow + fieldRow - 1, col); }
    void goTo(int fieldRow, int col) {
        grid().SetRow(FirstRow + fieldRow - 1);
        grid().SetCol(col);
    }
    // Types text into a cell: the first key on the grid opens the editor, the rest go into it, Enter
    // puts the value into the cell.
    void typeInto(int fieldRow, int col, const std::string& text) {
        goTo(fieldRow, col);
        QTest::keyClick(window->fldPan, text[0]);
        QWidget* editor = col == FieldGridTypeCol ? static_cast<QWidget*>(window->fldCmb)
                                                  : static_cast<QWidget*>(window->fldTxt);
        if (col != FieldGridTypeCol) QTest::keyClicks(editor, QString::fromStdString(text.substr(1)));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    void press(int command) { window->FldCmd[static_cast<std::size_t>(command)]->click(); }
    std::string dbfPath() const { return model::ChangeFileExt(LayerTable[1].Path, "dbf"); }
    QByteArray dbfHash() const {
        const auto bytes = testing_support::readFileBytes(dbfPath());
        return QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
            QCryptographicHash::Sha256);
    }

    std::unique_ptr<frmLyrPro> window;
};

// What a key on the grid opens: a number column drops what is no number key and keeps the cell's
// text; a kept key replaces it; the editor of a number takes no second "-" and a name no blank;
// the type column picks the type by its letter.
TEST_F(FieldsPageTest, KeysOnTheGridOpenTheCellEditor) {
    frmLyrPro& w = open();
    struct Case {
        int col;
        char onGrid;
        const char* inEditor;
        const char* expected;
    } cases[] = {
        {FieldGridLengthCol, 'a', "", "24"},   {FieldGridLengthCol, '7', "", "7"},
        {FieldGridLengthCol, '-', "-5", "-5"}, {FieldGridNameCol, 'x', " y z", "xyz"},
        {FieldGridNameCol, ' ', "", "AREA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.onGrid) + c.inEditor);
        goTo(1, c.col);
        QTest::keyClick(w.fldPan, c.onGrid);
        ASSERT_TRUE(w.fldTxt->isVisible());
        QTest::keyClicks(w.fldTxt, c.inEditor);
        EXPECT_EQ(w.fldTxt->text().toStdString(), c.expected);
        QTest::keyClick(w.fldTxt, Qt::Key_Escape);
        EXPECT_FALSE(w.fldTxt->isVisible());
    }
    EXPECT_EQ(cell(1, FieldGridNameCol), "AREA"); // Esc dropped every edit

    goTo(2, FieldGridTypeCol);
    QTest::keyClick(w.fldPan, 'C');
    ASSERT_TRUE(w.fldCmb->isVisible());
    EXPECT_EQ(w.fldCmb->currentText(), "Character");
    QTest::keyClick(w.fldCmb, Qt::Key_Return);
    EXPECT_FALSE(w.fldCmb->isVisible());
    EXPECT_EQ(cell(2, FieldGridTypeCol), "Character");
    EXPECT_EQ(cell(2, tables::FieldGridMarkerCol), "save");
}

// The row commands and "Modify Structure" from the page's buttons: delete down to five fields,
// insert at row 3, move a field down, retype one, add a number and a date out of range. GDAL reads
// the new table with the grid's structure and every kept column's values.
TEST_F(FieldsPageTest, ModifyStructureRebuildsTheTableAsTheGridShowsIt) {
    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    const std::string shp = LayerTable[1].Path;
    const std::string before = dirs[1].file("before.shp");
    for (const char* ext : {"shp", "shx", "dbf"})
        std::filesystem::copy_file(model::ChangeFileExt(shp, ext), model::ChangeFileExt(before, ext));
    frmLyrPro& w = open();
    w.LFName->setCurrentIndex(5); // NAME, the combo's item after "None"
    ASSERT_EQ(w.LFName->currentText(), "NAME");

    goTo(6, FieldGridNameCol);
    for (int k = 0; k < 9; ++k)
        press(1);
    ASSERT_EQ(grid().Rows() - FirstRow, 5);
    goTo(3, FieldGridNameCol);
    press(0);
    EXPECT_EQ(cell(3, FieldGridNameCol), "NewField");
    EXPECT_EQ(cell(3, FieldGridTypeCol), "Character");
    EXPECT_EQ(cell(3, FieldGridLengthCol), "10");
    EXPECT_EQ(cell(3, FieldGridSourceCol), "");
    EXPECT_EQ(cell(4, FieldGridNameCol), "CNTY_");
    EXPECT_EQ(cell(4, FieldGridSourceCol), "3");
    EXPECT_EQ(cell(4, 0), "4");
    goTo(1, FieldGridNameCol);
    press(3);
    EXPECT_EQ(cell(2, FieldGridNameCol), "AREA");
    EXPECT_EQ(grid().Row(), FirstRow + 1);

    typeInto(3, FieldGridNameCol, "amount");
    typeInto(3, FieldGridTypeCol, "N");
    typeInto(3, FieldGridLengthCol, "30");
    typeInto(3, tables::FieldGridDecimalsCol, "40");
    typeInto(5, FieldGridTypeCol, "C"); // CNTY_ID
    press(5);
    EXPECT_EQ(grid().Row(), FirstRow + 6);
    typeInto(7, FieldGridNameCol, "when");
    typeInto(7, FieldGridTypeCol, "D");
    typeInto(7, FieldGridLengthCol, "3");
    press(4);

    // The fields left as they were keep their 24-wide definitions; the typed ones are normalised.
    EXPECT_EQ(
        tabletest::ogrSchema(shp),
        (std::vector<std::string>{"PERIMETER: Real (24.15)", "AREA: Real (24.15)", "AMOUNT: Real (20.19)",
                                  "CNTY_: Real (24.15)", "CNTY_ID: String (24.0)", "NAME: String (80.0)",
                                  "WHEN: Date (10.0)"}));
    EXPECT_EQ(model::GetFieldLength(1, 7), 8); // GDAL shows every date field 10 wide
    const auto old = tabletest::ogrFeatures(before);
    const auto now = tabletest::ogrFeatures(shp);
    ASSERT_EQ(now.size(), 100u);
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(i);
        for (const char* kept : {"PERIMETER", "AREA", "CNTY_", "NAME"})
            EXPECT_EQ(now[i].values.at(kept), old[i].values.at(kept)) << kept;
        EXPECT_EQ(std::atof(now[i].values.at("CNTY_ID").c_str()),
                  std::atof(old[i].values.at("CNTY_ID").c_str()));
    }
    // The grid shows the new table; the other windows and the field combos follow it.
    EXPECT_EQ(cell(3, FieldGridNameCol), "AMOUNT");
    EXPECT_EQ(cell(3, FieldGridSourceCol), "3");
    EXPECT_EQ(w.LFName->currentText(), "NAME");
    EXPECT_EQ(w.CFName->count(), 8);
    for (const char* call : {"RefTableNo(1)", "ReloadEditFeatureWindow(1)", "RefIdentifyIfShown(1)"})
        EXPECT_EQ(std::count(mainForm.calls.begin(), mainForm.calls.end(), call), 1) << call;
    EXPECT_TRUE(w.PropTab->isEnabled());
    EXPECT_TRUE(w.FldCmd[4]->isEnabled());
    EXPECT_EQ(view::MessageLogText().find("Modify Structure of Layer : a.shp Successfully  ") ==
                  std::string::npos,
              false);
    EXPECT_TRUE(dialogs.calls().empty());
}

// A busy layer gives only its notice; an open layer tool window gives the message. Either way the
// table keeps every byte and the grid keeps the user's edits.
TEST_F(FieldsPageTest, ModifyStructureRefusesWhileTheLayerIsBusyOrLayerToolWindowsAreOpen) {
    frmLyrPro& w = open();
    const QByteArray hash = dbfHash();
    goTo(1, FieldGridNameCol);
    press(1);
    ASSERT_EQ(cell(1, FieldGridNameCol), "PERIMETER");

    model::SetLayerBusy(1, true, "Find by Data");
    press(4);
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_NE(view::MessageLogText().find(" *** Sorry Layer a.shp is busy with Find by Data function"),
              std::string::npos);
    model::SetLayerBusy(1, false, "");

    mainForm.layerToolWindows = "\"Find by Data\", ";
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    press(4);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              "Please close \"Find by Data\", menu(s) before Modifying Fields Structure ");
    EXPECT_EQ(dialogs.calls()[0].title, "");
    EXPECT_EQ(dialogs.calls()[0].buttons, platform::MessageButtons::Ok);

    // A cell edited in the table window and not saved would be written with the new structure.
    mainForm.layerToolWindows.clear();
    model::ReadDbfRecord(1, 0);
    model::SetFieldValue(1, 2, "12345");
    model::CommitDbfRecord(1, 0);
    ASSERT_TRUE(LayerTable[1].Table.TableModified);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    press(4);
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[1].text, "Layer a.shp has table edits that are not saved; save the layer "
                                       "first, then modify its fields structure");

    EXPECT_EQ(dbfHash(), hash);
    EXPECT_EQ(LayerTable[1].Table.FieldCount, 14);
    EXPECT_EQ(cell(1, FieldGridNameCol), "PERIMETER");
    EXPECT_EQ(std::count(mainForm.calls.begin(), mainForm.calls.end(), "RefTableNo(1)"), 0);
    EXPECT_TRUE(w.PropTab->isEnabled());
    EXPECT_FALSE(model::IsLayerBusy(1));
}

} // namespace
