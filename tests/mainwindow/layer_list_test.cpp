// The layer list as the window shows it: legend icons drawn from the class-0 symbology, marks and
// colours that follow the layer's modified flags, moved items, and the check box of a busy layer.
#include "main_window_fixture.h"

#include "editing/move_engine.h"
#include "editing/tool_window_flags.h"
#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "platform/controls/list_view.h"
#include "view/layer_list.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <filesystem>
#include <set>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

// Plain substring search over the whole message log, so a line from an earlier step matches too.
// Tests that look for the absence of a line, or repeat a step, clear the log first.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

class LayerListTest : public MainWindowFixture {
protected:
    // Renders the row's first-column icon at 16 by 16, so pixel coordinates run from 0 to 15. Rows
    // and layers share one numbering that starts at 1.
    QImage icon(int k) { return form->LayerList->Item(k)->icon(0).pixmap(16, 16).toImage(); }
    // Loads a copy of the fixture from the temporary folder, so the test data itself is not
    // touched. A new layer goes to the end, which makes the layer count its number.
    long addLayer(const std::string& fixture) {
        form->AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / fixture), false);
        return model::LayerCount;
    }
    // Overwrites the layer's symbology with one value per property, that of class 0. Nothing is
    // redrawn here; the caller runs DrawLayerLegendIcons once all layers are set.
    void setClass0(long k, long pen, long fill, int fillStyle, int width) {
        model::LayerRecord& r = LayerTable[k];
        r.ClassPenColor = {pen};
        r.ClassFillColor = {fill};
        r.ClassFillStyle = {fillStyle};
        r.ClassPenWidth = {width};
        r.ClassPenStyle = {0};
        r.ClassDrawMode = {13};
    }
};

// Colours are held with red in the low byte and blue in the high one, the reverse of Qt's RGB
// order: 0x0000ff is expected to show as Qt::red.
constexpr long Red = 0x0000ff, Blue = 0xff0000, Green = 0x00ff00;

// The multipatch comes first and gets no symbology, and its icon must be blank. If a blank icon
// took no place in the numbering, the polygon's red one would appear on row 1, where white is
// expected.
TEST_F(LayerListTest, LegendIconsFollowTheClassZeroSymbologyAndKeepTheirNumbering) {
    start();
    const long multipatch = addLayer("ogr_multipatch.shp");
    const long polygon = addLayer("ogr_polygon.shp");
    const long point = addLayer("ogr_point.shp");
    const long line = addLayer("ogr_polyline.shp");
    setClass0(polygon, Red, Red, 0, 1);
    setClass0(point, Blue, Green, 0, 5); // the point square is drawn at width 1 whatever the pen
    // Green is given as the fill of a line on purpose: no probe of the line's icon expects it, and
    // the point between its strokes at 8,12 must stay white.
    setClass0(line, Blue, Green, 1, 1);
    view::DrawLayerLegendIcons();
    ASSERT_EQ(form->LayerList->ItemCount(), 4);

    const QColor white(Qt::white), red(Qt::red), blue(Qt::blue), green(Qt::green);
    struct Probe {
        long item;
        int x, y;
        QColor expected;
    };
    // Each probe tells one part of a drawing from another. For the point, 5,5 and 8,5 lie on the
    // square's edge and 8,8 inside it. Its layer has pen width 5; a pen that wide centred on x = 5
    // would cover 3 to 7 and colour the pixel at 3,8, which must be white.
    const Probe probes[] = {
        {multipatch, 0, 0, white}, {multipatch, 8, 8, white}, {multipatch, 15, 15, white},
        {polygon, 0, 0, red},      {polygon, 15, 15, red},    {polygon, 8, 8, red},
        {point, 5, 5, blue},       {point, 8, 5, blue},       {point, 8, 8, green},
        {point, 3, 8, white},      {point, 13, 13, white},    {line, 6, 4, blue},
        {line, 2, 12, blue},       {line, 8, 12, white},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("item " + std::to_string(p.item) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y));
        // rgb() leaves out the alpha channel, so the comparison is on red, green and blue alone.
        EXPECT_EQ(icon(static_cast<int>(p.item)).pixelColor(p.x, p.y).rgb(), p.expected.rgb());
    }
}

