// The Edit Feature window on a layer of 8 records (ID N10, NAME C254, DATE D, CODE C9, VAL N10.2):
// filling it on a record, writing an edited record back, following the layer's feature count, the
// editor's Up key, the cell commands over the grid's rows, the one-record script run, and a
// screenshot for review.
#include "../support/read_only_folder.h"
#include "../support/test_support.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/clipboard.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/scripted_dialogs.h"
#include "table_fixture.h"
#include "tables/edit_feature_link.h"
#include "tables/frmEditFeature.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <functional>

namespace tabletest {
namespace {

using tables::EditFeatureLink;
using tables::frmEditFeature;

class EditFeatureWindowTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 8);
        model::LayerTable[1].Editable = true;
    }
    void TearDown() override {
        delete window;
        EditFeatureLink = {};
        TableFixture::TearDown();
    }
    frmEditFeature& openOn(long record) {
        frmEditFeature::OpenEditFeature(1, record, nullptr);
        window = frmEditFeature::instance(nullptr);
        return *window;
    }
    platform::FlexGrid& grid() { return window->grid(); }
    std::string value(int field) { return grid().TextMatrix(field + 1, 5); }
    bool called(const std::string& call) {
        return std::find(mainForm.calls.begin(), mainForm.calls.end(), call) != mainForm.calls.end();
    }

    QPointer<frmEditFeature> window;
    platform::RecordingClipboard board;
    platform::ScopedClipboard installed{board};
};

TEST_F(EditFeatureWindowTest, ShowsOneRowPerFieldAndAFindOtherThanAHitChangesOnlyTheHead) {
    frmEditFeature& w = openOn(3);
    EXPECT_TRUE(EditFeatureLink.Open);
    EXPECT_EQ(EditFeatureLink.Window, &w);
    EXPECT_EQ(w.windowTitle(), QString("layer1.shp : Edit Feature"));
    EXPECT_EQ(grid().TextMatrix(0, 0), "RecNo ");
    EXPECT_EQ(grid().TextMatrix(0, 5), "3");
    ASSERT_EQ(grid().Rows(), 2 + 5);
    EXPECT_EQ(grid().TextMatrix(3, 0), "NAME");
    EXPECT_EQ(grid().TextMatrix(3, 1), "67");
    EXPECT_EQ(value(2), "name 3");
    EXPECT_EQ(value(3), "03/03/2020");
    EXPECT_EQ(grid().RowHeight(1), 0);

    w.InstIdentify(1, 6, 0);
    EXPECT_EQ(grid().TextMatrix(0, 5), "6");
    ASSERT_EQ(grid().Rows(), 3);
    EXPECT_EQ(value(1), "3"); // the first row keeps the previous texts
}

TEST_F(EditFeatureWindowTest, LeavingAnEditedCellWritesTheWholeRecordAndTheWindowsFollow) {
    frmEditFeature& w = openOn(2);
    w.show();
    grid().SetTextMatrix(6, 5, "77"); // VAL changed in the grid alone
    grid().SetRow(3);
    grid().SetCol(5);
    w.tblpan_DblClick();
    ASSERT_TRUE(w.tblTxt->isVisible());
    w.tblTxt->setText("renamed");
    mainForm.calls.clear();
    w.editor_LostFocus();
    EXPECT_EQ(cell(1, 1, 2), "renamed");
    EXPECT_EQ(cell(1, 1, 5), "77");
    EXPECT_EQ(cell(1, 1, 4), "c2");
    EXPECT_EQ(grid().TextMatrix(1, 5), ""); // the marker is cleared once written
    EXPECT_EQ(model::LayerTable[1].EditHistory.Position, 1);
    EXPECT_TRUE(called("RefTableDataNo(1)"));
    EXPECT_TRUE(called("RefIdentifyIfShown(1)"));

    // Leaving an unedited cell writes nothing.
    model::LayerTable[1].Table.TableModified = false;
    w.tblpan_LeaveCell();
    EXPECT_FALSE(model::LayerTable[1].Table.TableModified);

    // A layer that is not editable opens no editor.
    model::LayerTable[1].Editable = false;
    w.tblpan_DblClick();
    EXPECT_FALSE(w.tblTxt->isVisible());
}

