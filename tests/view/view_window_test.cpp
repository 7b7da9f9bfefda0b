/*
 * Checks how a view action turns the view record and a picture size into the map window, its
 * scale, the pick box and the status text. The compute helper sends the record through
 * ComputeMapWindow, which works on the shared MapViewState and writes the resulting window back
 * into the record, so one call's result is the next call's starting point. Tests that need a known
 * start therefore run SetUp again or set the fields themselves. The expected numbers assume 96
 * dots per inch, or 15 twips per pixel, unless a test injects another screen.
 */
#include "platform/vb_runtime.h"
#include "view/view_window.h"
#include "view_fixture.h"

#include <array>
#include <cmath>

using namespace view;
using view_testing::ViewFixture;

namespace {

// The order is left, right, top, bottom, units per pixel; the braced expected values throughout
// the tests rely on it. Top is the larger Y, since map Y grows upwards.
struct Window {
    double left, right, top, bottom, upp;
};

Window currentWindow() {
    const auto& w = MapViewState.MapWindowExtent;
    return {w.Left, w.Right, w.Top, w.Bottom, MapViewState.UnitsPerPixel};
}

// The drawing pass's call: the view record's fields in and out.
void compute(int action, long w, long h, double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0) {
    // A reference, not a copy: the call below both reads the record's box and scale and writes the
    // new ones into it. Its corner order is X minimum, Y maximum, X maximum, Y minimum.
    ViewRecord& r = MapViewState.ViewRecord;
    r.PixelsWide = static_cast<std::int32_t>(w);
    r.PixelsHigh = static_cast<std::int32_t>(h);
    ComputeMapWindow(action, r.UnitsPerPixel, w, h, r.TargetXMin, r.TargetYMax, r.TargetXMax, r.TargetYMin,
                     x1, y1, x2, y2);
}

void expectWindow(const Window& expected) {
    const Window got = currentWindow();
    EXPECT_DOUBLE_EQ(got.left, expected.left);
    EXPECT_DOUBLE_EQ(got.right, expected.right);
    EXPECT_DOUBLE_EQ(got.top, expected.top);
    EXPECT_DOUBLE_EQ(got.bottom, expected.bottom);
    EXPECT_DOUBLE_EQ(got.upp, expected.upp);
}

// Every computed window keeps the picture's proportions and the view record equals the window.
void expectConsistent(long w, long h) {
    const Window got = currentWindow();
    // The tolerance grows with the size of the coordinate, and the small constant keeps it above
    // zero when an edge lies at 0.
    EXPECT_NEAR(got.right - got.left, w * got.upp, 1e-9 * std::fabs(got.right) + 1e-12);
    EXPECT_NEAR(got.top - got.bottom, h * got.upp, 1e-9 * std::fabs(got.top) + 1e-12);
    const ViewRecord& r = MapViewState.ViewRecord;
    // Compared exactly, because the record must carry the very numbers of the window and not a
    // second calculation of them.
    EXPECT_EQ(r.TargetXMin, got.left);
    EXPECT_EQ(r.TargetXMax, got.right);
    EXPECT_EQ(r.TargetYMax, got.top);
    EXPECT_EQ(r.TargetYMin, got.bottom);
    EXPECT_EQ(r.UnitsPerPixel, got.upp);
}

} // namespace

// A map in metres measured in metres: the scale needs no degree conversion.
class ViewWindowTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Has to come after the base SetUp, whose start values set the map unit to 0, which is
        // degrees, and the measuring unit to 1, which is metres.
        MapViewState.MapProjectionSettings.MapUnit = 1;
    }
};

TEST_F(ViewWindowTest, FullExtentAddsAQuarterAndCentres) {
    addLayer(0, 0, 100, 50);
    compute(ViewFullExtent, 100, 100);
    // The box of 100 by 50 grows to 125 by 62.5. On 100 pixels that needs 1.25 and 0.625 units per
    // pixel; the larger wins so that both axes fit, and the window spreads 62.5 each way from the
    // centre (50, 25).
    expectWindow({-12.5, 112.5, 87.5, -37.5, 1.25});
    expectConsistent(100, 100);
    EXPECT_EQ(MapViewState.LastPickMode, ViewFullExtent);
    EXPECT_EQ(MapViewState.MapPixelSize.PixelsWide, 100);
    // 125 map metres on 100 pixels of 15 twips: 125 / (1500 / 56700) = 4725.
    EXPECT_EQ(MapViewState.MapScale, 4725);
    EXPECT_DOUBLE_EQ(MapViewState.VisibleExtent.XMin, -12.5);
    EXPECT_DOUBLE_EQ(MapViewState.VisibleExtent.YMin, -37.5);
}

