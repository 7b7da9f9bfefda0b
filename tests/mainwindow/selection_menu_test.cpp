// The Selection menu as it opens, Terminate All Running Functions, Zoom to Selected Features, and the
// selected features written into a new layer file (its name, its table, its work slot, its refusals).
#include "main_window_fixture.h"

#include "../tables/ogr_oracle.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "platform/controls/menu_array.h"
#include "view/drawing_pass.h"
#include "view/layer_list.h"

#include <QAction>
#include <QMenu>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;
namespace fs = std::filesystem;

namespace {

// Drives the Selection menu through its signals, actions and handlers, then checks item states,
// stop requests, the map extent, the message log and the files written. Menu states need only bare
// layer entries, while zooming and writing a new layer open copies of real shapefiles for their
// extents and fields. LayerTable is indexed both ways: user layers from 1 up, work slots from 0
// down, and both carry a busy state that the menu reads. Log lines are searched in the whole log,
// so a match may stem from any earlier step of the same test.
bool logHas(const std::string& line) {
    return view::MessageLogText().find(line) != std::string::npos;
}

// Items expected to switch together with the presence of layers, except mnuTerminate, which
// follows the busy state and is singled out in the loop that uses this list.
constexpr const char* SelectionItems[] = {
    "mnuQuery",
    "mnuNestedQuery",
    "mnuGeoXY",
    "mnuCutSelectedFeaturesTo",
    "mnuCopySelectedFeaturesTo",
    "mnuDeleteSelectedFeatures",
    "mnuCombineSelectedFeaturesIntoParts",
    "mnuSeparateSelectedFeaturesPartsIntoNewFeatures",
    "mnuCombinePartsOfSelectedFeaturesIntoOnePart",
    "mnuCloseSelectedFeaturesEdges",
    "mnuInvertSelection",
    "mnuClearSelection",
    "mnuTerminate",
    "mnuZoomToSelected",
};

// Reduces a schema line to a comparable name: "name: String (80.0)" becomes "NAME". A line without
// a colon is kept whole, as find then returns npos. The cast to unsigned char is needed because
// toupper is undefined for negative values.
std::string fieldName(const std::string& line) {
    std::string name = line.substr(0, line.find(':'));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

class SelectionMenuTest : public MainWindowFixture {
protected:
    // What the menu logic asked for, which the tests check apart from isEnabled(), the state the
    // action really has.
    bool requested(const char* item) { return mainwindow::frmMap::commandRequested(form->menuItem(item)); }
};

TEST_F(SelectionMenuTest, OpeningTheMenuEnablesItsItemsWithLayersAndTerminateWhileAnySlotIsBusy) {
    start();
    // A leftover mark from a canvas popup; opening the menu from the menu bar has to clear it to
    // 0.
    view::MapViewState.MapMouseState.PopupFromCanvas = -1;
    // Emitting the signal also proves that it is connected; further down the handler is called
    // directly.
    emit form->mnuSelection->aboutToShow();
    for (const char* item : SelectionItems) {
        EXPECT_FALSE(requested(item)) << item;
        EXPECT_FALSE(form->menuItem(item)->isEnabled()) << item;
    }
    EXPECT_EQ(view::MapViewState.MapMouseState.PopupFromCanvas, 0);

    addBareLayer("roads.shp");
    addBareLayer("photo.jpg", model::LayerImageLoaded);
    // The layers were put straight into the table, so the list is rebuilt by hand before the menu
    // reads the new state.
    view::RebuildLayerList();
    form->mnuSelection_Click();
    for (const char* item : SelectionItems)
        EXPECT_EQ(requested(item), std::string(item) != "mnuTerminate") << item;
    EXPECT_TRUE(form->menuItem("mnuZoomToSelected")->isEnabled());
    EXPECT_FALSE(form->menuItem("mnuTerminate")->isEnabled());
    // The per-layer lists: one item per layer, an image layer's disabled, "None" hidden.
    for (platform::MenuArray* list : {form->mnuCutLayerList.get(), form->mnuCopyLayerList.get()}) {
        // Three items for two layers: the hidden "None" at 0, then the layers at their own
        // numbers.
        ASSERT_EQ(list->Count(), 3);
        EXPECT_EQ(list->item(1)->text(), "roads.shp");
        EXPECT_TRUE(list->item(1)->isEnabled());
        EXPECT_FALSE(list->item(2)->isEnabled());
        EXPECT_FALSE(list->item(0)->isVisible());
    }
    EXPECT_TRUE(requested("mnuCutToNewLayer"));
    EXPECT_TRUE(requested("mnuCopyToNewLayer"));

    // A work slot alone running a function is enough for Terminate.
    model::SetLayerBusy(-3, true, "Make Tin");
    // The states are worked out when the menu opens, so the handler must run again after a slot
    // turns busy.
    form->mnuSelection_Click();
    EXPECT_TRUE(form->menuItem("mnuTerminate")->isEnabled());
    model::SetLayerBusy(-3, false, "");
}

TEST_F(SelectionMenuTest, TerminateAsksAndStopsOnlyTheBusyUserLayers) {
    start();
    for (const char* name : {"a.shp", "b.shp", "c.shp"})
        addBareLayer(name);
    // Layers 1 and 3 are busy, 2 is idle and work slot -1 is busy, so the checks below can tell
    // user layers from slots and busy from idle.
    model::SetLayerBusy(1, true, "Find");
    model::SetLayerBusy(3, true, "Divide");
    model::SetLayerBusy(-1, true, "Make Tin");

    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    form->mnuTerminate_Click();
    EXPECT_FALSE(model::IsLayerStopRequested(1));

    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    form->menuItem("mnuTerminate")->trigger();
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[1].title, "Terminate Message Box ");
    EXPECT_EQ(dialogs.calls()[1].text, " Would you like to Terminate All Running Functions ?   \r\n");
    EXPECT_TRUE(model::IsLayerStopRequested(1));
    EXPECT_FALSE(model::IsLayerStopRequested(2));
    EXPECT_TRUE(model::IsLayerStopRequested(3));
    // A work slot gets no stop request, although it is busy.
    EXPECT_FALSE(LayerTable[-1].StopRequest);

    // Nothing running: no question.
    for (long i : {1, 3, -1})
        model::SetLayerBusy(i, false, "");
    // The count of questions stays at 2, and no reply is queued for a third.
    form->mnuTerminate_Click();
    EXPECT_EQ(dialogs.calls().size(), 2u);
}

TEST_F(SelectionMenuTest, ZoomToSelectedFitsTheSelectionAndWithoutOneRefitsTheLastExtent) {
    start();
    form->OpenDocument(temp.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"));
    ASSERT_EQ(model::LayerCount, 1);
    model::SelectFeature(1, 5);
    form->menuItem("mnuZoomToSelected")->trigger();
    EXPECT_TRUE(logHas("Zoom to Selected Features in all Visible layers"));
    const model::ShpFeature& f = LayerTable[1].Shape.Features[5];
    // The expected extent is the feature's box with an eighth of its size added on each side: a
    // width of 8 gains 1 left and 1 right and becomes 10.
    const double left = f.Xmin - (f.Xmax - f.Xmin) / 8, right = f.Xmax + (f.Xmax - f.Xmin) / 8;
    const double top = f.Ymax + (f.Ymax - f.Ymin) / 8, bottom = f.Ymin - (f.Ymax - f.Ymin) / 8;
    const auto& w = view::MapViewState.MapWindowExtent;
    // A thousandth of the box's width and height together, in map units.
    const double tol = (right - left + top - bottom) * 1e-3;
    EXPECT_NEAR((w.Left + w.Right) / 2, (left + right) / 2, tol);
    EXPECT_NEAR((w.Top + w.Bottom) / 2, (top + bottom) / 2, tol);
    // The map keeps its proportions, so only one pair of edges can be sure to fit the box; the
    // other pair may lie further out. The centre must agree in both directions.
    EXPECT_TRUE((std::abs(w.Left - left) < tol && std::abs(w.Right - right) < tol) ||
                (std::abs(w.Top - top) < tol && std::abs(w.Bottom - bottom) < tol));

    // A copy, whereas w is a reference to the live extent and changes with the next zoom.
    const auto shown = w;
    model::UnselectFeature(1, 5);
    form->mnuZoomToSelected_Click();
    EXPECT_NEAR(w.Left, shown.Left, tol);
    EXPECT_NEAR(w.Right, shown.Right, tol);
    EXPECT_NEAR(w.Top, shown.Top, tol);
    EXPECT_NEAR(w.Bottom, shown.Bottom, tol);
}

// One selected point has no extent: the map keeps its scale and centres on it, from the Selection
// menu and from the zoom that ends Find by Location and the table windows.
TEST_F(SelectionMenuTest, ZoomingToOneSelectedPointKeepsTheScaleAndCentresOnIt) {
    start();
    form->OpenDocument(temp.copyIn(testing_support::testDataDir() / "shp" / "naturalearth_cities" /
                                   "naturalearth_cities.shp"));
    ASSERT_EQ(model::LayerCount, 1);
    // The menu handler does the whole job in one call; the other way needs a redraw after
    // ZoomToSelection before the extent is compared.
    const std::pair<const char*, std::function<void()>> zooms[] = {
        {"Zoom to Selected Features", [this] { form->mnuZoomToSelected_Click(); }},
        {"zoom after a find",
         [] {
             bool found = false;
             view::ZoomToSelection(1, found);
             view::RedrawToWindow();
         }},
    };
    long feature = 7;
    for (const auto& [name, zoom] : zooms) {
        SCOPED_TRACE(name);
        model::ClearSelectionLyr(1);
        // The increment comes first, so the passes select features 8 and 9. With a different point
        // each time, the second cannot pass merely because the map stayed where the first left it.
        model::SelectFeature(1, ++feature);
        // Taken anew in each pass, before the zoom. Fitting a box of zero width would give no
        // usable scale, so the old one has to survive.
        const double scale = view::MapViewState.MapScale;
        zoom();
        const model::ShpFeature& f = LayerTable[1].Shape.Features[static_cast<std::size_t>(feature)];
        const auto& w = view::MapViewState.MapWindowExtent;
        EXPECT_NEAR(view::MapViewState.MapScale, scale, scale * 1e-9);
        // A point's Xmin equals its Xmax, so the minimum serves as its centre. The tolerance is a
        // billionth of the window's width.
        EXPECT_NEAR((w.Left + w.Right) / 2, f.Xmin, (w.Right - w.Left) * 1e-9);
        EXPECT_NEAR((w.Top + w.Bottom) / 2, f.Ymin, (w.Top - w.Bottom) * 1e-9);
    }
}

class SelectionNewLayerTest : public SelectionMenuTest {
protected:
    // The order of opening fixes the numbers the tests rely on: nc is layer 1 and lowres is layer
    // 2. CurrentDir is set last, to the folder of the copies, because the proposed file name
    // depends on which files already stand there.
    void SetUp() override {
        SelectionMenuTest::SetUp();
        start();
        const auto data = testing_support::testDataDir() / "shp";
        nc = temp.copyIn(data / "nc" / "nc.shp");
        lowres = temp.copyIn(data / "naturalearth_lowres" / "naturalearth_lowres.shp");
        form->OpenDocument(nc);
        form->OpenDocument(lowres);
        ASSERT_EQ(model::LayerCount, 2);
        model::CurrentDir = model::GetFileDir(nc);
    }
    std::string nc, lowres;
};

TEST_F(SelectionNewLayerTest, TheNewFileUnitesTheSelectedLayersFieldsAndIsWrittenFromAWorkSlot) {
    // One feature in each layer, so that both count as selected and both give their fields to the
    // new file.
    model::SelectFeature(1, 3);
    model::SelectFeature(2, 7);
    const std::string path = temp.file("joined.shp");
    // The reply has no extension, yet the file is expected as joined.shp.
    dialogs.reply(platform::DialogReply::saveFile(temp.file("joined")));
    // Starts at a number no work slot has, so the check for 0 or below also fails if the callback
    // never runs.
    long slot = 1;
    bool slotBusy = false;
    // The second argument chooses cut (true) or copy (false), as the log lines show. The callback
    // runs while the slot is held, so the busy state has to be recorded inside it; afterwards the
    // slot is free again.
    form->SelectedToNewLayer("Polygon", true, [&](long w, model::ProgressPanel* panel) {
        slot = w;
        slotBusy = model::IsLayerBusy(w) && LayerTable[w].BusyFunction == "Cut New Shape File";
        EXPECT_NE(panel, nullptr);
    });
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Make New Polygon Layer");
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "PolygonNew1.shp");
    EXPECT_LE(slot, 0);
    EXPECT_TRUE(slotBusy);
    // The slot is given back empty, and the file is not added to the map.
    EXPECT_FALSE(model::IsLayerBusy(slot));
    EXPECT_EQ(LayerTable[slot].LoadState, model::LayerNotLoaded);
    EXPECT_EQ(model::LayerCount, 2);
    EXPECT_TRUE(logHas("Make New Polygon Layer joined.shp"));
    EXPECT_TRUE(logHas("Cut Selected Features in all Visible layers to New Polygon Layer joined.shp"));
    EXPECT_TRUE(view::MapViewState.DropEnabled);
    // Only the checks of the written file need the tool; those above have already run when the
    // test is skipped.
    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
    const std::string info = testing_support::runCommand("ogrinfo -so -al '" + path + "'");
    EXPECT_NE(info.find("Geometry: Polygon"), std::string::npos) << info;
    // The callback copies nothing, so the file holds its fields and no features.
    EXPECT_NE(info.find("Feature Count: 0"), std::string::npos) << info;
    // Every field of nc, then those of naturalearth_lowres whose names nc does not have (the first
    // definition of a name wins).
    std::vector<std::string> expected = tabletest::ogrSchema(nc);
    // Names are compared without regard to case, so a lowres field "name" is left out when nc has
    // "NAME". The search runs over the growing list, which also keeps a name from being added
    // twice from lowres itself. The final comparison covers the order too.
    for (const std::string& field : tabletest::ogrSchema(lowres)) {
        bool taken = false;
        for (const std::string& e : expected)
            taken = taken || fieldName(e) == fieldName(field);
        if (!taken) expected.push_back(field);
    }
    EXPECT_EQ(tabletest::ogrSchema(path), expected);
}

struct NewLayerRefusal {
    const char* name;
    int kind; // 0 the dialog cancelled, 1 a loaded layer's file chosen, 2 no free work slot
};

class SelectionNewLayerRefusalTest : public SelectionNewLayerTest,
                                     public ::testing::WithParamInterface<NewLayerRefusal> {};

TEST_P(SelectionNewLayerRefusalTest, LogsTheCanceledLineAndLeavesEveryFileAndSlotAsItWas) {
    const NewLayerRefusal& c = GetParam();
    // A file of the proposed name already stands: the next number is proposed.
    testing_support::writeFileText(temp.file("PointMNew1.shp"), "");
    if (c.kind == 0)
        dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    else
        dialogs.reply(platform::DialogReply::saveFile(c.kind == 1 ? nc : temp.file("fresh.shp")));
    // Takes each slot from 0 down to FirstTempLayer, both included, so a search for a free one
    // must fail.
    if (c.kind == 2)
        for (long i = 0; i >= model::FirstTempLayer; --i)
            model::SetLayerBusy(i, true, "Other");
    // With kind 1 the chosen file is nc itself, so its bytes are kept to prove that a loaded
    // layer's shapes and table are not overwritten.
    const auto ncShp = testing_support::readFileBytes(nc);
    const auto ncDbf = testing_support::readFileBytes(model::ChangeFileExt(nc, "dbf"));
    bool ran = false;
    form->SelectedToNewLayer("PointM", false, [&](long, model::ProgressPanel*) { ran = true; });
    // The dialog is shown once in all three cases, also with no free slot: that lack stops the
    // work only after a file has been chosen.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].file.fileName, "PointMNew2.shp");
    EXPECT_TRUE(logHas(" *** Copying Selected Features to New PointM Layer has been canceled *** "));
    EXPECT_FALSE(ran);
    // This name is chosen only with kind 2, where no file may be created before a slot has been
    // found.
    EXPECT_FALSE(fs::exists(temp.file("fresh.shp")));
    EXPECT_EQ(testing_support::readFileBytes(nc), ncShp);
    EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(nc, "dbf")), ncDbf);
    // Another function's work slots stay as they were.
    for (long i = 0; i >= model::FirstTempLayer; --i)
        EXPECT_EQ(model::IsLayerBusy(i), c.kind == 2) << i;
    EXPECT_TRUE(view::MapViewState.DropEnabled);
}

// The last argument builds the test names from the name field, which must therefore be unique and
// made of letters and digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Refusals, SelectionNewLayerRefusalTest,
                         ::testing::Values(NewLayerRefusal{"DialogCancelled", 0},
                                           NewLayerRefusal{"LoadedLayersFile", 1},
                                           NewLayerRefusal{"NoFreeWorkSlot", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
