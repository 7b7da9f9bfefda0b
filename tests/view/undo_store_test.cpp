/*
 * Checks the undo list and the zoom history that live in the shared MapViewState. Adding a step
 * stores a redo and an undo command text; undoing or redoing splits one of them into arguments,
 * runs them on the recording main form and redraws through a callback. Selection and feature
 * copies belong to the step at the current position, so the tests add a step before they save one.
 * The zoom tests fill the view record and push it, then walk back and forward through the entries.
 * Both groups hook their redraw object in after the base SetUp and unhook it before the base
 * TearDown.
 */
#include "model/command_tokeniser.h"
#include "model/layer_lifecycle.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/layer_slot_references.h"
#include "view/undo_store.h"
#include "view_fixture.h"

#include <cmath>
#include <limits>

using namespace view;
using view_testing::ViewFixture;

namespace {

// Returns a reference to the live list, so each call sees what the last store call left behind.
// Steps start at index 1 and an empty spare follows the last one: with n steps UndoCount is n + 1
// and Steps.size() is n + 2, so two steps give 3 and 4.
const UndoListRecord& undo() {
    return MapViewState.UndoList;
}

} // namespace

// The map state's redraws, calling back into the test.
struct CallbackRedraw : MapRedraw {
    // An empty function makes its redraw do nothing, so a test fills in just the one it wants to
    // watch.
    std::function<void()> map, window;
    void RedrawMap() override {
        if (map) map();
    }
    void RedrawToWindowNoHistory() override {
        if (window) window();
    }
};

class UndoStoreTest : public ViewFixture {
protected:
    CallbackRedraw redraw;
    void SetUp() override {
        ViewFixture::SetUp();
        // The redraw goes into the form's own call list, which lets a test check its place among
        // the form's calls and not merely that it happened.
        redraw.map = [this] { mainForm.record("RedrawMap()"); };
        setMapRedraw(&redraw);
    }
    void TearDown() override {
        // The hook points at a member of this test object, so it is taken out before the object is
        // destroyed.
        setMapRedraw(nullptr);
        ViewFixture::TearDown();
    }
};

TEST_F(UndoStoreTest, FreshStoreHasNothingToUndo) {
    // A fresh list stands at position 1, equal to its count, although it holds no step. A list
    // emptied by dropping or discarding stands at 0 instead, so the position alone doesn't tell
    // whether a step exists.
    EXPECT_EQ(undo().UndoPos, 1);
    EXPECT_EQ(undo().UndoCount, 1);
    EXPECT_EQ(mainForm.undoEnabled, 0);
    EXPECT_EQ(mainForm.redoEnabled, 0);
    UndoEdit();
    RedoEdit();
    EXPECT_TRUE(mainForm.executed.empty());
}

TEST_F(UndoStoreTest, UndoAndRedoOneStep) {
    // The redo text comes first and the undo text second. The edit itself is taken as already
    // done, so adding runs no command.
    AddUndoStep("Delete Vertex 'a.shp' 1 0 3", "Insert Vertex 'a.shp' 1 0 3 10 20");
    EXPECT_EQ(mainForm.undoEnabled, 1);
    // Drops the calls made while adding, so that the sequence below holds the undo's calls alone.
    mainForm.calls.clear();
    UndoEdit();
    ASSERT_EQ(mainForm.executed.size(), 1u);
    EXPECT_EQ(mainForm.executed[0], "Insert|Vertex|a.shp|1|0|3|10|20");
    // The order matters: the command runs first, then the table data is refreshed and the map
    // redrawn, so both show the data after the edit.
    EXPECT_EQ(mainForm.calls,
              (std::vector<std::string>{"ArgStrExecute()", "RefAllTableData()", "RedrawMap()", "Show()"}));
    // Position 0 means that nothing is left to undo. The step itself stays in the list, which is
    // why redo becomes available.
    EXPECT_EQ(undo().UndoPos, 0);
    EXPECT_EQ(mainForm.undoEnabled, 0);
    EXPECT_EQ(mainForm.redoEnabled, 1);

    UndoEdit(); // nothing left
    EXPECT_EQ(mainForm.executed.size(), 1u);

    RedoEdit();
    ASSERT_EQ(mainForm.executed.size(), 2u);
    EXPECT_EQ(mainForm.executed[1], "Delete|Vertex|a.shp|1|0|3");
    EXPECT_EQ(undo().UndoPos, 1);
    EXPECT_EQ(mainForm.undoEnabled, 1);
    EXPECT_EQ(mainForm.redoEnabled, 0);
    RedoEdit(); // at the end
    EXPECT_EQ(mainForm.executed.size(), 2u);
}