// The test sets the flags in the layer table by hand and then calls MarkLayerModified, which
// derives the row's colour and both mark columns from them. Column 1 belongs to the shapes and
// column 2 to the table.
TEST_F(LayerListTest, MarksAndColourFollowTheModifiedFlags) {
    start();
    addLayer("ogr_polygon.shp");
    addLayer("ogr_point.shp");
    platform::ListView& list = *form->LayerList;
    EXPECT_EQ(list.Text(2), "ogr_point.shp");
    // The row's tag carries the layer's full path, while its text shows the name.
    EXPECT_EQ(list.Tag(2).toStdString(), LayerTable[2].Path);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::black));

    // An edit: red text, "*" in the shapes column.
    LayerTable[1].Shape.ShapesModified = true;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::red));
    EXPECT_EQ(list.SubItem(1, 1), "*");
    // A column without a mark holds one blank, not an empty string, so comparing it with "" would
    // fail.
    EXPECT_EQ(list.SubItem(1, 2), " ");
    EXPECT_EQ(list.ForeColor(2), QColor(Qt::black));

    // The table edited and then saved alone: its mark comes and the shapes' "*" stays.
    LayerTable[1].Table.TableModified = true;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.SubItem(1, 2), "*");
    LayerTable[1].Table.TableModified = false;
    model::layerListMarks().MarkLayerModified(1);
    EXPECT_EQ(list.SubItem(1, 1), "*");
    // The colour depends on both flags together: the table's is cleared by now, but the shapes' is
    // still set, so the text stays red.
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::red));

    // Everything saved: black, no marks; an index outside the list changes nothing.
    LayerTable[1].Shape.ShapesModified = false;
    model::layerListMarks().MarkLayerModified(1);
    // The list has two rows, so 7 is out of range and has to be ignored rather than reach an item
    // that does not exist.
    model::layerListMarks().MarkLayerModified(7);
    EXPECT_EQ(list.ForeColor(1), QColor(Qt::black));
    EXPECT_EQ(list.SubItem(1, 1), " ");

    // A layer that did not load is grey.
    LayerTable[2].LoadState = model::LayerNotLoaded;
    model::layerListMarks().DrawLayerLegendIcons(2);
    // The grey is taken from the application palette's disabled text, so the expectation holds
    // under whatever theme the test runs.
    EXPECT_EQ(list.ForeColor(2), QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

// The expected order is that of a move, not of an exchange. Point, polyline, polygon becomes
// polyline, polygon, point as row 1 goes to row 3 and the others step up; exchanging the ends
// would have left the polyline in row 2.
TEST_F(LayerListTest, MovedItemsAndRemovedItemsKeepTheListInLayerOrder) {
    start();
    for (const char* f : {"ogr_point.shp", "ogr_polyline.shp", "ogr_polygon.shp"})
        addLayer(f);
    platform::ListView& list = *form->LayerList;
    // SetChecked alters the box alone and leaves the layer's Visible flag as it was, unlike
    // setCheckState on the item, which acts as a user's click.
    list.SetChecked(1, false);
    ASSERT_TRUE(model::SwapLayers(1, 3));
    // The layer table is reordered first and the list is then told of the same move; the two calls
    // need the same pair of numbers to stay in step.
    view::MoveLayerListItem(1, 3);
    EXPECT_EQ(list.Text(1), "ogr_polyline.shp");
    EXPECT_EQ(list.Text(2), "ogr_polygon.shp");
    EXPECT_EQ(list.Text(3), "ogr_point.shp");
    // The icons and checks are redrawn from the layers, whose visible flags the check did not change.
    EXPECT_TRUE(list.Checked(3));

    form->RemoveLayerAt(2, false);
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Text(2), "ogr_point.shp");
    EXPECT_EQ(model::LayerCount, 2);
}