TEST_F(EditFeatureWindowTest, UpInTheSecondFieldsEditorStaysOnIt) {
    frmEditFeature& w = openOn(1);
    w.show();
    grid().SetRow(3);
    grid().SetCol(5);
    w.tblpan_DblClick();
    w.tblTxt_KeyDown(38, 0);
    EXPECT_EQ(grid().Row(), 3);
}

TEST_F(EditFeatureWindowTest, TheWindowFollowsTheFeatureCountAndClosesWithNoneLeft) {
    openOn(8);
    model::LayerTable[1].Shape.FeatureCount = 5; // as after the deleted features were removed
    tables::RefEditFeatureWindow(1);
    EXPECT_EQ(EditFeatureLink.Record, 5);
    EXPECT_EQ(grid().TextMatrix(0, 5), "5");
    EXPECT_EQ(value(2), "name 5");
    tables::RefEditFeatureWindow(2); // another layer: nothing
    EXPECT_TRUE(EditFeatureLink.Open);
    model::LayerTable[1].Shape.FeatureCount = 0;
    tables::ReloadEditFeatureWindow(1);
    EXPECT_FALSE(EditFeatureLink.Open);
    model::LayerTable[1].Shape.FeatureCount = 8;
}

TEST_F(EditFeatureWindowTest, TheWindowFollowsItsLayerWhenLayersMoveAndClosesWhenItGoes) {
    openOn(2);
    tables::EditFeatureLayersMoved([](long l) { return l == 1 ? 3 : l; });
    EXPECT_EQ(EditFeatureLink.Layer, 3);
    tables::EditFeatureLayerRemoved(2); // a layer above it: it moves down by one
    EXPECT_EQ(EditFeatureLink.Layer, 2);
    EXPECT_TRUE(EditFeatureLink.Open);
    tables::EditFeatureLayerRemoved(2);
    EXPECT_FALSE(EditFeatureLink.Open);
}

TEST_F(EditFeatureWindowTest, ClearCellsOverThreeRowsIsOneStep) {
    frmEditFeature& w = openOn(4);
    grid().SetRow(2);
    grid().SetRowSel(4);
    w.menuItem("mnuClear")->trigger();
    EXPECT_EQ(cell(1, 3, 1), "0");
    EXPECT_EQ(cell(1, 3, 2), "");
    EXPECT_EQ(cell(1, 3, 4), "c4");
    EXPECT_EQ(value(2), "");
    const model::TableEditStep& h = model::LayerTable[1].EditHistory;
    EXPECT_EQ(h.Position, 1);
    EXPECT_EQ(h.Steps[1].Entries.size(), 3u);
    w.mnuEdit_Click();
    mainForm.calls.clear();
    w.menuItem("mnuUndo")->trigger();
    EXPECT_EQ(cell(1, 3, 2), "name 4");
    EXPECT_TRUE(called("RefEditFeatureWindow(1)")); // the main window refreshes this window
    // Copy puts the row's cells on the clipboard.
    grid().SetRow(5);
    grid().SetRowSel(5);
    w.menuItem("mnuCopy")->trigger();
    EXPECT_EQ(board.content, "c4       \r\n");
}

TEST_F(EditFeatureWindowTest, TheScriptRunsOnTheShownRecordOnly) {
    frmEditFeature& w = openOn(3);
    model::LayerTable[1].RecordScript = "CODE = \"s\" & GetRecNo";
    w.menuItem("mnuRunScript")->trigger();
    EXPECT_EQ(cell(1, 2, 4), "s3");
    EXPECT_EQ(cell(1, 1, 4), "c2");
    EXPECT_EQ(cell(1, 3, 4), "c4");
    EXPECT_EQ(value(4), "s3");
    EXPECT_FALSE(model::IsLayerBusy(1));
}