TEST_F(UndoStoreTest, AddingAfterUndoDropsTheUndoneSteps) {
    AddUndoStep("redo 1", "undo 1");
    AddUndoStep("redo 2", "undo 2");
    AddUndoStep("redo 3", "undo 3");
    // Two undos move the position from 3 to 1, leaving steps 2 and 3 ahead of it as redo steps.
    UndoEdit();
    UndoEdit();
    EXPECT_EQ(undo().UndoPos, 1);
    EXPECT_EQ(mainForm.redoEnabled, 1);
    AddUndoStep("redo 4", "undo 4");
    EXPECT_EQ(undo().UndoCount, 3); // steps 1 and 4, and the spare
    EXPECT_EQ(undo().UndoPos, 2);
    EXPECT_EQ(mainForm.redoEnabled, 0);
    // The new step takes index 2, right after the position, and the old steps 2 and 3 are gone.
    // Two steps plus the unused index 0 and the spare make the four entries below.
    EXPECT_EQ(undo().Steps[2].RedoText, "redo 4");
    EXPECT_EQ(undo().Steps.size(), 4u);
    // Forgets the two undos run above. Of the three calls that follow, the last finds position 0
    // and runs nothing.
    mainForm.executed.clear();
    UndoEdit();
    UndoEdit();
    UndoEdit();
    EXPECT_EQ(mainForm.executed, (std::vector<std::string>{"undo|4", "undo|1"}));
}

TEST_F(UndoStoreTest, NothingHappensOffTheScreen) {
    AddUndoStep("redo 1", "undo 1");
    MapViewState.ViewRecord.OutputTarget = OutputPrinter;
    // A marker that differs from the 0 and 1 the button update writes on the screen, so any write
    // to the button state would show up at the end.
    mainForm.undoEnabled = -1;
    UndoEdit();
    EXPECT_TRUE(mainForm.executed.empty());
    EXPECT_EQ(undo().UndoPos, 1);
    UpdateUndoButtons();
    AddUndoStep("redo 2", "undo 2");
    EXPECT_EQ(mainForm.undoEnabled, -1);
}

TEST_F(UndoStoreTest, DroppingALayersStepsKeepsThePosition) {
    const long layer = addLayer(0, 0, 1, 1, "/Data/Roads.shp");
    const std::string quoted = UndoQuotedPath("/data/ROADS.shp"); // any case matches
    AddUndoStep("Delete Feature 'other.shp' 1", "UnDelete Feature 'other.shp' 1");
    // Only the redo text names the layer here, and only the undo text does in step 4. Both steps
    // must go, so a match in either text is enough.
    AddUndoStep("Delete Feature " + quoted + " 2", "UnDelete Feature x 2");
    AddUndoStep("Delete Feature 'other.shp' 3", "UnDelete Feature 'other.shp' 3");
    AddUndoStep("redo", "UnDelete Feature " + quoted + " 4");
    AddUndoStep("Delete Feature 'other.shp' 5", "UnDelete Feature 'other.shp' 5");
    UndoEdit();
    UndoEdit();
    ASSERT_EQ(undo().UndoPos, 3);
    DropLayerUndoSteps(layer);
    // Steps 2 and 4 go, leaving three steps and the spare. Step 2 lay at or before position 3 and
    // pulls it down to 2; step 4 lay after it and doesn't count. The position thus still rests on
    // the same step, the one numbered 3 in the texts.
    EXPECT_EQ(undo().UndoCount, 4);
    EXPECT_EQ(undo().UndoPos, 2);
    ASSERT_EQ(undo().Steps.size(), 5u);
    EXPECT_EQ(undo().Steps[1].RedoText, "Delete Feature 'other.shp' 1");
    EXPECT_EQ(undo().Steps[2].RedoText, "Delete Feature 'other.shp' 3");
    EXPECT_EQ(undo().Steps[3].RedoText, "Delete Feature 'other.shp' 5");
    EXPECT_EQ(undo().Steps[4].RedoText, "");
    EXPECT_EQ(mainForm.redoEnabled, 1);
}