TEST_F(ViewWindowTest, FullExtentUnionsVisibleLayersCornerSafe) {
    addLayer(0, 0, 100, 50);
    addLayer(300, 80, 200, -20); // corners stored the wrong way round
    // A hidden layer and a visible one without features both have huge boxes here, so counting
    // either would blow up the union.
    const long hidden = addLayer(-5000, -5000, 5000, 5000);
    model::LayerTable[hidden].Visible = false;
    const long empty = addLayer(-9000, 0, 0, 10);
    model::LayerTable[empty].Shape.FeatureCount = 0;
    compute(ViewFullExtent, 100, 100);
    // Union 0..300 x -20..80: u = max(375 / 100, 125 / 100).
    expectWindow({-37.5, 337.5, 217.5, -157.5, 3.75});
}

TEST_F(ViewWindowTest, ImageLayerWithoutFeaturesCounts) {
    const long i = addLayer(10, 10, 20, 20);
    model::LayerTable[i].LoadState = model::LayerImageLoaded;
    model::LayerTable[i].Shape.FeatureCount = 0;
    compute(ViewFullExtent, 100, 100);
    // The box is 10 wide, so 12.5 / 100 = 0.125. If the layer were skipped for having no features,
    // the fallback square of 100 would give 1.25.
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 0.125);
}

TEST_F(ViewWindowTest, NothingVisibleFitsTheSquareOfThePictureWidth) {
    const long i = addLayer(0, 0, 100, 50);
    model::LayerTable[i].Visible = false;
    compute(ViewFullExtent, 800, 600);
    // With no layer to show, the box is 0..800 on both axes. A quarter more makes 1000, which
    // needs 1.25 on the width but 1000 / 600 on the height, so the height decides.
    const double u = std::max(1.25, 1.25 * 800 / 600.0);
    const Window got = currentWindow();
    EXPECT_DOUBLE_EQ(got.upp, u);
    EXPECT_DOUBLE_EQ((got.left + got.right) / 2, 400);
    EXPECT_DOUBLE_EQ((got.top + got.bottom) / 2, 400);
    expectConsistent(800, 600);
}

TEST_F(ViewWindowTest, GpsPositionWidensTheFullExtentOnlyWithAFix) {
    addLayer(0, 0, 100, 100);
    GPSTraceOn = 1;
    GPSPosition = {300, 100};
    GpsLinkState = 2; // connected, no fix
    compute(ViewFullExtent, 100, 100);
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 1.25);
    // Clears the box the first call wrote back, so the second full extent can't owe anything to
    // it. Only the link state then differs between the two calls.
    MapViewState.ViewRecord.TargetXMin = MapViewState.ViewRecord.TargetXMax = 0;
    MapViewState.ViewRecord.TargetYMin = MapViewState.ViewRecord.TargetYMax = 0;
    GpsLinkState = GpsLinkConnectedFix;
    compute(ViewFullExtent, 100, 100);
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 3.75); // 0..300 wide
}

TEST_F(ViewWindowTest, FitUsesTheWiderAxisOnScreenAndTheVerticalElsewhere) {
    addLayer(0, 0, 1, 1);
    struct Case {
        int target;
        // The box is 1000 by 100 on 100 by 100 pixels: the screen takes the larger of 10 and 1,
        // the other targets take the vertical 1 and cut the sides off. A fit adds no quarter.
        double upp;
    } cases[] = {{OutputScreen, 10}, {OutputImage, 1}, {OutputPrinter, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MapViewState.ViewRecord.OutputTarget = static_cast<std::uint8_t>(c.target);
        ViewRecord& r = MapViewState.ViewRecord;
        // Set again for every case, because the previous fit wrote its own window over the box.
        r.TargetXMin = 0, r.TargetXMax = 1000, r.TargetYMax = 100, r.TargetYMin = 0;
        compute(ViewFit, 100, 100);
        EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, c.upp);
        EXPECT_DOUBLE_EQ((MapViewState.MapWindowExtent.Left + MapViewState.MapWindowExtent.Right) / 2, 500);
        expectConsistent(100, 100);
    }
}

