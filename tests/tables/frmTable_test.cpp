// The attribute-table window on a layer of 100 records (ID N10, NAME C254, DATE D, CODE C9,
// VAL N10.2): its page size from the grid height, resizing, the page keys, the block following the
// grid, editing cells, closing, the view filters and Save Layer.
#include "../support/full_disk.h"
#include "../support/read_only_folder.h"
#include "../support/test_support.h"
#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "platform/clipboard.h"
#include "platform/controls/flex_grid_view.h"
#include "table_fixture.h"
#include "tables/frmAppend.h"
#include "tables/frmSeries.h"
#include "tables/frmTable.h"
#include "tables/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace tabletest {
namespace {

using tables::frmTable;

// Opens attribute-table windows on generated and real layers, drives them through their own
// handlers and compares grid, block, model, log and saved files. Grid positions follow one scheme:
// column 0 holds the record number, column 1 the deletion mark, and field k stands in column k +
// 1, while cell() counts records from 0. The window sits in a QPointer because a close may delete
// it during a test; deleting the pointer once it is null does nothing. Derived fixtures add a real
// layer in a temporary folder or on a limited disk and reuse rowOf and logged.
class TableWindowTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The count is a global, so it starts from zero whatever an earlier test left; the opening
        // test expects exactly 1.
        tables::TableWindowCount = 0;
        dbfPath = makeTable(1, 100);
        model::LayerTable[1].Editable = true;
        model::LayerTable[1].Selectable = true;
    }
    void TearDown() override {
        delete window;
        TableFixture::TearDown();
    }

    // Opens layer 1's window as the main window does and shows it (the first resize follows).
    frmTable& open(bool show = true) {
        // The window takes its layer from this global, since the constructor is given only a
        // parent. With show false the menu can already be used, but the first resize is still to
        // come.
        tables::NextTableLayer = 1;
        window = new frmTable(nullptr);
        if (show) {
            window->show();
            QApplication::processEvents();
        }
        return *window;
    }
    // Resizes the window to a height in twips (15 twips a pixel here).
    void resizeTo(long heightTwips) {
        // The division drops a remainder: 2000 twips become 133 pixels, which are 1995 twips
        // again.
        window->resize(window->width(), static_cast<int>(heightTwips / 15));
        QApplication::processEvents();
    }
    // The grid row showing record r; -1 when the page does not show it.
    int rowOf(long r) {
        // Looks the record number up in column 0 of the page now in the grid. A row found this way
        // is stale after a scroll, so ask again once the page has moved.
        platform::FlexGrid& g = window->grid();
        for (int row = g.FixedRows(); row < g.Rows(); ++row)
            if (g.TextMatrix(row, 0) == std::to_string(r)) return row;
        return -1;
    }
    // Two special rows lie between the fixed rows and the first record: FixedRows() stands for the
    // whole column and FixedRows() + 1 for a step upwards. The first record row is therefore
    // FixedRows() + 2.
    long firstShown() { return std::stol(window->grid().TextMatrix(window->grid().FixedRows() + 2, 0)); }
    QSlider& scroller() { return *window->VScroll; }
    // Compares whole lines, so the text must match to the last blank; host.count is used where
    // only part of a line is given.
    bool logged(const std::string& line) {
        return std::find(host.log.begin(), host.log.end(), line) != host.log.end();
    }

    std::string dbfPath;
    QPointer<frmTable> window;
};

TEST(TableRowsPerPageTest, GridHeightLessHeadAndThinRowsRoundedHalfToEven) {
    const struct {
        long height, rows;
    } cases[] = {{390 * 20, 17},           {390 * (4 + 3) + 195, 4}, {390 * (5 + 3) + 195, 6},
                 {390 * (5 + 3) + 194, 5}, {390 * 3 - 1, 0},         {390 * 2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(tables::TableRowsPerPage(c.height), c.rows);
    }
}

TEST_F(TableWindowTest, OpeningShowsTheFirstPageAndMarksTheLayer) {
    frmTable& w = open();
    EXPECT_EQ(w.windowTitle(), QString("layer1.shp : Data Table"));
    EXPECT_TRUE(model::LayerTable[1].TableWindowOpen);
    EXPECT_EQ(tables::TableWindowCount, 1);
    EXPECT_EQ(w.State.LoadStage, 2);
    // 594 pixels high: a grid of 8910 - 1200 twips pages by 17 records, so a page holds 18.
    EXPECT_EQ(w.State.RowsPerPage, 17);
    // 7710 twips / 390 - 3 is 16.77, rounded to 17. The page shows one record more than that, and
    // the other nine rows are head and edge rows.
    EXPECT_EQ(w.grid().Rows(), 9 + 18);
    EXPECT_EQ(firstShown(), 1);
    // The scroller runs over record numbers, not pages: its value is the first record shown.
    EXPECT_EQ(scroller().maximum(), 100);
    EXPECT_EQ(scroller().pageStep(), 17);
    EXPECT_EQ(w.txtRec->text(), QString("Selected Records = ( 0 out of total 100 Records )"));
    EXPECT_FALSE(w.menuItem("mnuPrint")->isEnabled());
    EXPECT_TRUE(w.menuItem("mnuCut")->isEnabled());
    EXPECT_FALSE(w.menuItem("mnuUndo")->isEnabled());
    EXPECT_TRUE(w.menuItem("mnuSaveLayer")->isEnabled());
}

TEST_F(TableWindowTest, StructureAndScriptItemsOpenThePropertiesWindowOnTheirPages) {
    frmTable& w = open(false);
    // Opening may record calls of its own; clearing them leaves just those of the two menu items.
    mainForm.calls.clear();
    w.menuItem("mnuLayerProrperties")->trigger();
    w.menuItem("mnuEditScript")->trigger();
    EXPECT_EQ(mainForm.calls,
              (std::vector<std::string>{"LayerProrperties(1,6,False)", "LayerProrperties(1,10,False)"}));
}

TEST_F(TableWindowTest, TheFirstResizeReloadsNothingLaterOnesLayOutAndReload) {
    frmTable& w = open(false);
    // The change goes straight to the model without telling the window, so the grid text shows
    // whether a reload took place. Record index 0, field 2 appears in the grid as record 1, column
    // 3.
    model::ReadDbfRecord(1, 0);
    model::SetFieldValue(1, 2, "changed");
    model::CommitDbfRecord(1, 0);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.State.LoadStage, 2);
    EXPECT_EQ(w.grid().TextMatrix(rowOf(1), 3), "name 1") << "the showing resize reloads nothing";
    const QRect slider = scroller().geometry();
    // 9.5 grid rows plus the 1200 twips the window keeps for other things make 4905 twips, exactly
    // 327 pixels, so the half row survives the conversion.
    resizeTo(390 * (6 + 3) + 195 + 1200);
    EXPECT_EQ(w.grid().TextMatrix(rowOf(1), 3), "changed");
    EXPECT_EQ(w.State.RowsPerPage, 6) << "6.5 rounds to the even 6";
    EXPECT_EQ(w.grid().Rows(), 9 + 7);
    EXPECT_NE(scroller().geometry(), slider);
}

