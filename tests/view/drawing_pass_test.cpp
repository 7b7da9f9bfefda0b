/*
 * Runs drawing passes over small maps of squares and lines and checks what they leave in the
 * shared MapViewState, in the selection and in a recorder that takes the place of the real
 * pictures. A test adds its layers, redraws to settle the screen window, and then sends clicks,
 * zooms or a change of output target through the pass. The redraw has to come before a click,
 * because the click is turned into pixels with the window and scale found in MapViewState. The
 * last tests need no pass: they search the edit lists and drop the undo steps of one layer.
 */
#include "view/drawing_pass.h"

#include "model/model_host.h"
#include "model/selection_bits.h"
#include "pick_fixture.h"
#include "view/picking.h"
#include "view/undo_store.h"
#include "view/view_model_host.h"

#include <gtest/gtest.h>

using namespace view;
using namespace view_testing;

namespace {

// Writes down the calls in their order and answers size questions with fixed numbers, so the order
// of a pass and its pixel sizes can be checked without a window.
class RecordingPictures : public MapPictures {
public:
    std::vector<std::string> calls;
    void ClearDrawPicture() override { calls.push_back("Cls"); }
    void ShowDrawPicture() override { calls.push_back("Show"); }
    void SetDrawPictureSize(long w, long h) override {
        calls.push_back("Size " + std::to_string(w) + "x" + std::to_string(h));
    }
    long EditPicWidth() override { return 400; }
    long EditPicHeight() override { return 300; }
    // A twip is 1/1440 inch. At 15 twips per pixel this page is 11000 / 15 = 733 pixels wide, cut
    // from 733.33, and 15000 / 15 = 1000 high.
    double PrinterWidthTwips() override { return 11000; }
    double PrinterHeightTwips() override { return 15000; }
};

class DrawingPassTest : public PickFixture {
protected:
    void SetUp() override {
        PickFixture::SetUp();
        InstallDrawingPass();
        setMapPictures(&pictures);
        ViewRecord& r = MapViewState.ViewRecord;
        // The same 400 x 300 that the recorder reports for the edit picture. The expected windows
        // in the zoom tests are worked out from this size.
        r.PixelsWide = 400;
        r.PixelsHigh = 300;
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so it is unregistered before it is destroyed;
        // otherwise the global pointer would outlive it.
        setMapPictures(nullptr);
        PickFixture::TearDown();
    }
    // Two overlapping squares: layer 1 over 10..60, layer 2 over 40..90.
    void twoPolygonLayers() {
        const long a = shapeLayer(5, "/data/a.shp");
        feature(a, {{{10, 10}, {60, 10}, {60, 60}, {10, 60}}});
        const long b = shapeLayer(5, "/data/b.shp");
        feature(b, {{{40, 40}, {90, 40}, {90, 90}, {40, 90}}});
        for (long i : {a, b}) {
            model::ShpFileHeader& h = model::LayerTable[i].Shape.ShpHeader;
            const model::ShpFeature& f = model::LayerTable[i].Shape.Features[1];
            // Each layer has one feature so far, so the box of that feature is the extent of the
            // whole layer. The zoom to layers expects the union of these boxes.
            h.Xmin = f.Xmin, h.Ymin = f.Ymin, h.Xmax = f.Xmax, h.Ymax = f.Ymax;
        }
    }
    // Takes left, right, top, bottom in that order. Map y grows upwards, so top is the larger of
    // the last two.
    static void expectWindow(const MapWindowExtentRecord& w, double l, double r, double t, double b) {
        EXPECT_DOUBLE_EQ(w.Left, l);
        EXPECT_DOUBLE_EQ(w.Right, r);
        EXPECT_DOUBLE_EQ(w.Top, t);
        EXPECT_DOUBLE_EQ(w.Bottom, b);
    }
    // A click at the map point in the current screen window, as the canvas's mouse-up hands it on.
    void clickPass(int action, double x, double y, bool all) {
        ViewRecord& r = MapViewState.ViewRecord;
        // Columns count from the left edge and rows from the top edge down, so y is taken from
        // Top. With a window from -16.67 to 116.67 across and 100 down to 0 at 1/3 unit per pixel,
        // the point (50, 50) becomes column 200, row 150.
        const double col = (x - MapViewState.MapWindowExtent.Left) / MapViewState.UnitsPerPixel;
        const double row = (MapViewState.MapWindowExtent.Top - y) / MapViewState.UnitsPerPixel;
        (all ? RenderMapPickAll : RenderMapPickTop)(action, OutputScreen, r.UnitsPerPixel, r.PixelsWide,
                                                    r.PixelsHigh, r.TargetXMin, r.TargetYMax, r.TargetXMax,
                                                    r.TargetYMin, col, row, col, row);
    }

