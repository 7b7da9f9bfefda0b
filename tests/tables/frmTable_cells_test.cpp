// The attribute-table window's Edit and Selection menus on a layer of 12 records (ID N10, NAME C254,
// DATE D, CODE C9, VAL N10.2): the states the Edit menu takes when it opens, the cell commands
// through the clipboard by view, Fill Series through its window, the record commands of the
// Selected view and Terminate.
#include "../support/test_support.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/clipboard.h"
#include "platform/scripted_dialogs.h"
#include "table_fixture.h"
#include "tables/frmSeries.h"
#include "tables/frmTable.h"
#include "tables/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace tabletest {
namespace {

using tables::frmTable;

// Each test opens a window on layer 1, marks a block straight in the window's State, triggers the
// menu's QActions, and reads the outcome from the table, the recorded main-window calls, the log
// or the clipboard. open() has to come before block(), enabled() or a trigger, since these go
// through the window pointer.
class TableCellCommandsTest : public TableFixture {
protected:
    // The window count is a global that outlives a test, so it restarts from zero here. The two
    // layer flags are set after makeTable has built the layer.
    void SetUp() override {
        TableFixture::SetUp();
        tables::TableWindowCount = 0;
        dbfPath = makeTable(1, 12);
        model::LayerTable[1].Editable = true;
        model::LayerTable[1].Selectable = true;
    }
    // The window goes before the base fixture takes down the layer it shows. If Qt has already
    // destroyed it, the QPointer is null and the delete does nothing.
    void TearDown() override {
        delete window;
        TableFixture::TearDown();
    }
    // The constructor receives just a null parent, so the layer number travels through the global
    // NextTableLayer, which must be set before the window is created.
    frmTable& open() {
        tables::NextTableLayer = 1;
        window = new frmTable(nullptr);
        return *window;
    }
    // The block: records r1..r2 by fields f1..f2 (grid columns are fields + 1).
    void block(long r1, long f1, long r2, long f2) {
        // The bounds are stored as given, without sorting, so a test can mark a block backwards:
        // block(4, 5, 2, 4) stores records 4 to 2 and columns 6 to 5.
        window->State.Block.RecFrom = r1;
        window->State.Block.RecTo = r2;
        window->State.Block.ColFrom = f1 + 1;
        window->State.Block.ColTo = f2 + 1;
    }
    bool enabled(const char* item) { return window->menuItem(item)->isEnabled(); }
    // Records count from 1 here while cell() takes a row counted from 0, hence r - 1. For example,
    // column(4, 3) reads CODE of records 1, 2 and 3.
    std::vector<std::string> column(int f, long n) {
        std::vector<std::string> v;
        for (long r = 1; r <= n; ++r)
            v.push_back(cell(1, r - 1, f));
        return v;
    }
    // The match is on the whole text, argument included. The list keeps growing, so tests clear it
    // just before the command they check.
    bool called(const std::string& call) {
        return std::find(mainForm.calls.begin(), mainForm.calls.end(), call) != mainForm.calls.end();
    }