TEST_F(TableWindowTest, ALowWindowKeepsTheLargeChangeAndAVeryLowOneMovesOnlyTheGridWidth) {
    frmTable& w = open();
    // A grid below three rows gives no page length: the large change stays.
    resizeTo(2000);
    // 133 pixels leave a grid of 1995 - 1200 = 795 twips; 795 / 390 - 3 is -0.96, which rounds to
    // -1 and cannot serve as a page step.
    EXPECT_EQ(w.State.RowsPerPage, -1);
    EXPECT_EQ(scroller().pageStep(), 17);

    const QRect slider = scroller().geometry(), counts = w.txtRec->geometry();
    const int gridHeight = w.tblpan->height();
    // Width and height change together, so the new grid width proves that the resize was handled
    // while everything else stayed where it was.
    w.resize(w.width() - 100, 1740 / 15);
    QApplication::processEvents();
    EXPECT_EQ(scroller().geometry(), slider);
    EXPECT_EQ(w.txtRec->geometry(), counts);
    EXPECT_EQ(w.tblpan->height(), gridHeight);
    // The grid leaves 400 twips, or 26.67 pixels, of the width free: a window 800 pixels wide
    // gives a grid of 773.
    EXPECT_EQ(w.tblpan->width(), std::lround(w.width() - 400.0 / 15));
}

// Each case lays a block of three records at start, presses one page key and checks page and block
// together. From 10 there are only 9 records to go back, so 10 to 12 becomes 1 to 3. From 70 two
// pages would need record 104 of 100, so nothing moves. With Shift, PageUp from 40 takes the end
// from 42 to 25 and leaves the start: RecTo may lie below RecFrom, and code that reads a block
// must allow for it.
TEST_F(TableWindowTest, PageKeysMoveThePageAndTheBlockShiftMovesOnlyItsEnd) {
    frmTable& w = open();
    const int L = 17;
    const struct {
        int start, key, shift, value;
        long recFrom, recTo;
    } cases[] = {
        {1, 34, 0, 1 + L, 1 + L, 3 + L},     // PageDown moves page and block by L
        {40, 33, 0, 40 - L, 40 - L, 42 - L}, // PageUp the same way back
        {10, 33, 0, 1, 1, 3},                // less than a page above: to the first page, by as much
        {70, 34, 0, 70, 70, 72},             // less than two pages below: nothing
        {1, 34, 1, 1 + L, 1, 3 + L},         // Shift moves only the far end
        {40, 33, 1, 40 - L, 40, 42 - L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " key " << c.key << " shift " << c.shift);
        scroller().setValue(c.start);
        w.grid().SetRow(rowOf(c.start));
        // Shift is reported down before the selection is extended, and up again at the end of the
        // case so that the next SetRow starts a new block.
        w.tblpan_KeyDown(16, 1);
        w.grid().SetRowSel(rowOf(c.start + 2));
        w.tblpan_KeyDown(c.key, c.shift);
        w.tblpan_KeyUp(c.key, c.shift);
        EXPECT_EQ(scroller().value(), c.value);
        EXPECT_EQ(firstShown(), c.value);
        EXPECT_EQ(w.State.Block.RecFrom, c.recFrom);
        EXPECT_EQ(w.State.Block.RecTo, c.recTo);
        w.tblpan_KeyDown(16, 0);
    }
}