// A removed layer's marks never stay on the row the next layer takes over, and a layer reopened from
// other files (as Save Layer As does) shows its new name and path.
TEST_F(LayerListTest, RowsShowTheNameAndMarksTheirLayerHasNow) {
    start();
    for (const char* f : {"ogr_point.shp", "ogr_polyline.shp", "ogr_polygon.shp"})
        addLayer(f);
    platform::ListView& list = *form->LayerList;
    // Layer 1 gets both marks, layer 2 the shapes' mark and layer 3 none, so that after the
    // removal each row must differ from what stood there before.
    LayerTable[1].Shape.ShapesModified = true;
    LayerTable[1].Table.TableModified = true;
    LayerTable[2].Shape.ShapesModified = true;
    model::layerListMarks().MarkLayerModified(1);
    model::layerListMarks().MarkLayerModified(2);
    form->RemoveLayerAt(1, false);
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Text(1), "ogr_polyline.shp");
    EXPECT_EQ(list.SubItem(1, 1), "*");
    // Row 1 showed "*" here for the removed layer's table. The polyline that moved up has an
    // unmodified table, so a mark left behind would be caught.
    EXPECT_EQ(list.SubItem(1, 2), " ");
    // This row held the polyline's "*" until the removal; the polygon now in it has no changes, so
    // both columns are blank and the text black.
    EXPECT_EQ(list.SubItem(2, 1), " ");
    EXPECT_EQ(list.SubItem(2, 2), " ");
    EXPECT_EQ(list.ForeColor(2), QColor(Qt::black));

    const std::string copy = LayerTable[2].Path;
    // Cuts the four characters of ".shp" before adding the new ending, so x.shp becomes x_copy.shp
    // in the same folder.
    const std::string renamed = copy.substr(0, copy.size() - 4) + "_copy.shp";
    for (const char* ext : {"shp", "shx", "dbf"})
        std::filesystem::copy_file(model::ChangeFileExt(copy, ext), model::ChangeFileExt(renamed, ext));
    // Loads the copied set into the existing slot 2. The test makes no redraw call afterwards, so
    // the new text and tag must come from the opening itself.
    model::OpenLayerFile(2, renamed);
    ASSERT_EQ(model::LayerLoadResult, 0);
    EXPECT_EQ(list.Text(2), "ogr_polygon_copy.shp");
    EXPECT_EQ(list.Tag(2).toStdString(), LayerTable[2].Path);

    // A name a project set shows on one line, its breaks, direction marks and blanks made visible.
    LayerTable[1].Name = "roads\n\n\u202epmet\u3164";
    view::DrawLayerLegendIcons();
    // Each of the two line feeds becomes one visible sign. The right-to-left override, which would
    // otherwise reverse the letters after it, and the blank-looking U+3164 are written out as code
    // points; ordinary letters pass unchanged.
    EXPECT_EQ(list.Text(1), "roads␊␊<U+202E>pmet<U+3164>");
}

// The same click is made twice, first while the layer is busy and then after it is released, to
// show that the refusal depends on the busy state alone.
TEST_F(LayerListTest, BusyLayerCheckBoxSnapsBackWithTheNotice) {
    start();
    addLayer("ogr_polygon.shp");
    platform::ListView& list = *form->LayerList;
    // The text names the running operation, and the notice in the log has to mention it.
    model::SetLayerBusy(1, true, "Find");
    list.Item(1)->setCheckState(0, Qt::Unchecked); // as a click on the box
    EXPECT_TRUE(list.Checked(1));
    EXPECT_TRUE(LayerTable[1].Visible);
    EXPECT_NE(view::MessageLogText().find("Find"), std::string::npos) << view::MessageLogText();

    model::SetLayerBusy(1, false, "");
    // Reset just before the second click, so that a true value at the end can be put down to that
    // click.
    model::ProjectModified = false;
    list.Item(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(LayerTable[1].Visible);
    EXPECT_TRUE(model::ProjectModified);
}

} // namespace