TEST_F(ViewWindowTest, FitOfAPointIsClampedToTheZoomLimit) {
    addLayer(5, 5, 5, 5);
    compute(ViewFullExtent, 100, 100);
    // The box of a point has no size and would give 0 units per pixel, which later divisions
    // couldn't use. The result is held at this limit, about 4e-8, and still centred on the point.
    const double limit = 0.00015 / (96 / 0.0254);
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, limit);
    EXPECT_DOUBLE_EQ((MapViewState.MapWindowExtent.Left + MapViewState.MapWindowExtent.Right) / 2, 5);
}

class ViewWindowZoomTest : public ViewWindowTest {
protected:
    // A window of 1.25 units per pixel on 800 x 600 pixels, X -100..900, Y -75..675.
    void SetUp() override {
        ViewWindowTest::SetUp();
        addLayer(0, 0, 800, 600);
        compute(ViewFullExtent, 800, 600);
        expectWindow({-100, 900, 675, -75, 1.25});
    }
    // Map position of a picture pixel in the current window.
    static PointXY at(double column, double row) {
        // Rows count downwards from the top edge while map Y grows upwards, hence the minus sign.
        const auto& w = MapViewState.MapWindowExtent;
        return {w.Left + column * MapViewState.UnitsPerPixel, w.Top - row * MapViewState.UnitsPerPixel};
    }
    static PointXY centre() {
        const auto& w = MapViewState.MapWindowExtent;
        return {(w.Left + w.Right) / 2, (w.Top + w.Bottom) / 2};
    }
};

TEST_F(ViewWindowZoomTest, ClicksZoomAboutThePoint) {
    struct Case {
        int action;
        double factor; // of the units per pixel
    } cases[] = {{ViewZoomIn, 0.5}, {ViewZoomOut, 2}, {ViewCentre, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Every action moves the window, so each case rebuilds the start. The base SetUp empties
        // the layer table, so the layer added again is the only one.
        SetUp();
        // Must be taken before the action, as it depends on the window: pixel (200, 100) is (150,
        // 550) here. Both corners passed below are the same pixel, which makes it a click and not
        // a drag.
        const PointXY clicked = at(200, 100);
        compute(c.action, 800, 600, 200, 100, 200, 100);
        EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 1.25 * c.factor);
        EXPECT_DOUBLE_EQ(centre().X, clicked.X);
        EXPECT_DOUBLE_EQ(centre().Y, clicked.Y);
        expectConsistent(800, 600);
        EXPECT_EQ(MapViewState.LastPickMode, c.action);
    }
}

TEST_F(ViewWindowZoomTest, DraggedRectangles) {
    // Zoom in to a dragged rectangle: the wider of its two proportions.
    compute(ViewZoomIn, 800, 600, 100, 100, 300, 400);
    // The rectangle covers 200 of 800 columns and 300 of 600 rows. The larger share, one half,
    // sets the scale, so the whole rectangle stays visible.
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 1.25 * 300 / 600);
    SetUp();
    // Zoom out with a rectangle of w pixels: (w + 2W) / W.
    compute(ViewZoomOut, 800, 600, 100, 100, 300, 150);
    // This gives 2.25 times the old scale. With a width of 0 the formula yields 2, the factor of a
    // plain click.
    EXPECT_DOUBLE_EQ(MapViewState.UnitsPerPixel, 1.25 * (200 + 1600) / 800.0);
}

TEST_F(ViewWindowZoomTest, ZoomBelowTheLimitLeavesTheWindow) {
    // Sets a scale already finer than the limit directly, since no fit would produce it. Zooming
    // in here changes nothing at all, whereas a fit is raised to the limit.
    MapViewState.UnitsPerPixel = 1e-9;
    MapViewState.MapWindowExtent = {0, 800e-9, 600e-9, 0};
    compute(ViewZoomIn, 800, 600, 400, 300, 400, 300);
    expectWindow({0, 800e-9, 600e-9, 0, 1e-9});
}