TEST_F(TableWindowTest, ShiftDownOnTheLastRowScrollsOneRecordExceptOnTheLastPage) {
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    g.SetRow(rowOf(5));
    w.tblpan_KeyDown(40, 1);
    // Shift+Down from the page's last record row reaches the bottom edge row.
    g.SetRowSel(rowOf(18));
    // Rows() - 1 is the edge row below the last record row. Reaching it moves the page from 1 to 2
    // and puts the selection end on record 19, now in the last record row, while the start stays
    // on record 5.
    g.SetRowSel(g.Rows() - 1);
    EXPECT_EQ(scroller().value(), 2);
    EXPECT_EQ(w.State.Block.RecFrom, 5);
    EXPECT_EQ(w.State.Block.RecTo, 19);
    EXPECT_EQ(g.TextMatrix(g.RowSel(), 0), "19");
    EXPECT_EQ(w.Txt1->text(), QString("5"));
    EXPECT_EQ(w.Txt2->text(), QString("19"));

    // On the last page the selection end stays on the last record row.
    w.tblpan_KeyDown(16, 0);
    // The page from 83 shows records 83 to 100, so there is nothing left to scroll in, although
    // the scroller itself goes up to 100.
    scroller().setValue(100 - 17);
    g.SetRow(rowOf(90));
    w.tblpan_KeyDown(40, 1);
    g.SetRowSel(g.Rows() - 1);
    EXPECT_EQ(scroller().value(), 83);
    EXPECT_EQ(g.RowSel(), g.Rows() - 2);
    EXPECT_EQ(w.State.Block.RecTo, 100);
}

TEST_F(TableWindowTest, APlainStepOntoAnEdgeRowScrollsAndAHeadClickTakesEveryRecord) {
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    scroller().setValue(10);
    g.SetRow(rowOf(10));
    g.SetRow(g.FixedRows() + 1); // Up from the first record row
    EXPECT_EQ(scroller().value(), 9);
    // Without Shift the block shrinks to the one record that was scrolled in.
    EXPECT_EQ(w.State.Block.RecFrom, 9);
    EXPECT_EQ(w.State.Block.RecTo, 9);

    g.SetRow(g.FixedRows()); // the whole column chosen by its head
    // The block's ends are record numbers, not grid rows, so it can cover records the page does
    // not show.
    EXPECT_EQ(w.State.Block.RecFrom, 1);
    EXPECT_EQ(w.State.Block.RecTo, 100);
    EXPECT_EQ(w.Txt1->text(), QString("1"));
    EXPECT_EQ(w.Txt2->text(), QString("100"));
}