    RecordingPictures pictures;
};

TEST_F(DrawingPassTest, OverlappingPolygonsPickTheLayerOnTop) {
    twoPolygonLayers();
    RedrawToWindow();
    MapViewState.EditTarget = PickHit{};
    // The point (50, 50) lies in both squares, which share 40..60 on each axis, so only the layer
    // order decides.
    clickPass(8, 50, 50, false);
    EXPECT_EQ(MapViewState.EditTarget.Kind, HitInside);
    EXPECT_EQ(MapViewState.EditTarget.Layer, 1);
    // Outside layer 1 the click reaches layer 2.
    clickPass(8, 80, 80, false);
    EXPECT_EQ(MapViewState.EditTarget.Layer, 2);
    // An invisible layer 1 gives way too.
    model::LayerTable[1].Visible = false;
    clickPass(8, 50, 50, false);
    EXPECT_EQ(MapViewState.EditTarget.Layer, 2);
    // A pass clears the picture first and shows it last.
    ASSERT_FALSE(pictures.calls.empty());
    EXPECT_EQ(pictures.calls.front(), "Cls");
    EXPECT_EQ(pictures.calls.back(), "Show");
}

TEST_F(DrawingPassTest, BoxSelectionTogglesEveryLayer) {
    twoPolygonLayers();
    RedrawToWindow();
    // Unlike the pick of the top layer, this pass goes on below the first hit, so one click
    // changes both layers. The same click again takes both selections back.
    clickPass(7, 50, 50, true);
    EXPECT_TRUE(model::IsFeatureSelected(1, 1));
    EXPECT_TRUE(model::IsFeatureSelected(2, 1));
    clickPass(7, 50, 50, true);
    EXPECT_FALSE(model::IsFeatureSelected(1, 1));
    EXPECT_FALSE(model::IsFeatureSelected(2, 1));
}

TEST_F(DrawingPassTest, RedrawMapKeepsTheWindowAndTheToolAction) {
    twoPolygonLayers();
    RedrawToWindow();
    const MapWindowExtentRecord before = MapViewState.MapWindowExtent;
    // Set to something other than the default course of a redraw, so that an action put in place
    // for the pass and not put back would be noticed.
    MapViewState.ViewRecord.ViewAction = ViewZoomIn;
    RedrawMap();
    EXPECT_EQ(MapViewState.ViewRecord.ViewAction, ViewZoomIn);
    expectWindow(MapViewState.MapWindowExtent, before.Left, before.Right, before.Top, before.Bottom);
}

// Drawing for an image (or the printer) at the screen's scale and going back gives the screen exactly
// the window it had.
TEST_F(DrawingPassTest, ImageAndPrinterPassesRestoreTheScreenWindow) {
    twoPolygonLayers();
    // Uneven limits, so that a window worked out anew from rounded values would hardly hit the
    // same doubles again.
    MapViewState.ViewRecord.TargetXMin = 13.3;
    MapViewState.ViewRecord.TargetXMax = 71.7;
    MapViewState.ViewRecord.TargetYMax = 66.1;
    MapViewState.ViewRecord.TargetYMin = 20.9;
    RedrawToWindow();
    const MapWindowExtentRecord screen = MapViewState.MapWindowExtent;
    const ViewRecord screenRecord = MapViewState.ViewRecord;
    const double screenUnits = MapViewState.UnitsPerPixel;

    for (int target : {OutputImage, OutputPrinter}) {
        SCOPED_TRACE(target);
        SetOutputTarget(target, MapViewState.MapScale, 1200, 900);
        EXPECT_EQ(MapViewState.DrawTarget, target);
        if (target == OutputImage) {
            EXPECT_EQ(MapViewState.ViewRecord.PixelsWide, 1200);
            EXPECT_EQ(MapViewState.ViewRecord.PixelsHigh, 900);
        } else {
            EXPECT_EQ(MapViewState.ViewRecord.PixelsWide, 733); // 11000 twips at 15 twips per pixel
            EXPECT_EQ(MapViewState.ViewRecord.PixelsHigh, 1000);
        }
        // At the same scale 1200 pixels cover three times the ground of 400, so the window has to
        // change while the units per pixel stay within one percent.
        EXPECT_NE(MapViewState.MapWindowExtent.Left, screen.Left);
        EXPECT_NEAR(MapViewState.UnitsPerPixel, screenUnits, screenUnits * 0.01);
        RedrawMap();
        SetOutputTarget(target, 5000, 10, 10); // ignored: already there
        SetOutputTarget(OutputScreen, MapViewState.MapScale, 0, 0);
        EXPECT_EQ(MapViewState.DrawTarget, OutputScreen);
        // Compared exactly and not within a tolerance: going to another target and back must not
        // make the screen window drift. The 0 x 0 passed for the screen is not taken as its size.
        EXPECT_EQ(MapViewState.MapWindowExtent.Left, screen.Left);
        EXPECT_EQ(MapViewState.MapWindowExtent.Right, screen.Right);
        EXPECT_EQ(MapViewState.MapWindowExtent.Top, screen.Top);
        EXPECT_EQ(MapViewState.MapWindowExtent.Bottom, screen.Bottom);
        EXPECT_EQ(MapViewState.UnitsPerPixel, screenUnits);
        EXPECT_EQ(MapViewState.ViewRecord.PixelsWide, 400);
        EXPECT_EQ(MapViewState.ViewRecord.TargetXMin, screenRecord.TargetXMin);
        EXPECT_EQ(MapViewState.ViewRecord.TargetYMin, screenRecord.TargetYMin);
        EXPECT_EQ(pictures.calls.back(), "Show");
    }
}

TEST_F(DrawingPassTest, ZoomToLayerFitsTheUnionPlusOneEighth) {
    twoPolygonLayers();
    int stage = 0;
    // The union is gathered over several calls steered by stage: 0 starts it and becomes 1,
    // further calls at 1 widen it, and the call at 2 puts the result with its margin into the view
    // record.
    ZoomToLayer(1, stage);
    EXPECT_EQ(stage, 1);
    ZoomToLayer(2, stage);
    stage = 2;
    ZoomToLayer(0, stage);
    const ViewRecord& r = MapViewState.ViewRecord;
    // Union 10..90 on both axes: 80 wide, a margin of 10.
    EXPECT_DOUBLE_EQ(r.TargetXMin, 0);
    EXPECT_DOUBLE_EQ(r.TargetXMax, 100);
    EXPECT_DOUBLE_EQ(r.TargetYMin, 0);
    EXPECT_DOUBLE_EQ(r.TargetYMax, 100);
    const long pushed = MapViewState.ZoomHistory.ZoomCount;
    RedrawToWindow();
    // 400 x 300 pixels: the height decides, 1/3 unit per pixel, centred on 50.
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 100.0 / 300);
    // The height fits exactly. The width is 400 / 3 = 133.33 units, so it reaches 66.67 to either
    // side of 50, beyond the 0..100 that was asked for.
    expectWindow(MapViewState.MapWindowExtent, 50 - 200.0 / 3, 50 + 200.0 / 3, 100, 0);
    EXPECT_EQ(MapViewState.ZoomHistory.ZoomCount, pushed + 1);
}