    std::string dbfPath;
    QPointer<frmTable> window;
    platform::RecordingClipboard board;
    // Declared after board, so it is destroyed first and the clipboard it refers to is still alive
    // at that moment.
    platform::ScopedClipboard installed{board};
};

TEST_F(TableCellCommandsTest, TheEditMenuFollowsTheTableTheHistoryTheClipboardAndTheView) {
    frmTable& w = open();
    const char* const sortItems[] = {"mnuSortAscending", "mnuSortDescending"};
    // Undo and Redo wait for the first opening; the others start enabled.
    EXPECT_FALSE(enabled("mnuUndo"));
    EXPECT_TRUE(enabled("mnuCut"));

    // Opening the menu is what recomputes the item states. With no edit made yet, both Undo and
    // Redo end up disabled.
    w.mnuEdit_Click();
    EXPECT_FALSE(enabled("mnuUndo"));
    EXPECT_FALSE(enabled("mnuRedo"));
    EXPECT_FALSE(enabled("mnuPast")); // an empty clipboard
    for (const char* item : sortItems)
        EXPECT_TRUE(enabled(item));

    // Filling the clipboard does not by itself enable Paste. A disabled QAction ignores trigger(),
    // so the cell keeps c1 until the menu is opened again.
    board.content = "x";
    block(1, 4, 1, 4);
    w.menuItem("mnuPast")->trigger(); // still disabled since the menu last opened
    EXPECT_EQ(cell(1, 0, 4), "c1");
    w.mnuEdit_Click();
    // This paste goes through and gives the history one step, so Undo is offered next and Redo is
    // not. After the undo below, the two swap.
    w.menuItem("mnuPast")->trigger();
    w.mnuEdit_Click();
    EXPECT_TRUE(enabled("mnuPast"));
    EXPECT_TRUE(enabled("mnuUndo"));
    EXPECT_FALSE(enabled("mnuRedo"));
    w.menuItem("mnuUndo")->trigger();
    w.mnuEdit_Click();
    EXPECT_FALSE(enabled("mnuUndo"));
    EXPECT_TRUE(enabled("mnuRedo"));
    EXPECT_EQ(cell(1, 0, 4), "c1");

    // Sorting is withdrawn in both filtered views, while Cut stays enabled even in the Deleted
    // view.
    for (const char* view : {"SelectedFeatures", "DeletedFeatures"}) {
        SCOPED_TRACE(view);
        w.menuItem(view)->trigger();
        w.mnuEdit_Click();
        for (const char* item : sortItems)
            EXPECT_FALSE(enabled(item));
        EXPECT_TRUE(enabled("mnuCut"));
    }
    w.menuItem("AllFeatures")->trigger();
    // Back in the view of all features, the raster shape type alone is enough to disable sorting.
    model::LayerTable[1].Shape.WorkShapeType = model::ShapeTypeCode::RasterImage;
    w.mnuEdit_Click();
    EXPECT_FALSE(enabled("mnuSortAscending"));

    // An empty table disables every record item; the conversions are left as they were.
    model::LayerTable[1].Table.RecordCount = 0;
    // Switched on by hand so that finding it still enabled afterwards proves that opening the menu
    // left it alone.
    w.menuItem("mnuConvASCIItoUTF")->setEnabled(true);
    w.mnuEdit_Click();
    for (const char* item : {"mnuUndo", "mnuRedo", "mnuSelect", "mnuUnSelect", "mnuDelete", "mnuUnDelete",
                             "mnuEditFeatureData", "mnuCut", "mnuCopy", "mnuPast", "mnuFillPast",
                             "mnuFillSeries", "mnuClear", "mnuSortAscending", "mnuSortDescending"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(enabled(item));
    }
    EXPECT_TRUE(enabled("mnuConvASCIItoUTF"));
    // The count returns to the 12 records makeTable built before the fixture tears down.
    model::LayerTable[1].Table.RecordCount = 12;
}

TEST_F(TableCellCommandsTest, OneUndoRestoresAWholeCutAsTheSavedFileShows) {
    frmTable& w = open();
    block(4, 5, 2, 4); // records 2..4, CODE and VAL, marked upwards from the right
    mainForm.calls.clear();
    w.menuItem("mnuCut")->trigger();
    EXPECT_EQ(board.written.size(), 1u);
    // CODE is nine characters wide, so "c2" plus seven blanks and the tab makes ten. Starting with
    // record 2 and CODE shows the backwards block was put in ascending order.
    EXPECT_EQ(board.content.substr(0, 10), "c2       \t");
    EXPECT_TRUE(called("RefEditFeatureWindow(1)"));
    EXPECT_TRUE(called("RefIdentifyIfShown(1)"));
    EXPECT_EQ(column(4, 5), (std::vector<std::string>{"c1", "", "", "", "c5"}));

    w.mnuEdit_Click();
    w.menuItem("mnuUndo")->trigger();
    w.menuItem("mnuSaveLayer")->trigger();
    int exit = 0;
    // The saved file is read through pyshp, so the undo is checked on disk and not just in the
    // layer's memory. The exit code is asserted before the lines are indexed.
    const std::vector<std::string> dump = dbftest::pyshpDump(dir, dbfPath, &exit);
    ASSERT_EQ(exit, 0);
    // Fields are listed first (5 lines), then per record "R n" and five values.
    auto value = [&](long r, int f) { return dump.at(5 + static_cast<std::size_t>(r - 1) * 6 + f); };
    EXPECT_EQ(value(2, 4), "V S " + dbftest::hexOf("c2"));
    EXPECT_EQ(value(2, 5), "V None"); // record 2's number was blank before the cut
    EXPECT_EQ(value(3, 4), "V S " + dbftest::hexOf("c3"));
    EXPECT_EQ(value(4, 5), "V N 4.5");
}

TEST_F(TableCellCommandsTest, TheDeletedViewChangesNothingAndLeavesTheClipboard) {
    frmTable& w = open();
    w.menuItem("DeletedFeatures")->trigger();
    block(1, 1, 3, 5);
    board.content = "kept";
    for (const char* item : {"mnuCut", "mnuCopy", "mnuPast", "mnuFillPast", "mnuClear", "mnuConvASCIItoUTF"})
        w.menuItem(item)->trigger();
    EXPECT_EQ(board.content, "kept");
    // Content alone would not reveal a clipboard that was emptied and refilled, so the clears are
    // counted too. Position 0 shows that no undo step was recorded.
    EXPECT_EQ(board.clears, 0);
    EXPECT_EQ(model::LayerTable[1].EditHistory.Position, 0);
    EXPECT_EQ(column(4, 3), (std::vector<std::string>{"c1", "c2", "c3"}));
}

TEST_F(TableCellCommandsTest, TheSelectedViewPastesAndDeletesOnlySelectedRecords) {
    frmTable& w = open();
    for (long r : {3, 5, 9})
        model::SelectFeature(1, r);
    w.menuItem("SelectedFeatures")->trigger();
    // Of the selected records 3, 5 and 9, just 3 and 5 lie within 2..6. The two clipboard lines go
    // to them in order, and record 4 between them is skipped.
    block(2, 4, 6, 4);
    board.content = "P\r\nQ\r\n";
    w.menuItem("mnuPast")->trigger();
    EXPECT_EQ(column(4, 6), (std::vector<std::string>{"c1", "c2", "P", "c4", "Q", "c6"}));

    // The block is still 2..6, so selected record 9 survives because it is outside, and records 2,
    // 4 and 6 because they are not selected.
    w.menuItem("mnuDelete")->trigger();
    for (long r = 1; r <= 12; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model::IsFeatureDeleted(1, r), r == 3 || r == 5);
    }
    // UnDelete brings back every deleted record of the range, whatever the view.
    w.menuItem("DeletedFeatures")->trigger();
    w.menuItem("mnuUnDelete")->trigger();
    EXPECT_FALSE(model::IsFeatureDeleted(1, 3));
    EXPECT_FALSE(model::IsFeatureDeleted(1, 5));
}

TEST_F(TableCellCommandsTest, FillSeriesFillsOnlyAfterOkAndOneUndoRestoresIt) {
    frmTable& w = open();
    block(1, 1, 3, 1);
    int shown = 0;
    // The handler stands in for the user while the modal window is up. The shown counter picks the
    // behaviour: the first opening is dismissed, the second is filled in and confirmed.
    w.showModal = [&](QDialog& d) {
        auto& s = static_cast<tables::frmSeries&>(d);
        ++shown;
        EXPECT_EQ(s.windowTitle(), QString("layer1.shp : Fill Series"));
        EXPECT_EQ(s.StartValue->text(), QString("1"));
        EXPECT_TRUE(tables::SeriesFormOpen);
        if (shown == 1) {
            s.reject(); // closed without OK
            return;
        }
        s.StartValue->setText("10");
        s.StepValue->setText("-2x"); // left through its validation
        // Setting the text from code moves no focus, so the validation is called directly. The
        // step then works as -2, giving 10, 8 and 6 in records 1 to 3.
        s.validateBox(s.StepValue);
        s.Command1_Click();
    };
    mainForm.calls.clear();
    w.menuItem("mnuFillSeries")->trigger();
    EXPECT_EQ(column(1, 3), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(model::LayerTable[1].EditHistory.Position, 0);
    EXPECT_TRUE(called("RefEditFeatureWindow(1)")); // the page and the windows follow all the same

    w.menuItem("mnuFillSeries")->trigger();
    EXPECT_FALSE(tables::SeriesFormOpen);
    EXPECT_EQ(column(1, 4), (std::vector<std::string>{"10", "8", "6", "4"}));
    w.mnuEdit_Click();
    w.menuItem("mnuUndo")->trigger();
    EXPECT_EQ(column(1, 3), (std::vector<std::string>{"1", "2", "3"}));

    // A busy layer refuses with its notice and the Fill Series line.
    model::SetLayerBusy(1, true, "Run VB Script");
    w.menuItem("mnuFillSeries")->trigger();
    // The count stays at 2, so the refusal comes before the window is opened.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(host.log.back(), " *** Fill Series to layer layer1.shp has been canceled *** ");
    model::SetLayerBusy(1, false, "");
}

TEST_F(TableCellCommandsTest, TerminateNamesTheRunningFunctionAndAsksBeforeItStopsIt) {
    frmTable& w = open();
    platform::ScriptedDialogs script;
    platform::ScopedDialogs dialogs(script);
    w.mnuSelection_Click();
    EXPECT_EQ(w.menuItem("mnuTerminate")->text(), QString("Terminate Nothing"));
    EXPECT_FALSE(enabled("mnuTerminate"));
    // The handler is called directly because triggering the disabled item would never reach it.
    w.mnuTerminate_Click(); // an idle layer: nothing is asked
    EXPECT_TRUE(script.calls().empty());

    model::SetLayerBusy(1, true, "Cut Cells");
    w.mnuSelection_Click();
    EXPECT_EQ(w.menuItem("mnuTerminate")->text(), QString("Terminate Cut Cells function"));
    EXPECT_TRUE(enabled("mnuTerminate"));
    // The replies are used in order: No leaves the layer running without a stop request, and Yes
    // on the second trigger sets it.
    script.reply(platform::DialogReply::button(platform::MessageResult::No));
    script.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    w.menuItem("mnuTerminate")->trigger();
    EXPECT_FALSE(model::IsLayerStopRequested(1));
    w.menuItem("mnuTerminate")->trigger();
    EXPECT_TRUE(model::IsLayerStopRequested(1));
    // Two calls in total also confirms that the idle attempt asked nothing. It is an ASSERT
    // because the entries are indexed next.
    ASSERT_EQ(script.calls().size(), 2u);
    EXPECT_EQ(script.calls()[0].title, "layer1.shp : Data Table Message Box ");
    EXPECT_EQ(script.calls()[0].text,
              " Would you like to Terminate Cut Cells Function in layer layer1.shp ?   \r\n");
    model::SetLayerBusy(1, false, "");
}

TEST_F(TableCellCommandsTest, SelectionCommandsLogTheirLineAndReloadThePage) {
    frmTable& w = open();
    model::SelectFeature(1, 2);
    // With just record 2 selected, inverting must both drop 2 and take in 3, which the clear below
    // then removes.
    w.menuItem("mnuInvertSelection")->trigger();
    EXPECT_FALSE(model::IsFeatureSelected(1, 2));
    EXPECT_TRUE(model::IsFeatureSelected(1, 3));
    EXPECT_EQ(host.log.back(), "Invert Selection in Layer layer1.shp");
    w.menuItem("mnuClearSelection")->trigger();
    EXPECT_FALSE(model::IsFeatureSelected(1, 3));
    EXPECT_EQ(host.log.back(), "Clear Selection in Layer layer1.shp");
    // Cutting, copying and combining selected features are offered.
    for (const char* item : {"mnuCutSelectedFeaturesTo", "mnuCopySelectedFeaturesTo",
                             "mnuCombineSelectedFeatures", "mnuCombinePartsOfSelectedFeaturesIntoOnePart"})
        EXPECT_TRUE(enabled(item));
}

} // namespace
} // namespace tabletest