TEST_F(UndoStoreTest, DroppingAFeaturesStepsMatchesTheWholeNumber) {
    const long layer = addLayer(0, 0, 1, 1, "/data/a.shp");
    // Each line is one undo text with its expected fate. The numbers 51, 50 and 15 all contain the
    // digit 5 and must stay, while a trailing space or a path in another case still matches.
    struct Case {
        std::string line;
        bool dropped;
    } cases[] = {
        {"UnDelete Feature '/data/a.shp' 5", true},    {"Delete Vertex '/data/a.shp' 5 0 3", true},
        {"Delete Vertex '/data/a.shp' 51 0 3", false}, {"Delete Feature '/data/a.shp' 50", false},
        {"Delete Feature '/data/b.shp' 5", false},     {"Delete Feature '/data/a.shp' 15", false},
        {"Delete Feature '/DATA/A.SHP' 5 ", true},
    };
    for (const Case& c : cases)
        AddUndoStep("redo", c.line);
    DropFeatureUndoSteps(layer, 5);
    std::vector<std::string> kept;
    // The loop stops before UndoCount because the entry at that index is the empty spare, not a
    // step.
    for (long i = 1; i < undo().UndoCount; ++i)
        kept.push_back(undo().Steps[i].UndoText);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (!c.dropped) expected.push_back(c.line);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(undo().UndoPos, undo().UndoCount - 1);
}

TEST_F(UndoStoreTest, QuotedPathsReplayAndDropWithQuotesInside) {
    const std::string path = "/data/O'Brien's roads.shp";
    const long layer = addLayer(0, 0, 1, 1, path);
    const std::string quoted = UndoQuotedPath(path);
    // A quote inside the path is doubled, so it can't end the quoted argument early. The parser
    // below undoes this and gives the path back as one argument, which makes four in all.
    EXPECT_EQ(quoted, "'/data/O''Brien''s roads.shp'");
    model::ParseArgStr("Delete Feature " + quoted + " 7");
    ASSERT_EQ(model::ArgList.size(), 4u);
    EXPECT_EQ(model::ArgList[2], path);
    AddUndoStep("Delete Feature " + quoted + " 7", "UnDelete Feature " + quoted + " 7");
    AddUndoStep("Delete Feature " + quoted + " 8", "UnDelete Feature " + quoted + " 8");
    // Only the step for feature 7 goes; the one for feature 8 stays until the whole layer is
    // dropped.
    DropFeatureUndoSteps(layer, 7);
    EXPECT_EQ(undo().UndoCount, 2);
    DropLayerUndoSteps(layer);
    EXPECT_EQ(undo().UndoCount, 1);
    EXPECT_EQ(undo().UndoPos, 0);
    EXPECT_EQ(mainForm.undoEnabled, 0);
}

// Numbers written into undo lines read back to the same Double under either decimal separator.
class UndoNumberLocaleTest : public ViewFixture {};

TEST_F(UndoNumberLocaleTest, SeventeenDigitsReplayExactly) {
    const double values[] = {
        0.1, 1.0 / 3,  123456789.123456789, -0.000000123456789012345, 6378137.0, 1e20, -2.5,
        0,   4.9e-300, 179.99999999999997};
    for (double v : values) {
        // Seventeen significant digits are enough to tell any two doubles apart, so the comparison
        // below can be exact. That is why 0.1 is written as 0.10000000000000001, while 12.5, which
        // binary holds exactly, stays short.
        const std::string text = UndoNumberText(v);
        SCOPED_TRACE(text);
        model::ParseArgStr("Insert Vertex 'a.shp' 1 0 0 " + text + " " + text);
        // Eight arguments prove that the decimal separator in the number didn't split it in two;
        // index 6 is the first of the two numbers.
        ASSERT_EQ(model::ArgList.size(), 8u);
        EXPECT_EQ(platform::ParseLocaleNumberLenient(model::ArgList[6]), v);
    }
    EXPECT_EQ(UndoNumberText(12.5), "12.5");
    EXPECT_EQ(UndoNumberText(0.1), "0.10000000000000001");
}