namespace {

// One drop onto the list of five layers. Rows are counted from 1, and the name becomes part of the
// test's name, so it may hold letters and digits but no blanks.
struct Reorder {
    const char* name;
    std::vector<int> selected; // the last one is the current item
    // May lie past the last row, as 9 does with five layers.
    int dropRow;
    const char* order; // layer names after the drop
    // A position, not a layer name: where the order ends as "1 2 3 5 4" and 5 is expected, the
    // active layer is the one named 4.
    long active;
};

class LayerListReorderTest : public LayerListTest, public ::testing::WithParamInterface<Reorder> {};

// Joins the names in table order with single blanks, the form used in Reorder::order, so a whole
// arrangement is compared as one string.
std::string layerOrder() {
    std::string order;
    for (long k = 1; k <= model::LayerCount; ++k)
        order += (k > 1 ? " " : "") + LayerTable[k].Name;
    return order;
}

// The layer table and the list's rows are each read back and compared with the same expected
// string, so a move made in just one of them fails.
TEST_P(LayerListReorderTest, SelectedLayersMoveOnceAndTheListFollows) {
    const Reorder& c = GetParam();
    start();
    for (const char* name : {"1", "2", "3", "4", "5"})
        addBareLayer(name);
    // The layers were added without the window's usual loading, so the list is filled from the
    // table here before rows can be selected.
    view::RebuildLayerList();
    platform::ListView& list = *form->LayerList;
    list.clearSelection();
    for (int k : c.selected)
        list.SetSelectedIndex(k);
    // The active layer is set by hand to match the current item, the last one selected; selecting
    // through code is not relied on to do it.
    model::ActiveLayer = c.selected.back();
    form->LayerList_DropReorder(c.dropRow);
    EXPECT_EQ(layerOrder(), c.order);
    std::string shown;
    for (int k = 1; k <= list.ItemCount(); ++k)
        shown += (k > 1 ? " " : "") + list.Text(k).toStdString();
    EXPECT_EQ(shown, c.order);
    EXPECT_EQ(model::ActiveLayer, c.active);
    EXPECT_EQ(list.SelectedCount(), static_cast<int>(c.selected.size()));
}

// A single layer lands just below the row it is dropped on: 4 onto row 2 ends in row 3, and 2 onto
// row 4 ends in row 4, because the rows between step up. A drop on row 9 counts as one on row 5.
// When row 1 is selected in a move up, or row 5 in a move down, the order stays as it was. The
// lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Drops, LayerListReorderTest,
    ::testing::Values(Reorder{"fourOntoRowTwo", {4}, 2, "1 2 4 3 5", 3},
                      Reorder{"twoOntoRowFour", {2}, 4, "1 3 4 2 5", 4},
                      Reorder{"belowTheLastTargetsTheLast", {2}, 9, "1 3 4 5 2", 5},
                      Reorder{"bothSidesOfTheDropRowEachMoveOnce", {2, 5}, 3, "1 3 4 2 5", 5},
                      Reorder{"slotBeyondTheEndIsSkipped", {4, 5}, 4, "1 2 3 5 4", 5},
                      Reorder{"topSelectedMovingUp", {1, 3}, 1, "1 2 3 4 5", 3},
                      Reorder{"bottomSelectedMovingDown", {5, 2}, 4, "1 2 3 4 5", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerListTest, ReorderIsRefusedWhileAToolWindowIsOpen) {
    start();
    addBareLayer("1");
    addBareLayer("2");
    view::RebuildLayerList();
    form->LayerList->SetSelectedIndex(2);
    const auto& entry = mainwindow::ToolWindowRegistry().front();
    // An entry tracks its window by a bool or by a count, and the pointer that is not null tells
    // which. Either is set to "open" without creating a window. The casts to void give both
    // branches one type, which the conditional operator needs.
    entry.flag.flag ? (void)(*entry.flag.flag = true) : (void)(*entry.flag.count = 1);
    // The answer is queued before the call, since the message box is raised inside
    // LayerList_DropReorder.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    form->LayerList_DropReorder(1);
    // The flag is global state, so it is put back before the first ASSERT, which could leave the
    // test early and make later tests see an open window.
    entry.flag.clear();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_NE(dialogs.calls()[0].text.find("menu(s) before changing layers arrangement"), std::string::npos);
    EXPECT_EQ(LayerTable[1].Name, "1");
}

} // namespace

namespace {

// The list's mouse, label and popup events, on a shown window so that rows have their heights.
class LayerListEventTest : public LayerListTest {
protected:
    // Call this once at the start of a test, as it also starts the window. The popup hook is
    // replaced by one that records the menu, so no menu opens and waits for a choice.
    platform::ListView& startWithLayers(std::initializer_list<const char*> names) {
        start();
        for (const char* name : names)
            addBareLayer(name);
        view::RebuildLayerList();
        form->show();
        form->popupMenu = [this](QMenu* menu) { popups.push_back(menu); };
        return *form->LayerList;
    }
    // The point is in the viewport's coordinates, so mouse events have to be sent to
    // list.viewport(), not to the list itself.
    QPoint rowCentre(int k) { return form->LayerList->visualItemRect(form->LayerList->Item(k)).center(); }
    // Types text into item k's in-place editor and presses Enter, as the user does.
    void typeLabel(int k, const QString& text) {
        // The editor is a child of the list's viewport, where it is looked up by type. A failed
        // ASSERT ends this helper but not the calling test.
        form->LayerList->StartLabelEdit(k);
        auto* editor = form->LayerList->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits its text from the event loop, and goes.
        QApplication::processEvents();
        // processEvents does not carry out deferred deletions outside an event loop. Without this
        // call the old editor could still be found by the next lookup.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<QMenu*> popups;
};

// Two windows with opposite rules are tried on the same row: one that blocks a rename, then one
// that allows it but blocks a reorder. The open flags are set by hand and lowered again, as they
// outlive the test.
TEST_F(LayerListEventTest, RenameIsRefusedOnlyWhileAWindowHoldingALayerIsOpen) {
    platform::ListView& list = startWithLayers({"roads", "rivers"});
    model::ProjectModified = false;

    // Snap Vertexes To holds a layer: refused in the log, the label keeps its text.
    editing::SnapFormOpen = true;
    typeLabel(2, "streams");
    editing::SnapFormOpen = false;
    EXPECT_EQ(list.Text(2), "rivers");
    EXPECT_EQ(LayerTable[2].Name, "rivers");
    EXPECT_TRUE(logHas(" *** Please close \"Snap Vertexes To\", menu(s) before Renaming Layer Name *** "))
        << view::MessageLogText();
    EXPECT_FALSE(model::ProjectModified);
    // Ending a label edit must leave dropping onto the map enabled, also when the rename was
    // refused.
    EXPECT_TRUE(view::MapViewState.DropEnabled);

    // Move Feature holds none: the rename works, a reorder by drag is refused with the message box.
    editing::MoveFormOpen = true;
    typeLabel(2, "streams");
    EXPECT_EQ(list.Text(2), "streams");
    EXPECT_EQ(LayerTable[2].Name, "streams");
    EXPECT_EQ(model::ActiveLayer, 2);
    EXPECT_TRUE(model::ProjectModified);
    // The log line has two blanks on each side of "to" except before the old name, and the search
    // is exact, so the spacing counts.
    EXPECT_TRUE(logHas("Rename Layer rivers  to  streams"));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    form->LayerList_DropReorder(1);
    editing::MoveFormOpen = false;
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_NE(dialogs.calls()[0].text.find("\"Move Feature\", menu(s) before changing layers arrangement"),
              std::string::npos);
    EXPECT_EQ(LayerTable[2].Name, "streams");
}

// The window's shortcuts typed into the open label editor run their commands (the editor would
// take Ctrl+A as select-all): Ctrl+A asks for layers to add, Ctrl+S saves the selected layer. The
// edit ends untouched and the layer keeps its name.
TEST_F(LayerListEventTest, TheWindowsShortcutsReachTheWindowWhileALabelIsEdited) {
    platform::ListView& list = startWithLayers({"roads", "rivers"});
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_S}) {
        SCOPED_TRACE(key == Qt::Key_A ? "Ctrl+A" : "Ctrl+S");
        // Dialogs, log and selection are cleared in each pass; otherwise what Ctrl+A left behind
        // could satisfy or spoil the checks for Ctrl+S.
        dialogs.clear();
        view::ClearMessageLog();
        list.clearSelection();
        list.SetSelectedIndex(2);
        list.StartLabelEdit(2);
        auto* editor = list.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Qt gives keyboard focus to a widget in the active window, so the window is activated
        // before the editor asks for focus, and the check below confirms it got it.
        QApplication::setActiveWindow(form.get());
        editor->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(editor->hasFocus());
        // Ctrl+A alone opens a file dialog. It is answered with a cancel, so no layer is added and
        // row 2 keeps its meaning.
        if (key == Qt::Key_A) dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
        QTest::keyClick(editor, key, Qt::ControlModifier);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (key == Qt::Key_A) {
            ASSERT_EQ(dialogs.calls().size(), 1u);
            EXPECT_EQ(dialogs.calls()[0].title, "Add Layer");
        } else {
            EXPECT_TRUE(logHas("Save Layer rivers")) << view::MessageLogText();
        }
        EXPECT_EQ(list.viewport()->findChild<QLineEdit*>(), nullptr);
        EXPECT_EQ(LayerTable[2].Name, "rivers");
        EXPECT_EQ(list.Text(2), "rivers");
        EXPECT_EQ(view::MessageLogText().find("Rename Layer"), std::string::npos) << view::MessageLogText();
    }
}

// A name with a folder separator, or an empty one, is refused with one line; the same name again
// renames nothing and logs nothing.
TEST_F(LayerListEventTest, ARenameToAPathIsRefusedAndOneToTheSameNameIsNoRename) {
    platform::ListView& list = startWithLayers({"roads", "rivers"});
    model::ProjectModified = false;
    // One name for each separator: both the slash and the backslash are refused, whichever the
    // platform uses for its folders.
    for (const char* name : {"/home/user/capitals.shp", "C:\\maps\\capitals"}) {
        SCOPED_TRACE(name);
        view::ClearMessageLog();
        typeLabel(2, QString::fromUtf8(name));
        EXPECT_EQ(LayerTable[2].Name, "rivers");
        EXPECT_EQ(list.Text(2), "rivers");
        EXPECT_TRUE(logHas(" *** Rename Layer rivers  to  " + std::string(name) +
                           " has been canceled: a layer name holds no \"/\" or \"\\\" *** "))
            << view::MessageLogText();
    }
    // Three blanks are refused with the same line as an empty text, so a name needs at least one
    // character that is not a blank.
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        view::ClearMessageLog();
        typeLabel(2, QString::fromUtf8(name));
        EXPECT_EQ(LayerTable[2].Name, "rivers");
        EXPECT_EQ(list.Text(2), "rivers");
        EXPECT_TRUE(logHas(" *** Rename Layer rivers has been canceled: a layer name cannot be empty *** "))
            << view::MessageLogText();
    }
    view::ClearMessageLog();
    typeLabel(2, "rivers");
    // The whole log is compared with an empty text, which rules out a refusal as well as a rename
    // line.
    EXPECT_EQ(view::MessageLogText(), "");
    // Checked once for all five attempts: two paths, two empty names and the unchanged one. None
    // may mark the project as modified.
    EXPECT_FALSE(model::ProjectModified);
}