TEST_F(TableWindowTest, AClickOnAColumnHeadChoosesThatColumnOfEveryRecordAndSortsThemAll) {
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    // Starting in another row and column makes sure that the block found below comes from the
    // click.
    g.SetRow(rowOf(5));
    g.SetCol(2);
    QHeaderView* head = w.tblpan->horizontalHeader();
    // The header's sections begin after the fixed columns, hence the subtraction. The click goes
    // to the middle of the section, because near an edge a header may take the press as the start
    // of a resize.
    const int section = 5 - g.FixedCols(); // CODE
    QTest::mouseClick(
        head->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(head->sectionViewportPosition(section) + head->sectionSize(section) / 2, head->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(w.State.Block.RecFrom, 1);
    EXPECT_EQ(w.State.Block.RecTo, 100);
    EXPECT_EQ(w.State.Block.ColFrom, 5);
    EXPECT_EQ(w.State.Block.ColTo, 5);
    EXPECT_EQ(w.Txt1->text(), QString("1"));
    EXPECT_EQ(w.Txt2->text(), QString("100"));

    // The sort works on the block the click left behind, so the logged range 1 to 100 confirms
    // that the whole column was taken and not just the 18 records shown.
    w.mnuSortDescending_Click();
    EXPECT_TRUE(logged("Sort Rows from 1 to 100 in Layer : layer1.shp Successfully "));
    EXPECT_EQ(cell(1, 0, 4), "c99"); // in text order c99 comes first
}

TEST_F(TableWindowTest, TheLayerListsCopyAndCutSelectedFeaturesAndTheCombineItemsRun) {
    makeTable(2, 5);
    // The count is raised when it is too low to reach layer 2, and a higher one is kept.
    model::LayerCount = std::max<long>(model::LayerCount, 2);
    model::LayerTable[2].Editable = true;
    for (long f = 1; f <= 3; ++f)
        model::SelectFeature(1, f);
    frmTable& w = open();
    EXPECT_TRUE(w.menuItem("mnuRemoveDeletedFeatures")->isEnabled());
    EXPECT_TRUE(w.menuItem("mnuCombineSelectedFeatures")->isEnabled());
    EXPECT_TRUE(w.menuItem("mnuCombinePartsOfSelectedFeaturesIntoOnePart")->isEnabled());
    // The menu's handler runs before the list items are looked up, as it would when the menu
    // opens. The number in brackets is the target layer, and the item with number 0 stays hidden.
    w.mnuSelection_Click();
    QAction* copyTo2 = w.menuItem("mnuCopyLayerList(2)");
    ASSERT_NE(copyTo2, nullptr);
    EXPECT_TRUE(copyTo2->isEnabled());
    EXPECT_FALSE(w.menuItem("mnuCopyLayerList(0)")->isVisible());
    copyTo2->trigger();
    // Layer 2 starts with 5 features and receives the 3 selected ones.
    EXPECT_EQ(model::LayerTable[2].Shape.FeatureCount, 8);
    EXPECT_TRUE(logged("Copy Selected Features in layer " + model::LayerTable[1].Name +
                       " to layer : " + model::LayerTable[2].Name));
    w.menuItem("mnuCombineSelectedFeatures")->trigger();
    EXPECT_TRUE(logged("Combine Selected Features into One New Feature as Several Parts in Layer " +
                       model::LayerTable[1].Name));
}

TEST_F(TableWindowTest, ARightClickInsideTheBlockOpensTheEditMenuElsewhereMovesTheBlock) {
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    QMenu* shown = nullptr;
    // A real popup would wait for the user; this hook just notes which menu was asked for.
    w.popupMenu = [&](QMenu* m) { shown = m; };
    g.SetRow(rowOf(3));
    g.SetCol(3);
    w.tblpan_KeyDown(16, 1);
    g.SetRowSel(rowOf(5));
    g.SetColSel(4);
    w.tblpan_MouseUp(1, 0, 0, 0);
    ASSERT_EQ(w.State.Block.RecTo, 5);
    // The coordinates in these handler calls stay 0: the clicked cell comes from MouseRow and
    // MouseCol, so they are set first.
    g.MouseRow = rowOf(4), g.MouseCol = 4;
    w.tblpan_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(shown, w.mnuEdit);

    shown = nullptr;
    // Record 9, column 5 lies outside the block of records 3 to 5 and columns 3 to 4, so that one
    // cell becomes the new block and no menu is asked for.
    g.MouseRow = rowOf(9), g.MouseCol = 5;
    w.tblpan_MouseDown(2, 0, 0, 0);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(w.State.Block.RecFrom, 9);
    EXPECT_EQ(w.State.Block.ColFrom, 5);
    EXPECT_EQ(w.State.Block.ColTo, 5);
}

TEST_F(TableWindowTest, TypingOpensTheEditorLeavingTheCellWritesEscDiscards) {
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    g.SetRow(rowOf(3));
    g.SetCol(2); // ID, numeric
    // The handler takes the key by reference and sets it to 0 to swallow it. The editor opens all
    // the same, because the key press counts as the wish to edit even when the character is
    // refused.
    int key = 'a';
    w.tblpan_KeyPress(key);
    EXPECT_EQ(key, 0) << "a letter is no number";
    ASSERT_TRUE(w.tblTxt->isVisible());
    EXPECT_EQ(w.tblTxt->text(), QString("3")) << "the editor opens on the old value";
    w.tblTxt->setText("42");
    g.SetRow(rowOf(4)); // leaving the cell writes the record
    EXPECT_FALSE(w.tblTxt->isVisible());
    EXPECT_EQ(cell(1, 2, 1), "42");
    EXPECT_TRUE(model::LayerTable[1].Table.TableModified);

    key = '7';
    w.tblpan_KeyPress(key);
    EXPECT_EQ(w.tblTxt->text(), QString("7")) << "a digit starts the new text";
    w.tblTxt_KeyDown(27, 0); // Esc
    g.SetRow(rowOf(5));
    // Record 4 still holds its 4: after Esc the change of row writes nothing.
    EXPECT_EQ(cell(1, 3, 1), "4");
}

TEST_F(TableWindowTest, NoEditorOnDeletedRowsOrANonEditableLayer) {
    model::LayerTable[1].Shape.Features[6].ShapeType = 0; // record 6 deleted
    frmTable& w = open();
    platform::FlexGrid& g = w.grid();
    // Each case breaks one condition alone: record 6 is deleted in an editable layer, record 7 is
    // present in a layer that is not editable.
    const struct {
        long record;
        bool editable;
    } cases[] = {{6, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // The flag changes while the window is open, so it has to be looked at when the key
        // arrives, not once at opening.
        model::LayerTable[1].Editable = c.editable;
        g.SetRow(rowOf(c.record));
        g.SetCol(3);
        int key = 'x';
        w.tblpan_KeyPress(key);
        EXPECT_FALSE(w.tblTxt->isVisible());
    }
    EXPECT_EQ(g.TextMatrix(rowOf(6), 1), "Del");
}

TEST_F(TableWindowTest, ClosingWritesAnOpenEditAndFreesTheLayer) {
    frmTable& w = open();
    w.grid().SetRow(rowOf(2));
    w.grid().SetCol(3);
    int key = 'Z';
    w.tblpan_KeyPress(key);
    ASSERT_TRUE(w.tblTxt->isVisible());
    // No command is running, so the close goes through at once: the edit is written, the layer
    // freed, the count lowered and the main window shown, all before the object itself is deleted.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(cell(1, 1, 2), "Z");
    EXPECT_FALSE(model::LayerTable[1].TableWindowOpen);
    EXPECT_EQ(tables::TableWindowCount, 0);
    EXPECT_EQ(mainForm.calls.back(), "Show()");
    // Deferred deletion needs an event loop or, as here, its events sent by hand; until then the
    // closed window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window goes once its frames have returned";
}

TEST_F(TableWindowTest, ACloseWaitsForTheWindowsOwnCommandAndIsRefusedWhileAnotherRuns) {
    frmTable& w = open();
    // The window did not start this command, so the close is refused outright instead of being put
    // off.
    model::SetLayerBusy(1, true, "Find by Data");
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(logged(" *** Sorry Layer layer1.shp is busy with Find by Data function, Please terminate it "
                       "first, or Please wait *** "));
    EXPECT_FALSE(w.State.UnloadRequested) << "a refused close leaves nothing behind";
    model::SetLayerBusy(1, false, "");

    // Closed while its Add Records window is open: the close waits for the command.
    bool closedDuring = true;
    // closedDuring starts as true, so a hook that never ran would fail the check below. The hook
    // runs inside mnuAppendRecords_Click: deleting the window at that point would leave its own
    // handler working on a dead object, which is why the close has to wait.
    w.showModal = [&](QDialog& append) {
        closedDuring = w.close();
        append.close();
    };
    w.mnuAppendRecords_Click();
    EXPECT_FALSE(closedDuring);
    ASSERT_FALSE(window.isNull());
    // The held-up close has left a timer running, which finishes the job once events are processed
    // again. The wait allows a second, but the window must be gone within 250 ms.
    EXPECT_TRUE(w.UnloadTimer->isActive());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 1000));
    EXPECT_LT(clock.elapsed(), 250);
    EXPECT_EQ(model::LayerTable[1].Table.RecordCount, 100) << "the close box added nothing";
    EXPECT_FALSE(model::LayerTable[1].TableWindowOpen);
}

TEST_F(TableWindowTest, TheViewsPageThroughSelectedAndDeletedRecords) {
    for (long r = 10; r <= 100; r += 10)
        model::SetSelectBit(1, r);
    model::LayerTable[1].Shape.Features[7].ShapeType = 0;
    frmTable& w = open();
    scroller().setValue(40);
    w.menuItem("SelectedFeatures")->trigger();
    EXPECT_EQ(w.State.ViewFilter, tables::ViewSelectedFeatures);
    // In a filtered view the scroller counts matching records: ten are selected, so its maximum is
    // 10 and position 1 stands for record 10. The old position 40 would lie beyond that end, so a
    // new view starts at 1.
    EXPECT_EQ(scroller().value(), 1);
    EXPECT_EQ(scroller().maximum(), 10);
    EXPECT_EQ(firstShown(), 10);
    EXPECT_TRUE(w.menuItem("SelectedFeatures")->isChecked());
    EXPECT_FALSE(w.menuItem("AllFeatures")->isChecked());

    w.menuItem("DeletedFeatures")->trigger();
    EXPECT_EQ(firstShown(), 7);
    EXPECT_EQ(w.txtRec->text(), QString("Deleted Records = ( 1 out of total 100 Records )"));
    EXPECT_FALSE(scroller().isVisible()) << "one record needs no scroller";

    model::SetLayerBusy(1, true, "Sort");
    // Triggering a checkable action changes its mark by itself, so a refused view has to put the
    // marks back as well as keep the filter.
    w.menuItem("AllFeatures")->trigger();
    EXPECT_EQ(w.State.ViewFilter, tables::ViewDeletedFeatures) << "a busy layer keeps its view";
    EXPECT_TRUE(w.menuItem("DeletedFeatures")->isChecked());
    EXPECT_FALSE(w.menuItem("AllFeatures")->isChecked());
    model::SetLayerBusy(1, false, "");
}

TEST_F(TableWindowTest, SaveLayerWritesThePendingEditAndLogsTheOutcome) {
    frmTable& w = open();
    w.mnuSaveLayer_Click();
    EXPECT_EQ(host.log.back(), "Save Layer layer1.shp") << "an unchanged layer still says so";

    w.grid().SetRow(rowOf(5));
    w.grid().SetCol(5); // CODE
    int key = 'q';
    w.tblpan_KeyPress(key);
    // The editor is still open, so the save must take its text in first or the file would miss the
    // q.
    w.mnuSaveLayer_Click();
    EXPECT_EQ(host.log.back(), "Save Layer layer1.shp");
    // A separate reader checks the file on disk instead of the window's own model. It counts from
    // 0, so record(4) is record 5, and the length shows that no record was lost.
    const std::string read = testing_support::runCommand(
        "/usr/bin/python3 -c \"import shapefile,sys; r=shapefile.Reader(dbf=open(sys.argv[1],'rb')); "
        "print(r.record(4)['CODE'], len(r))\" " +
        dbfPath);
    EXPECT_EQ(read, "q 100\n");

    model::SetLayerBusy(1, true, "Copy Cells");
    w.mnuSaveLayer_Click();
    EXPECT_EQ(host.log.back(), " *** Save layer layer1.shp has been canceled *** ");
    model::SetLayerBusy(1, false, "");
}

// Add Records and Save Layer on a copy of a real point layer, read back by GDAL.
class RealLayerWindowTest : public TableWindowTest {
protected:
    // The base SetUp has already made layer 1 and the file is added as the last layer, so its
    // number is LayerCount. The tests change a copy, since a save rewrites the files, and they
    // measure growth from before instead of relying on the size of the data.
    void SetUp() override {
        TableWindowTest::SetUp();
        shp = files.copyIn(testing_support::testDataDir() / "shp" / "naturalearth_cities" /
                           "naturalearth_cities.shp");
        model::AddLayerFromFile(shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
        layer = model::LayerCount;
        model::LayerTable[layer].Editable = true;
        before = model::LayerTable[layer].Table.RecordCount;
    }
    frmTable& openReal() {
        tables::NextTableLayer = layer;
        window = new frmTable(nullptr);
        window->show();
        QApplication::processEvents();
        return *window;
    }
    // Answers the Add Records window by typing text and Enter.
    void answerAppend(frmTable& w, const char* text) {
        // This runs in place of the modal call, so it has to show the dialog itself. The cast
        // holds just for commands that open frmAppend; install another hook before a command with
        // a different dialog. The pointer alone is captured, so text must outlive the command, as
        // a string literal does.
        w.showModal = [text](QDialog& d) {
            auto& append = static_cast<tables::frmAppend&>(d);
            append.show();
            QTest::keyClicks(append.RecNo, text);
            QTest::keyClick(append.RecNo, Qt::Key_Return);
        };
    }
    std::string ogr(const std::string& options) {
        return testing_support::runCommand("ogrinfo -ro -al " + options + " " + shp + " 2>&1");
    }

    // Members are destroyed after TearDown, so the folder is still there while the window is being
    // deleted.
    testing_support::TempDir files;
    std::string shp;
    long layer = 0, before = 0;
};

TEST_F(RealLayerWindowTest, AddRecordsAppendsBlankFeaturesAtTheOrigin) {
    frmTable& w = openReal();
    answerAppend(w, "3");
    w.mnuAppendRecords_Click();
    // Table and shapes have to grow by the same number, one feature to a record.
    EXPECT_EQ(model::LayerTable[layer].Table.RecordCount, before + 3);
    EXPECT_EQ(model::LayerTable[layer].Shape.FeatureCount, before + 3);
    EXPECT_FALSE(w.State.Busy);
    w.mnuSaveLayer_Click();
    EXPECT_EQ(host.log.back(), "Save Layer naturalearth_cities.shp");

    EXPECT_NE(ogr("-so").find("Feature Count: " + std::to_string(before + 3)), std::string::npos)
        << ogr("-so");
    // Reads the last three shapes and records of the saved file. strip() removes the blanks that
    // fill a fixed-width field, so an empty one prints as ''.
    const std::string read =
        testing_support::runCommand("/usr/bin/python3 -c \"import shapefile,sys; "
                                    "r=shapefile.Reader(sys.argv[1], encoding='latin1'); n=len(r); "
                                    "print([(s.points, [str(v).strip() for v in rec]) for s, rec in "
                                    "zip(r.shapes()[n-3:], r.records()[n-3:])])\" 2>&1 " +
                                    shp);
    EXPECT_EQ(read, "[([[0.0, 0.0]], ['']), ([[0.0, 0.0]], ['']), ([[0.0, 0.0]], [''])]\n");
}

TEST_F(RealLayerWindowTest, TheTypedCountIsRoundedHalfToEvenAndTheCloseBoxAddsNothing) {
    frmTable& w = openReal();
    // Text after the leading number is ignored, and a negative count or one of eleven digits adds
    // nothing. The cases share one layer, so expected keeps running: before + 2, then + 6, then +
    // 18, where it stays.
    const struct {
        const char* text;
        long added;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"12abc", 12}, {"-4", 0}, {"99999999999", 0}};
    long expected = before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        answerAppend(w, c.text);
        w.mnuAppendRecords_Click();
        expected += c.added;
        EXPECT_EQ(model::LayerTable[layer].Table.RecordCount, expected);
    }
    w.showModal = [](QDialog& d) {
        d.show();
        // The box holds a valid 5, so it is the way the dialog ends, not its text, that keeps the
        // count unchanged.
        static_cast<tables::frmAppend&>(d).RecNo->setText("5");
        d.close();
    };
    w.mnuAppendRecords_Click();
    EXPECT_EQ(model::LayerTable[layer].Table.RecordCount, expected);
    EXPECT_FALSE(tables::AppendFormOpen);
}