TEST_F(UndoStoreTest, SelectionCopiesSwap) {
    const long a = addLayer(0, 0, 1, 1, "/a.shp");
    const long b = addLayer(0, 0, 1, 1, "/b.shp");
    model::LayerTable[a].SelBits = {1, 2};
    model::LayerTable[b].SelBits = {9};
    AddUndoStep("redo", "undo");
    // The copy is filed under the step just added and the layer's slot.
    SaveUndoSelection(a);
    model::LayerTable[a].SelBits = {7, 7};
    // Swapping exchanges the two sides: the layer gets {1, 2} and the copy now holds {7, 7}. The
    // second swap brings both back, so one stored copy serves undo and redo alike.
    SwapUndoSelection(a);
    EXPECT_EQ(model::LayerTable[a].SelBits, (std::vector<std::uint8_t>{1, 2}));
    SwapUndoSelection(a);
    EXPECT_EQ(model::LayerTable[a].SelBits, (std::vector<std::uint8_t>{7, 7}));
    SwapUndoSelection(b); // nothing stored for b
    EXPECT_EQ(model::LayerTable[b].SelBits, (std::vector<std::uint8_t>{9}));
    // A layer added after the step lies beyond its copies: nothing happens.
    const long c = addLayer(0, 0, 1, 1, "/c.shp");
    model::LayerTable[c].SelBits = {3};
    SwapUndoSelection(c);
    EXPECT_EQ(model::LayerTable[c].SelBits, (std::vector<std::uint8_t>{3}));
    // Undo replays the step at the position, Redo first moves to it: both see the same copy.
    UndoEdit();
    SwapUndoSelection(a);
    EXPECT_EQ(model::LayerTable[a].SelBits, (std::vector<std::uint8_t>{7, 7})); // position 0 holds nothing
    // Redo moves back to position 1, where the copy still holds {1, 2}, because the swap made at
    // position 0 changed nothing.
    RedoEdit();
    SwapUndoSelection(a);
    EXPECT_EQ(model::LayerTable[a].SelBits, (std::vector<std::uint8_t>{1, 2}));
}

// The copies a step keeps name their layer by slot: when the layers change places they follow
// their layer, and those of a removed layer go, so an undo never swaps one layer's selection into
// another or gives it another layer's feature.
TEST_F(UndoStoreTest, SelectionAndFeatureCopiesFollowTheirLayersWhenSlotsMove) {
    const long a = addLayer(0, 0, 1, 1, "/a.shp");
    const long b = addLayer(0, 0, 1, 1, "/b.shp");
    model::LayerTable[a].SelBits = {1};
    model::LayerTable[b].SelBits = {2};
    model::LayerTable[b].Shape.Features.resize(2);
    model::LayerTable[b].Shape.Features[1].ShapeType = 3;
    AddUndoStep("redo", "undo");
    SaveUndoSelection(a);
    SaveUndoSelection(b);
    SaveUndoFeature(b, 1);
    model::LayerTable[a].SelBits = {7};
    model::LayerTable[b].SelBits = {8};

    // b goes up to slot 1 (as Layer go Up and SwapLayers move it), a down to slot 2.
    std::swap(model::LayerTable[a], model::LayerTable[b]);
    // The store only learns of the move through this call. Each slot number it holds goes through
    // the function, here 2 to 1 and 1 to 2, and it must run once the table itself has been
    // rearranged.
    FollowLayerSlots([&](long ref) { return model::MovedLayerReference(ref, b, a); });
    EXPECT_EQ(UndoFeatureLayer(), 1) << "the feature copy went up with b";
    SwapUndoSelection(2);
    EXPECT_EQ(model::LayerTable[2].SelBits, (std::vector<std::uint8_t>{1})) << "a's own copy";
    SwapUndoSelection(1);
    EXPECT_EQ(model::LayerTable[1].SelBits, (std::vector<std::uint8_t>{2})) << "b's own copy";
    // Swapping both again returns the stored selections to the copies, so the removal below starts
    // from {1} for a and {2} for b.
    SwapUndoSelection(1);
    SwapUndoSelection(2);

    // b (slot 1) removed: a's copy moves down to slot 1, b's copies go.
    model::LayerTable[1] = std::move(model::LayerTable[2]);
    model::LayerCount = 1;
    model::ResizeLayerTable();
    // A reference to the removed slot 1 becomes 0, meaning no layer, and a reference to slot 2
    // becomes 1. The feature copy belonged to b, so the restore below reports false even though
    // slot 1 is in use again.
    FollowLayerSlots([](long ref) { return model::RemovedLayerReference(ref, 1); });
    EXPECT_EQ(UndoFeatureLayer(), 0);
    EXPECT_FALSE(RestoreUndoFeature(1, 1));
    SwapUndoSelection(1);
    EXPECT_EQ(model::LayerTable[1].SelBits, (std::vector<std::uint8_t>{1}));
}