TEST_F(LayerListEventTest, RightClickChoosesTheRowUnderThePointerAndPopsTheLayersMenuUp) {
    platform::ListView& list = startWithLayers({"a", "b", "c"});
    list.clearSelection();
    list.SetSelectedIndex(1);
    model::ActiveLayer = 1;

    // Shift is held while row 1 is selected, which in a list could extend the selection to row 3.
    // The click must make row 3 current and active instead, and record the button as 2 and Shift
    // as key state 1.
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::ShiftModifier, rowCentre(3));
    EXPECT_EQ(model::ActiveLayer, 3);
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_TRUE(list.Selected(3));
    EXPECT_EQ(view::MapViewState.MapMouseState.MouseButton, 2);
    EXPECT_EQ(view::MapViewState.MapMouseState.KeyState, 1);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], form->mnuLayers);

    // Below the last item: the menu shows, nothing else changes.
    list.clearSelection();
    list.SetSelectedIndex(2);
    model::ActiveLayer = 2;
    const QPoint below(rowCentre(3).x(), list.viewport()->height() - 3);
    // Makes sure that the point three pixels above the viewport's lower edge really lies past the
    // last row; in a window too short for that, the check below would test a row instead.
    ASSERT_GT(list.RowAt(below.y()), 3);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, below);
    EXPECT_EQ(model::ActiveLayer, 2);
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(list.SelectedIndex(), 2);
    // The count includes the menu from the first click, so this one added exactly one.
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(LayerListEventTest, DoubleClickOpensTheTableWithCtrlAndThePropertiesWithout) {
    platform::ListView& list = startWithLayers({"a", "b"});
    std::vector<std::string> ran;
    // The commands are replaced by recorders, so neither a table nor a properties window opens.
    // Menu items are found by their exact names, including the spelling used here.
    form->wireCommand(form->menuItem("mnuOpenAttributeTable"), [&] { ran.push_back("table"); });
    form->wireCommand(form->menuItem("mnuLayerProrperties"), [&] { ran.push_back("properties"); });
    // A double click as the system delivers it: the first press (which sets the keys), then the
    // double-click event.
    for (const Qt::KeyboardModifier keys : {Qt::ControlModifier, Qt::NoModifier}) {
        QTest::mousePress(list.viewport(), Qt::LeftButton, keys, rowCentre(2));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, keys, rowCentre(2));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, keys, rowCentre(2));
    }
    // One entry per double click, in order. Were the Ctrl state of the first kept, the second
    // would give "table" again.
    EXPECT_EQ(ran, (std::vector<std::string>{"table", "properties"}));
    EXPECT_EQ(list.Text(2), "b"); // a double click starts no edit
}