using testing_support::ReadOnlyFolder;

TEST_F(RealLayerWindowTest, SaveLayerIntoAReadOnlyFolderLogsTheCancelNoticeAndKeepsTheFiles) {
    frmTable& w = openReal();
    answerAppend(w, "2");
    // The records are added while the folder can still be written to, so that the save alone meets
    // the lock.
    w.mnuAppendRecords_Click();
    std::vector<std::vector<std::uint8_t>> old;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        old.push_back(testing_support::readFileBytes(model::ChangeFileExt(shp, ext + 1)));
    {
        // The inner scope unlocks the folder before the checks and before the temporary folder is
        // removed. Where the lock has no effect the save would succeed, so the test is skipped.
        ReadOnlyFolder folder(files.path());
        if (!folder.locked()) GTEST_SKIP() << "this file system cannot lock a folder for root";
        w.mnuSaveLayer_Click();
    }
    EXPECT_EQ(host.log.back(), " *** Save layer naturalearth_cities.shp has been canceled *** ");
    EXPECT_FALSE(logged("Save Layer naturalearth_cities.shp"));
    int k = 0;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(shp, ext + 1)), old[k++]) << ext;
    EXPECT_TRUE(model::LayerTable[layer].Shape.ShapesModified) << "the changes wait for the next save";
}