TEST_F(UndoStoreTest, FeatureCopyIsDeep) {
    const long a = addLayer(0, 0, 1, 1);
    auto& features = model::LayerTable[a].Shape.Features;
    features.resize(3);
    features[2].ShapeType = 5;
    features[2].Parts.resize(1);
    features[2].Parts[0].Points = {{1, 2}, {3, 4}};
    AddUndoStep("redo", "undo");
    SaveUndoFeature(a, 2);
    // Changes a point deep inside the live feature. A copy that shared its parts with the layer
    // would change too and bring back 99 instead of 1.
    features[2].Parts[0].Points[0].X = 99;
    features[2].ShapeType = 0;
    RestoreUndoFeature(a, 2);
    EXPECT_EQ(features[2].ShapeType, 5);
    EXPECT_EQ(features[2].Parts[0].Points[0].X, 1);
    // Slot 7 lies past the three features; the restore must not grow the list to reach it.
    RestoreUndoFeature(a, 7); // no such feature slot: nothing
    EXPECT_EQ(features.size(), 3u);
}

TEST_F(UndoStoreTest, DiscardLastStep) {
    AddUndoStep("redo 1", "undo 1");
    AddUndoStep("redo 2", "undo 2");
    DiscardLastUndoStep();
    EXPECT_EQ(undo().UndoPos, 1);
    EXPECT_EQ(undo().UndoCount, 2);
    // The discarded step's place becomes the spare, so its texts are cleared. Redo stays off,
    // since a discarded step is removed and not merely undone.
    EXPECT_EQ(undo().Steps[2].RedoText, "");
    EXPECT_EQ(mainForm.redoEnabled, 0);
    DiscardLastUndoStep();
    EXPECT_EQ(undo().UndoPos, 0);
    EXPECT_EQ(undo().UndoCount, 1);
    EXPECT_EQ(mainForm.undoEnabled, 0);
}

class ZoomHistoryTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        redraw.window = [this] { ++redraws; };
        setMapRedraw(&redraw);
    }
    void TearDown() override {
        setMapRedraw(nullptr);
        ViewFixture::TearDown();
    }
    CallbackRedraw redraw;
    // Writes a window into the view record, as a drawing pass would leave it, and pushes it. The
    // order is X minimum, X maximum, Y maximum, Y minimum, then units per pixel.
    void showWindow(double xMin, double xMax, double yMax, double yMin, double upp) {
        ViewRecord& r = MapViewState.ViewRecord;
        r.TargetXMin = xMin, r.TargetXMax = xMax, r.TargetYMax = yMax, r.TargetYMin = yMin,
        r.UnitsPerPixel = upp;
        PushZoomHistory();
    }
    int redraws = 0;
    const ZoomHistoryRecord& zoom() const { return MapViewState.ZoomHistory; }
};