TEST_F(ViewWindowZoomTest, PanKeepsScaleAndPickKeepsWindow) {
    const double scale = MapViewState.MapScale;
    // The corners are those of the new picture in pixels of the old one: 40 columns to the right
    // and 20 rows up. Left becomes -100 + 40 * 1.25 = -50 and top 675 + 20 * 1.25 = 700.
    compute(ViewPan, 800, 600, 40, -20, 840, 580);
    expectWindow({-50, 950, 700, -50, 1.25});
    EXPECT_EQ(MapViewState.MapScale, scale);

    // Picks only read the window, so the numbers from the pan hold for each of these actions.
    for (int pick : {7, 8, 9, 11, 13, 14, 15, 16}) {
        SCOPED_TRACE(pick);
        compute(pick, 800, 600, 100, 200, 100, 200);
        expectWindow({-50, 950, 700, -50, 1.25});
        // The click grows by 2 pixels each way.
        EXPECT_DOUBLE_EQ(MapViewState.PickBox.XMin, -50 + 98 * 1.25);
        EXPECT_DOUBLE_EQ(MapViewState.PickBox.XMax, -50 + 102 * 1.25);
        EXPECT_DOUBLE_EQ(MapViewState.PickBox.YMax, 700 - 198 * 1.25);
        EXPECT_DOUBLE_EQ(MapViewState.PickBox.YMin, 700 - 202 * 1.25);
        EXPECT_DOUBLE_EQ(MapViewState.PickCentre.X, -50 + 100 * 1.25);
        EXPECT_DOUBLE_EQ(MapViewState.PickCentre.Y, 700 - 200 * 1.25);
        EXPECT_EQ(MapViewState.MapScale, scale);
    }
    // A dragged select box is taken as it is.
    compute(7, 800, 600, 10, 20, 30, 60);
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.XMin, -50 + 10 * 1.25);
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.YMin, 700 - 60 * 1.25);
}

TEST_F(ViewWindowZoomTest, RedrawOnlyAndUnknownActions) {
    MapViewState.LastPickMode = 99;
    // The picture size differs from the current one too, so any calculation made for this action
    // would show.
    compute(ViewRedrawOnly, 10, 10, 1, 1, 5, 5);
    EXPECT_EQ(MapViewState.LastPickMode, 99); // action 0 touches nothing
    // Puts the record out of step with the window. An action that computes nothing still ends by
    // copying the window into the record, which brings -100 back.
    MapViewState.ViewRecord.TargetXMin = 12345;
    compute(5, 800, 600);
    expectWindow({-100, 900, 675, -75, 1.25});
    EXPECT_EQ(MapViewState.ViewRecord.TargetXMin, -100); // only the write-back
}

TEST_F(ViewWindowZoomTest, PictureWithoutPixelsLeavesTheWindow) {
    for (int action : {ViewFit, ViewZoomIn, ViewZoomOut, ViewFullExtent, ViewCentre}) {
        // A width or height of zero or less would end up as a divisor, so the call must leave
        // before it stores anything, including the picture size checked below.
        for (auto [w, h] : {std::pair{0L, 600L}, {800L, 0L}, {-3L, 600L}}) {
            SCOPED_TRACE(action * 1000 + w);
            compute(action, w, h, 10, 10, 10, 10);
            expectWindow({-100, 900, 675, -75, 1.25});
            EXPECT_EQ(MapViewState.MapPixelSize.PixelsWide, 800);
        }
    }
}

TEST_F(ViewWindowZoomTest, SetMapScaleThenFitGivesThatScale) {
    for (double n : {1000.0, 25000.0, 3.0e6}) {
        SCOPED_TRACE(n);
        const PointXY before = centre();
        // This only resizes the box in the view record about its centre; the fit that follows
        // turns the box into the window and works out the scale again.
        SetMapScale(n);
        compute(ViewFit, 800, 600);
        EXPECT_EQ(MapViewState.MapScale, n);
        EXPECT_NEAR(centre().X, before.X, 1e-6);
        EXPECT_NEAR(centre().Y, before.Y, 1e-6);
    }
}

TEST_F(ViewWindowZoomTest, SetMapScaleRefusesZeroAndNegativeScales) {
    SetMapScale(25000);
    // A copy, so the later calls can't change what they are compared with.
    const ViewRecord before = MapViewState.ViewRecord;
    // Every ordered comparison with a NaN is false, so a guard written as n <= 0 would let it
    // through.
    for (double n : {0.0, -25000.0, std::nan("")}) {
        SCOPED_TRACE(n);
        SetMapScale(n);
        const ViewRecord& r = MapViewState.ViewRecord;
        EXPECT_EQ(r.TargetXMin, before.TargetXMin);
        EXPECT_EQ(r.TargetXMax, before.TargetXMax);
        EXPECT_EQ(r.TargetYMin, before.TargetYMin);
        EXPECT_EQ(r.TargetYMax, before.TargetYMax);
    }
}