TEST_F(DrawingPassTest, FullExtentOfInvisibleLayersIsTheSquareOfThePicture) {
    twoPolygonLayers();
    model::LayerTable[1].Visible = false;
    model::LayerTable[2].Visible = false;
    MapViewState.ViewRecord.ViewAction = ViewPan;
    ZoomFullExtent();
    // 0..400 on both axes with a quarter more: 500 / 300 units per pixel on the higher axis.
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 500.0 / 300);
    // The extra quarter is shared by both sides, -50..450, so the centre stays at 200.
    EXPECT_DOUBLE_EQ((MapViewState.MapWindowExtent.Top + MapViewState.MapWindowExtent.Bottom) / 2, 200);
    EXPECT_EQ(MapViewState.ZoomHistory.ZoomCount, 1);
    EXPECT_EQ(MapViewState.ViewRecord.ViewAction, ViewPan);
}

TEST_F(DrawingPassTest, ZoomToSelectedCoversTheSelectedBoxes) {
    twoPolygonLayers();
    // Reaches beyond the extent stored in the header of layer 2, which ends at 90. A result built
    // on 99 therefore comes from the boxes of the selected features.
    feature(2, {{{95, 95}, {99, 99}, {95, 99}}});
    model::SelectFeature(1, 1);
    model::SelectFeature(2, 2);
    ZoomToSelectedCmd();
    const ViewRecord& r = MapViewState.ViewRecord;
    // The selected boxes span 10..99, 89 wide. An eighth is 11.125, which gives -1.125 to 110.125.
    EXPECT_DOUBLE_EQ(r.TargetXMin, 10 - 89.0 / 8);
    EXPECT_DOUBLE_EQ(r.TargetXMax, 99 + 89.0 / 8);
    // Nothing selected: nothing found, the extent stays.
    bool found = false;
    model::UnselectFeature(1, 1);
    // Feature 2 of layer 2 is still selected, but the search is asked about layer 1 only.
    ZoomToSelection(1, found);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(r.TargetXMin, 10 - 89.0 / 8);
}