TEST_F(ZoomHistoryTest, ZoomThenPanThenBack) {
    showWindow(0, 100, 100, 0, 1);
    EXPECT_FALSE(model::ProjectModified); // the first entry
    EXPECT_EQ(mainForm.previousEnabled, 0);
    showWindow(25, 75, 75, 25, 0.5); // zoom in
    EXPECT_TRUE(model::ProjectModified);
    showWindow(35, 85, 75, 25, 0.5); // pan along X only
    EXPECT_EQ(zoom().ZoomCount, 3);
    // Unlike the undo list, zoom entries start at index 0 and have no spare, so three entries end
    // at position 2.
    EXPECT_EQ(zoom().ZoomPos, 2);
    EXPECT_EQ(mainForm.previousEnabled, 1);
    ZoomPrevious();
    ZoomPrevious();
    EXPECT_EQ(zoom().ZoomPos, 0);
    EXPECT_EQ(MapViewState.ViewRecord.TargetXMax, 100);
    EXPECT_EQ(MapViewState.ViewRecord.UnitsPerPixel, 1);
    EXPECT_EQ(mainForm.previousEnabled, 0);
    EXPECT_EQ(mainForm.nextEnabled, 1);
    EXPECT_EQ(redraws, 2);
    ZoomPrevious(); // at the start
    EXPECT_EQ(redraws, 2);
    ZoomNext();
    ZoomNext();
    EXPECT_EQ(zoom().ZoomPos, 2);
    EXPECT_EQ(MapViewState.ViewRecord.TargetXMin, 35);
    EXPECT_EQ(mainForm.nextEnabled, 0);
    EXPECT_EQ(mainForm.previousEnabled, 1);
}

TEST_F(ZoomHistoryTest, PushNeedsAWholeAxisToMove) {
    showWindow(0, 100, 100, 0, 1);
    // An entry is added only when both edges of at least one axis have changed. Going from 0..100
    // to 0..120 moves one edge and adds nothing, even if Y also moves one edge; 10..110 moves both
    // X edges and is kept.
    struct Case {
        double xMin, xMax, yMax, yMin;
        bool pushed;
    } cases[] = {
        {0, 100, 100, 0, false}, {0, 120, 100, 0, false}, {0, 120, 130, 0, false},
        {10, 110, 100, 0, true}, {0, 100, 90, -10, true}, {-10, 110, 110, -10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xMin * 1000 + c.xMax);
        // Starts each case from an empty history, so the first window makes entry one and only the
        // second is under test.
        InitZoomHistory();
        showWindow(0, 100, 100, 0, 1);
        showWindow(c.xMin, c.xMax, c.yMax, c.yMin, 1);
        EXPECT_EQ(zoom().ZoomCount, c.pushed ? 2 : 1);
    }
}

TEST_F(ZoomHistoryTest, NewZoomAfterPreviousDropsTheForwardEntries) {
    showWindow(0, 100, 100, 0, 1);
    showWindow(25, 75, 75, 25, 0.5);
    showWindow(40, 60, 60, 40, 0.2);
    ZoomPrevious();
    ZoomPrevious();
    EXPECT_EQ(mainForm.nextEnabled, 1);
    // Pushed from position 0, this takes index 1 and drops both entries that lay ahead.
    showWindow(-50, 150, 150, -50, 2);
    EXPECT_EQ(zoom().ZoomCount, 2);
    EXPECT_EQ(zoom().ZoomPos, 1);
    EXPECT_EQ(mainForm.nextEnabled, 0);
    EXPECT_EQ(zoom().Entries[1].TargetXMin, -50);
}

TEST_F(ZoomHistoryTest, RestoreKeepsPictureSizeOutputAndAction) {
    ViewRecord& r = MapViewState.ViewRecord;
    r.PixelsWide = 800, r.PixelsHigh = 600;
    showWindow(0, 100, 100, 0, 1);
    showWindow(25, 75, 75, 25, 0.5);
    // These values differ from those stored in the first entry. Going back must restore only the
    // map box and its scale, because the old picture size no longer fits the window.
    r.PixelsWide = 1024, r.PixelsHigh = 700; // the window was resized
    r.ViewAction = 8;
    ZoomPrevious();
    EXPECT_EQ(r.PixelsWide, 1024);
    EXPECT_EQ(r.PixelsHigh, 700);
    EXPECT_EQ(r.OutputTarget, OutputScreen);
    EXPECT_EQ(r.ViewAction, 8);
    EXPECT_EQ(r.TargetXMin, 0);
    EXPECT_EQ(r.UnitsPerPixel, 1);
}

TEST_F(ZoomHistoryTest, NoHistoryOffTheScreen) {
    MapViewState.ViewRecord.OutputTarget = OutputImage;
    showWindow(0, 100, 100, 0, 1);
    EXPECT_EQ(zoom().ZoomCount, 0);
}