TEST_F(ViewWindowZoomTest, ScaleInDegreesAgainstMetres) {
    MapViewState.MapProjectionSettings.MapUnit = 0;
    // The scale compares measured metres with picture metres, so a box in degrees is converted at
    // 111000 metres to the degree. The width expected below is about 0.0953 degrees.
    MapViewState.MapProjectionSettings.MeasureUnit = 1;
    SetMapScale(50000);
    const ViewRecord& r = MapViewState.ViewRecord;
    // 800 pixels of 15 twips at 1 : 50000 are 800 * 15 / 56700 * 50000 metres, in degrees.
    EXPECT_NEAR(r.TargetXMax - r.TargetXMin, 800 * 15 / 56700.0 * 50000 / 111000, 1e-12);
    compute(ViewFit, 800, 600);
    EXPECT_EQ(MapViewState.MapScale, 50000);
}

TEST_F(ViewWindowZoomTest, ScaleFollowsTheInjectedScreen) {
    FixedScreenMetrics dpi120(120, 120);
    setScreenMetrics(&dpi120);
    compute(ViewFit, 800, 600);
    // 750 metres on 600 pixels of 12 twips.
    EXPECT_EQ(MapViewState.MapScale, platform::FormatReadBack(750 / (12 * 600 / 56700.0), "0"));
    // The injected metrics are local to this test, so the fixture's own are put back before they
    // go out of scope.
    setScreenMetrics(&metrics96);
}

TEST_F(ViewWindowTest, MapScaleWithoutLayersIsZero) {
    // With a layer this box of 100 units on 100 pixels would give 3780; without one the scale and
    // the unit text stay empty.
    UpdateMapScale(100, 100, 0, 100, 100, 0);
    EXPECT_EQ(MapViewState.MapScale, 0);
    EXPECT_EQ(FormatMapUnit(), "");
}

TEST_F(ViewWindowTest, PickBoxFromPixel) {
    MapViewState.MapWindowExtent = {100, 200, 50, 0};
    MapViewState.UnitsPerPixel = 0.5;
    PickBoxFromPixel(10, 20);
    // Pixel (10, 20) lies at (100 + 5, 50 - 10) = (105, 40), and the margin of 2 pixels is 1 unit
    // each way.
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.XMin, 104);
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.XMax, 106);
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.YMax, 41);
    EXPECT_DOUBLE_EQ(MapViewState.PickBox.YMin, 39);
    EXPECT_DOUBLE_EQ(MapViewState.PickCentre.X, 105);
    EXPECT_DOUBLE_EQ(MapViewState.PickCentre.Y, 40);
}

TEST_F(ViewWindowTest, TiltedViewWidensTheVisibleExtent) {
    addLayer(0, 0, 800, 600);
    Init3DCenter(400, 300, 0);
    // Comes after Init3DCenter, which sets the angles back to zero.
    Set3DAngles(0.5, 0, 0);
    compute(ViewFullExtent, 800, 600);
    const auto& w = MapViewState.MapWindowExtent;
    const auto& v = MapViewState.VisibleExtent;
    // Rows stretch by 1 / cos 0.5 about the centre row; columns stay.
    EXPECT_DOUBLE_EQ(v.XMin, w.Left);
    EXPECT_DOUBLE_EQ(v.XMax, w.Right);
    // 300 / cos 0.5 is about 341.9, rounded to 342 pixels. The top row thus shows map 42 pixels,
    // or 52.5 units, beyond the flat window; one pixel of tolerance covers the rounding.
    const double stretched = std::floor(300 / std::cos(0.5) + 0.5);
    EXPECT_NEAR(v.YMax, w.Top + (stretched - 300) * MapViewState.UnitsPerPixel,
                1.0 * MapViewState.UnitsPerPixel);
    EXPECT_NEAR(v.YMin, w.Bottom - (stretched - 300) * MapViewState.UnitsPerPixel,
                1.0 * MapViewState.UnitsPerPixel);
}

// Status texts use the locale's separators.
class ViewStatusLocaleTest : public ViewWindowTest {};