TEST_F(DrawingPassTest, EditListSearches) {
    const long layer = shapeLayer(3);
    feature(layer, {{{10, 10}, {50, 50}}});
    feature(layer, {{{50, 50}, {60, 50}, {90, 10}}});
    auto hit = [&](long f, long p, long v) {
        PickHit h;
        h.Kind = HitVertex, h.Layer = layer, h.Feature = f, h.Part = p, h.Vertex = v;
        return h;
    };
    MapViewState.EditMenuTarget = hit(1, 0, 1);
    // Entry 0 is the place for the answer and the candidates start at entry 1. The first candidate
    // is the target itself, which must not be taken as its own partner.
    MapViewState.EditList[0] = {PickHit{}, hit(1, 0, 1), hit(2, 0, 1)};
    EXPECT_FALSE(FindEditListEntry()); // feature 2 meets it at its middle vertex
    // Vertex 0 is an end of feature 2 and lies at (50, 50), where feature 1 ends, so this
    // candidate is accepted and copied to entry 0.
    MapViewState.EditList[0].push_back(hit(2, 0, 0));
    EXPECT_TRUE(FindEditListEntry());
    EXPECT_EQ(MapViewState.EditList[0][0].Feature, 2);
    EXPECT_EQ(MapViewState.EditList[0][0].Vertex, 0);

    // Two polygons sharing the edge (50,10)-(50,50).
    const long poly = shapeLayer(5, "/data/p.shp");
    feature(poly, {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}});
    feature(poly, {{{50, 10}, {90, 10}, {90, 50}, {50, 50}}});
    auto phit = [&](long f, long v) {
        PickHit h;
        h.Kind = HitVertex, h.Layer = poly, h.Feature = f, h.Part = 0, h.Vertex = v;
        return h;
    };
    // The edge is given by its two ends: vertex 1 at (50, 10) here and vertex 2 at (50, 50) as the
    // menu target. List 0 holds the candidates for the first end, list 1 those for the second.
    MapViewState.EditVertexState[1][1] = phit(1, 1);
    MapViewState.EditMenuTarget = phit(1, 2);
    MapViewState.EditList[0] = {PickHit{}, phit(1, 1), phit(2, 0)};
    MapViewState.EditList[1] = {PickHit{}, phit(1, 2), phit(2, 3)};
    EXPECT_TRUE(MatchEditRecord());
    EXPECT_EQ(MapViewState.EditList[0][0].Feature, 2);
    // In the second square the shared edge runs between vertices 3 and 0, the edge that closes the
    // ring, so neighbours can't be told by a difference of one alone.
    EXPECT_EQ(MapViewState.EditList[1][0].Vertex, 3);
    // Not an edge of the first polygon: no match.
    MapViewState.EditMenuTarget = phit(1, 3);
    // Vertices 1 and 3 are opposite corners of the square, so the line between them is a diagonal.
    MapViewState.EditVertexState[1][1] = phit(1, 1);
    EXPECT_FALSE(MatchEditRecord());
}

TEST_F(DrawingPassTest, LayerReadAgainDropsItsUndoSteps) {
    const long a = shapeLayer(3, "/data/a.shp");
    shapeLayer(3, "/data/b.shp");
    ViewModelHost& host = InstallViewModelHost();
    AddUndoStep("DELETE FEATURE " + UndoQuotedPath("/data/a.shp") + " 1",
                "UNDELETE FEATURE " + UndoQuotedPath("/data/a.shp") + " 1");
    AddUndoStep("DELETE FEATURE " + UndoQuotedPath("/data/b.shp") + " 1",
                "UNDELETE FEATURE " + UndoQuotedPath("/data/b.shp") + " 1");
    // Called directly in place of reading the layer again. Both steps have the same form and
    // differ only in the path, so the path has to decide which one goes.
    model::mapStateHooks().dropLayerUndoSteps(a);
    const UndoListRecord& u = MapViewState.UndoList;
    ASSERT_EQ(u.UndoCount, 2);
    EXPECT_NE(u.Steps[1].RedoText.find("b.shp"), std::string::npos);
    (void)host;
    // The host is global, so it is removed here and not left installed for the tests that follow.
    model::ClearModelHost();
}

} // namespace