// An edit the table cannot keep, typed and then saved with the editor still open: in a folder where
// no edit copy can be made, and with a character the table's code page (ISO-8859-1) lacks. The cell
// shows the stored name again, no undo is offered, the save is called off and the table keeps every
// byte.
TEST_F(RealLayerWindowTest, AnEditThatCannotBeStoredShowsTheStoredTextAgainAndIsNeverCalledSaved) {
    // typed is UTF-8: the bytes ce a9 are the Greek capital omega, for which ISO-8859-1 has no
    // code. The rest of that text could be stored, so one character is enough to refuse the whole
    // edit.
    const struct {
        const char* name;
        bool readOnly;
        const char* typed;
        const char* notice;
    } cases[] = {
        {"read-only folder", true, "Kabul", " *** No edit copy can be made for the Table of Layer "},
        {"code page", false, "Kabul \xce\xa9", " cannot be written in the code page "},
    };
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    const auto original = testing_support::readFileBytes(dbf);
    frmTable& w = openReal();
    platform::FlexGrid& g = w.grid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.log.clear();
        g.SetRow(rowOf(1));
        g.SetCol(2);
        int key = 'K';
        w.tblpan_KeyPress(key);
        ASSERT_TRUE(w.tblTxt->isVisible());
        w.tblTxt->setText(QString::fromUtf8(c.typed));
        // The optional lets one case lock the folder and the other leave it alone. The lock comes
        // after the editor has opened, so it is the write during the save that meets it.
        std::optional<ReadOnlyFolder> folder;
        if (c.readOnly) {
            folder.emplace(files.path());
            if (!folder->locked()) GTEST_SKIP() << "this file system cannot lock a folder for root";
        }
        w.mnuSaveLayer_Click();
        // Unlocking before the second save matters: with the lock still on, a leftover edit could
        // be refused again and would not show up as a change to save.
        folder.reset();
        EXPECT_EQ(host.count(c.notice), 1);
        EXPECT_EQ(host.log.back(), " *** Save layer naturalearth_cities.shp has been canceled *** ");
        // The refusal calls off that one save; the next finds nothing to write.
        w.mnuSaveLayer_Click();
        EXPECT_EQ(host.log.back(), "Layer naturalearth_cities.shp has no changes to save");
        EXPECT_FALSE(logged("Save Layer naturalearth_cities.shp"));
        EXPECT_EQ(g.TextMatrix(rowOf(1), 2), "Vatican City");
        EXPECT_EQ(g.TextMatrix(rowOf(1), 1), "");
        // The Edit menu's handler runs first, as on opening the menu, so that the state read from
        // Undo is the current one.
        w.mnuEdit_Click();
        EXPECT_FALSE(w.menuItem("mnuUndo")->isEnabled());
        EXPECT_FALSE(model::LayerTable[layer].Table.TableModified);
        EXPECT_EQ(testing_support::readFileBytes(dbf), original);
    }
}