TEST_F(ViewStatusLocaleTest, StatusTextLines) {
    addLayer(0, 0, 100, 50);
    compute(ViewFullExtent, 100, 100);
    // Changed only after the window was computed, so the text says degrees while the scale stays
    // the 4725 worked out in metres.
    MapViewState.MapProjectionSettings.MapUnit = 0;
    MapViewState.MapProjectionSettings.MeasureZone = 33;
    MapViewState.MapProjectionSettings.MeasureHemisphere = 1;
    const char d = platform::DecimalSeparator(), g = platform::ThousandsSeparator();
    const std::string x = std::string("1") + g + "234" + g + "567" + d + "500000000";
    const std::string y = std::string("-0") + d + "250000000";
    const std::string expected = "  Map Unit = Degrees 33 South\r\n  Lon or X  = " + x +
                                 "\r\n  Lat or Y   = " + y + "\r\n  Scale      = 1 : 4" + g + "725";
    EXPECT_EQ(StatusTextAtPoint(1234567.5, -0.25), expected);
    // Building the text also stores the point as the pointer position, which a later scale update
    // uses for the status bar.
    EXPECT_DOUBLE_EQ(MapViewState.PointerXY.X, 1234567.5);

    MapViewState.MapProjectionSettings.MapUnit = 1;
    MapViewState.MapProjectionSettings.MeasureHemisphere = 0;
    EXPECT_EQ(FormatMapUnit(), "Meters 33 North");

    // The pixel's position comes from the view record: (-12.5 + 4 * 1.25, 87.5 - 2 * 1.25).
    StatusTextAtPixel(4, 2);
    EXPECT_DOUBLE_EQ(MapViewState.PointerXY.X, -7.5);
    EXPECT_DOUBLE_EQ(MapViewState.PointerXY.Y, 85);
}

TEST_F(ViewStatusLocaleTest, ScaleUpdatesTheStatusBarOnTheScreenOnly) {
    addLayer(0, 0, 100, 50);
    // Set before the compute, since the scale update writes the status text for the last pointer
    // position.
    MapViewState.PointerXY = {1, 2};
    compute(ViewFullExtent, 100, 100);
    EXPECT_EQ(mainForm.statusBarText, StatusTextAtPoint(1, 2));
    mainForm.statusBarText.clear();
    MapViewState.ViewRecord.OutputTarget = OutputImage;
    // Away from the screen the scale is still stored, but the status bar keeps its text.
    UpdateMapScale(100, 100, 0, 200, 200, 0);
    EXPECT_EQ(mainForm.statusBarText, "");
    EXPECT_EQ(MapViewState.MapScale, 7560); // 200 / (1500 / 56700)
}

TEST_F(ViewWindowTest, StartValues) {
    // The fixture has already applied the start values, so some fields are changed first;
    // otherwise the checks would pass even if the call did nothing.
    MapViewState.MapScale = 5;
    MapViewState.ViewRecord.TargetXMin = 3;
    MapViewState.ToolMode = 7;
    InitMapViewValues();
    const MapProjectionSettingsRecord& p = MapViewState.MapProjectionSettings;
    // The eight settings are compared as one array, so a failure prints them all together. The map
    // unit was 1 from this fixture's SetUp and must be 0 again.
    EXPECT_EQ((std::array<int, 8>{p.MapUnit, p.MapCrs, p.MapZone, p.MapHemisphere, p.MeasureUnit,
                                  p.MeasureCrs, p.MeasureZone, p.MeasureHemisphere}),
              (std::array<int, 8>{0, 0, 1, 0, 1, 23, 1, 0}));
    EXPECT_EQ(MapViewState.MapScale, 0);
    EXPECT_EQ(MapViewState.ViewRecord.ViewAction, ViewFit);
    EXPECT_EQ(MapViewState.ViewRecord.OutputTarget, OutputScreen);
    EXPECT_EQ(MapViewState.ViewRecord.TargetXMin, 0);
    EXPECT_EQ(MapViewState.ToolMode, 2);
    EXPECT_EQ(MapViewState.UndoList.UndoCount, 1);
    EXPECT_EQ(MapViewState.ZoomHistory.ZoomCount, 0);
    EXPECT_EQ(mainForm.undoEnabled, 0);
    EXPECT_EQ(mainForm.previousEnabled, 0);
    EXPECT_GT(MapViewState.ScreenPixelsPerMetre, 3779.5); // 96 / 0.0254
    EXPECT_LT(MapViewState.ScreenPixelsPerMetre, 3779.6);
}