TEST_F(EditFeatureWindowTest, SaveLayerOnABusyLayerWritesNothing) {
    frmEditFeature& w = openOn(3);
    model::SetLayerBusy(1, true, "Fill Series");
    w.menuItem("mnuSaveLayer")->trigger();
    EXPECT_EQ(host.log.back(), " *** Save layer layer1.shp has been canceled *** ");
    model::SetLayerBusy(1, false, "");
}

// A value with a character the table's code page (Windows-1252) lacks, saved with the editor open:
// the row shows the stored name again, no undo is offered, and the save is called off.
TEST_F(EditFeatureWindowTest, AValueTheCodePageRefusesIsShownAsStoredAndNeverCalledSaved) {
    model::SaveLayerCmd(1); // the fixture made in memory is on disk from here on
    const std::string dbf = model::ChangeFileExt(model::LayerTable[1].Path, "dbf");
    const auto original = testing_support::readFileBytes(dbf);
    frmEditFeature& w = openOn(2);
    w.show();
    grid().SetRow(3);
    grid().SetCol(5);
    w.tblpan_DblClick();
    ASSERT_TRUE(w.tblTxt->isVisible());
    w.tblTxt->setText(QString::fromUtf8("name \xce\xa9"));
    w.menuItem("mnuSaveLayer")->trigger();
    EXPECT_EQ(host.count(" cannot be written in the code page "), 1);
    EXPECT_EQ(host.log.back(), " *** Save layer layer1.shp has been canceled *** ");
    // Ctrl+S once more finds nothing to write and does not call it a save.
    w.menuItem("mnuSaveLayer")->trigger();
    EXPECT_EQ(host.log.back(), "Layer layer1.shp has no changes to save");
    EXPECT_EQ(value(2), "name 2");
    EXPECT_EQ(model::LayerTable[1].EditHistory.Position, 0);
    EXPECT_FALSE(model::LayerTable[1].Table.TableModified);
    EXPECT_EQ(testing_support::readFileBytes(dbf), original);
}

// In a read-only folder: a value typed, taken in with Enter and left with Down, and a Clear of three
// rows. Neither offers Undo Data Edit, the save after them is called off, and the table keeps its bytes.
TEST_F(EditFeatureWindowTest, EditsIntoAReadOnlyFolderOfferNoUndoAndTheSaveAfterThemIsCalledOff) {
    const std::string dbf = model::ChangeFileExt(model::LayerTable[1].Path, "dbf");
    const auto original = testing_support::readFileBytes(dbf);
    frmEditFeature& w = openOn(2);
    w.show();
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"typed, Enter, Down",
         [&] {
             grid().SetRow(3);
             grid().SetCol(5);
             w.tblpan_DblClick();
             ASSERT_TRUE(w.tblTxt->isVisible());
             w.tblTxt->setText("renamed");
             w.tblTxt_KeyDown(13, 0);
             w.editor_LostFocus();
             grid().SetRow(4);
         }},
        {"Clear",
         [&] {
             grid().SetRow(2);
             grid().SetRowSel(4);
             w.menuItem("mnuClear")->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        {
            testing_support::ReadOnlyFolder folder(std::filesystem::path(dbf).parent_path());
            if (!folder.locked()) GTEST_SKIP() << "this file system cannot lock a folder for root";
            c.edit();
            EXPECT_EQ(model::LayerTable[1].EditHistory.Position, 0);
            w.menuItem("mnuSaveLayer")->trigger();
        }
        EXPECT_GE(host.count(" *** No edit copy can be made for the Table of Layer layer1.shp: the folder "),
                  1);
        EXPECT_GE(host.count(" takes no new file ("), 1) << "the reason is named";
        EXPECT_EQ(host.log.back(), " *** Save layer layer1.shp has been canceled *** ");
        EXPECT_EQ(value(2), "name 2");
        EXPECT_FALSE(model::LayerTable[1].Table.TableModified);
        EXPECT_EQ(testing_support::readFileBytes(dbf), original);
    }
}

TEST_F(EditFeatureWindowTest, EditFeatureScreenshot) {
    frmEditFeature& w = openOn(3);
    w.resize(420, 320);
    w.show();
    QApplication::processEvents();
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w.grab().save("screenshots/frmEditFeature.png"));
}

} // namespace
} // namespace tabletest