// Edits into a read-only folder that end before the save: a typed value taken in with Enter and
// Down, Cut, Paste, Clear and Fill Series on a block. None of them offers Undo Data Edit, the save
// that follows is called off (never a plain "Save Layer"), and the table keeps every byte.
TEST_F(RealLayerWindowTest, EditsThatStoredNothingOfferNoUndoAndTheSaveAfterThemIsCalledOff) {
    platform::RecordingClipboard board;
    // The recording board stands in for the system clipboard during this test. It is declared
    // first and therefore destroyed last, after the scope object that refers to it.
    platform::ScopedClipboard installed{board};
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    const auto original = testing_support::readFileBytes(dbf);
    frmTable& w = openReal();
    platform::FlexGrid& g = w.grid();
    // Turns a command into an edit on a fixed block: records 1 to 3 of column 2 are set directly
    // in the state, without the grid, and then the member function is called. The inner lambda
    // copies command because the outer parameter is gone by the time the edit runs.
    const auto onBlock = [&w](void (frmTable::*command)()) {
        return [&w, command] {
            w.State.Block.RecFrom = 1;
            w.State.Block.RecTo = 3;
            w.State.Block.ColFrom = w.State.Block.ColTo = 2;
            (w.*command)();
        };
    };
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"typed, Enter, Down",
         [&] {
             g.SetRow(rowOf(1));
             g.SetCol(2);
             int key = 'K';
             w.tblpan_KeyPress(key);
             // A failed ASSERT leaves this lambda and not the whole test, and it compiles only in
             // a function that returns void.
             ASSERT_TRUE(w.tblTxt->isVisible());
             w.tblTxt->setText("Kabul");
             w.tblTxt_KeyDown(13, 0);
             // The handlers are called directly, so the loss of focus after Enter is played by
             // hand.
             w.tblTxt_LostFocus();
             g.SetRow(rowOf(2));
         }},
        {"Cut", onBlock(&frmTable::mnuCut_Click)},
        {"Paste", onBlock(&frmTable::mnuPast_Click)},
        {"Clear", onBlock(&frmTable::mnuClear_Click)},
        {"Fill Series", onBlock(&frmTable::mnuFillSeries_Click)},
    };
    // The cast fits Fill Series alone; no other command in the cases may open a dialog while this
    // hook is set.
    w.showModal = [](QDialog& d) {
        auto& series = static_cast<tables::frmSeries&>(d);
        series.StartValue->setText("1");
        series.StepValue->setText("1");
        series.Command1_Click();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, because Cut runs before Paste and may have put something else on
        // the board.
        board.setText("pasted\r\n");
        host.log.clear();
        {
            ReadOnlyFolder folder(files.path());
            if (!folder.locked()) GTEST_SKIP() << "this file system cannot lock a folder for root";
            c.edit();
            w.mnuEdit_Click();
            EXPECT_FALSE(w.menuItem("mnuUndo")->isEnabled());
            EXPECT_EQ(model::LayerTable[layer].EditHistory.Position, 0);
            // The edit has ended before this save, yet its refusal still calls the save off. That
            // holds for one save, as the next trigger shows.
            w.menuItem("mnuSaveLayer")->trigger();
        }
        // At least one, since a command over three records may meet the refusal more than once.
        EXPECT_GE(host.count(" *** No edit copy can be made for the Table of Layer "), 1);
        EXPECT_EQ(host.log.back(), " *** Save layer naturalearth_cities.shp has been canceled *** ");
        // Ctrl+S once more: still nothing to write, and the log does not call it a save.
        w.menuItem("mnuSaveLayer")->trigger();
        EXPECT_EQ(host.log.back(), "Layer naturalearth_cities.shp has no changes to save");
        EXPECT_FALSE(logged("Save Layer naturalearth_cities.shp"));
        EXPECT_EQ(g.TextMatrix(rowOf(1), 2), "Vatican City");
        EXPECT_FALSE(model::LayerTable[layer].Table.TableModified);
        EXPECT_EQ(testing_support::readFileBytes(dbf), original);
    }
}