// The twenty buttons: which the Empty and Loaded states enable, and each one running its command.
TEST_F(LayerListEventTest, ToolbarStatesAndButtonsRunTheirMenuCommands) {
    start();
    const auto& buttons = form->LayerToolbarButtons;
    // Buttons that work without a layer: open, add layer, coordinate calculator, GPS settings and
    // download. The comparison below runs both ways, so any other button requested in the empty
    // state fails too.
    const std::set<int> emptyOn = {2, 5, 17, 18, 19};
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(mainwindow::frmMap::commandRequested(buttons[n]), emptyOn.count(n) == 1);
    }
    form->AddShape(temp.copyIn(testing_support::testDataDir() / "shp" / "ogr_point.shp"), false);
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        // Buttons 10 and 11 are left out here and in the command table below, so this test says
        // nothing of their state once a layer is loaded.
        if (n != 10 && n != 11) {
            EXPECT_TRUE(mainwindow::frmMap::commandRequested(buttons[n]));
        }
    }
    EXPECT_TRUE(buttons[8]->isEnabled());
    EXPECT_TRUE(buttons[4]->isEnabled());

    const std::pair<int, const char*> commands[] = {
        {1, "mnuNew"},
        {2, "mnuOpen"},
        {3, "mnuSave"},
        {4, "mnuRemoveLayer"},
        {5, "mnuAddLayer"},
        {6, "mnuMoveUP"},
        {7, "mnuMoveDown"},
        {8, "mnuLayerProrperties"},
        {9, "mnuOpenAttributeTable"},
        {12, "mnuClearSelection"},
        {13, "mnuQuery"},
        {14, "mnuPrintMap"},
        {15, "mnuSaveImages"},
        {16, "mnuShortestPath"},
        {17, "mnuCoordinatesSystemCalculator"},
        {18, "mnuGPSSettings"},
        {19, "mnuDownloadGE"},
        {20, "mnu3DToggle"},
    };
    std::vector<std::string> ran;
    for (const auto& [n, item] : commands)
        form->wireCommand(form->menuItem(item), [&ran, name = std::string(item)] { ran.push_back(name); });
    for (const auto& [n, item] : commands) {
        SCOPED_TRACE(item);
        ran.clear();
        ASSERT_TRUE(buttons[n]->isEnabled());
        buttons[n]->trigger();
        // Comparing the whole list shows that the button ran its own command once and no other.
        EXPECT_EQ(ran, std::vector<std::string>{item});
    }
    ran.clear();
    // A key that belongs to no button must be ignored without running a command.
    form->LayerToolbar_ButtonClick("NoSuchKey");
    EXPECT_TRUE(ran.empty());
}

TEST_F(LayerListEventTest, OpenButtonShowsTheOpenProjectDialog) {
    start();
    // The dialog is cancelled, so the test covers the way from the button to the dialog and the
    // log line, without loading a project.
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::OpenFile));
    form->LayerToolbarButtons[2]->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Open Project");
    EXPECT_TRUE(logHas(" *** Open Project has been canceled *** "));
}

} // namespace