// A record script on a table whose edit copy cannot grow (a full disk: a small tmpfs when this
// process may mount one, else the file-size limit) stops at the first record it cannot store. Row 1
// then shows record 1 as stored, and one typed cell plus Save Layer writes each record's own bytes:
// the script's name before the stop, the old one from there on, and the typed continent in record 1
// (raw record bytes against the original file).
class FullDiskWindowTest : public TableWindowTest {
protected:
    // The files go onto the disk before it is filled, with the .cpg beside the table so that its
    // code page is still known. The copies are renamed, so the log speaks of countries.shp.
    void SetUp() override {
        TableWindowTest::SetUp();
        const auto source = testing_support::testDataDir() / "shp" / "naturalearth_lowres";
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            std::filesystem::copy_file(source / (std::string("naturalearth_lowres") + ext),
                                       disk.path() / (std::string("countries") + ext));
        shp = (disk.path() / "countries.shp").string();
        model::AddLayerFromFile(shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
        layer = model::LayerCount;
        model::LayerTable[layer].Editable = true;
    }
    // Built before SetUp, which needs its path, and destroyed after TearDown has deleted the
    // window.
    testing_support::FullDisk disk;
    std::string shp;
    long layer = 0;
};

TEST_F(FullDiskWindowTest, AfterAScriptStoppedByAFullDiskRowOneShowsAndSavesItsOwnRecord) {
    const std::string dbf = model::ChangeFileExt(shp, "dbf");
    const auto original = testing_support::readFileBytes(dbf);
    const model::LayerDbfState& t = model::LayerTable[layer].Table;
    const long rows = t.RecordCount, length = t.RecordLength, head = t.HeaderLength;
    const int continent = model::FindFieldIndex(layer, "continent"),
              name = model::FindFieldIndex(layer, "name");
    // The grid columns used below, 3 and 4, are these field numbers plus one; with another field
    // order the test would look at the wrong cells, so it stops here.
    ASSERT_EQ(continent, 2);
    ASSERT_EQ(name, 3);
    // The original field bytes of a row.
    const auto field = [&](const std::vector<std::uint8_t>& file, long r, int k) {
        // Records count from 0 here. With a header of 100 bytes, records of 50 and a field offset
        // of 10, record index 2 gives byte 100 + 100 + 10 = 210.
        const auto at = file.begin() + head + r * length + t.Fields[k].FieldStart;
        return std::string(at, at + t.Fields[k].FieldLength);
    };
    tables::NextTableLayer = layer;
    window = new frmTable(nullptr);
    window->show();
    QApplication::processEvents();
    frmTable& w = *window;

    // The + in front of each name is what later tells a stored record from an old one.
    model::LayerTable[layer].RecordScript = "NAME = \"+\" & NAME";
    // The amount is given in record lengths, so it follows the table's record size; the checks on
    // stop below confirm that the limit falls inside the run.
    disk.fill(40 * static_cast<std::uint64_t>(length));
    w.mnuRunScript_Click();
    // Exactly one report: the run ends at the first refused record instead of failing again for
    // each one after it.
    EXPECT_EQ(host.count("Error : The record could not be stored in the Table"), 1);
    platform::FlexGrid& g = w.grid();
    EXPECT_EQ(g.TextMatrix(rowOf(1), 4), "+Fiji") << "row 1 shows record 1 as stored";

    g.SetRow(rowOf(1));
    g.SetCol(3);
    int key = 'K';
    w.tblpan_KeyPress(key);
    w.tblTxt->setText("Kabul");
    // A save writes the whole table beside the old one before it takes its place, so it needs room:
    // the disk is given back for the save.
    disk.release();
    w.mnuSaveLayer_Click();
    EXPECT_EQ(host.log.back(), "Save Layer countries.shp");

    const auto saved = testing_support::readFileBytes(dbf);
    // Script and typing change bytes inside records, so the file size and the whole header must
    // come out as they went in.
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + head, original.begin()));
    // The script stored a prefix of the records: record `stop` is the first it did not store.
    long stop = 0;
    // stop is an index from 0 and so also the number of records stored: a stop of 40 means that
    // indices 0 to 39 carry the + and index 40 has its old name.
    while (stop < rows && field(saved, stop, name) != field(original, stop, name))
        ++stop;
    // More than one record has to be stored and at least one refused, otherwise the run would not
    // show a stop partway.
    EXPECT_GT(stop, 1);
    EXPECT_LT(stop, rows) << (disk.realDisk() ? "tmpfs" : "file-size limit");
    for (long r = 0; r < rows; ++r) {
        SCOPED_TRACE(r + 1);
        // Starts from the original record and applies the expected changes alone, so the
        // comparison at the end also covers the fields nobody touched.
        auto expected = std::vector<std::uint8_t>(original.begin() + head + r * length,
                                                  original.begin() + head + (r + 1) * length);
        // Fields have a fixed width: resize fills a short text with blanks and cuts a long one,
        // such as a full-width name that the + makes one character too long.
        const auto put = [&](int k, std::string text) {
            text.resize(static_cast<std::size_t>(t.Fields[k].FieldLength), ' ');
            std::copy(text.begin(), text.end(), expected.begin() + t.Fields[k].FieldStart);
        };
        // The padding is trimmed and then added again, as an untrimmed name would only be cut at
        // its end: Fiji with its blanks becomes +Fiji with one blank fewer.
        if (r < stop) put(name, "+" + platform::TrimBlanks(field(original, r, name)));
        // Record 1 carries both changes, the script's name and the typed continent, which shows
        // that the later edit did not undo the earlier one.
        if (r == 0) put(continent, "Kabul");
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin() + head + r * length));
    }
}

} // namespace
} // namespace tabletest
