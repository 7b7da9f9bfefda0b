// The raster mask: sizes and band widths, what one pixel says, the bounds of reading, the states and
// the run context, and the rules that keep its answers equal to the exact tests (holes stay white,
// no green-green shortcut for a segment inside, no mask when the band would have to be capped).
#include "analysis/spatial_feature_tests.h"
#include "analysis/spatial_mask.h"
#include "platform/gdi/gdi_qt.h"
#include "spatial_fixture.h"

#include <QDir>
#include <QImage>

using namespace analysis;
using spatial_testing::Parts;
using spatial_testing::SpatialFixture;

namespace {

class SpatialMask : public SpatialFixture {
protected:
    void SetUp() override {
        SpatialFixture::SetUp();
        polygons = addLayer(5);
        lines = addLayer(3);
        square = addFeature(polygons, {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}}});
    }
    static void saveForReview(const std::string& name) {
        QDir().mkpath("screenshots");
        const QImage* image = platform::imageOfBitmap(CurrentSpatialMask->picture.Handle());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->save(QString::fromStdString("screenshots/" + name + ".png")));
    }
    long polygons = 0, lines = 0, square = 0;
};

} // namespace

TEST_F(SpatialMask, OnePixelDecidesAwayFromTheBand) {
    SpatialMaskRun run;
    DrawSpatialMask(polygons, square, 0);
    ASSERT_EQ(run.state().state, 2);
    EXPECT_DOUBLE_EQ(run.state().cellSize, 1);
    EXPECT_EQ(run.state().bitmapInfo.bmWidth, 1000);
    EXPECT_EQ(run.state().bitmapInfo.bmHeight, 1000);
    EXPECT_EQ(ReadSpatialMask(polygons, square, 10, 500), MaskPixel::Green);
    EXPECT_EQ(ReadSpatialMask(polygons, square, 1, 500), MaskPixel::Exact) << "in the 5-pixel band";
    EXPECT_EQ(ReadSpatialMask(polygons, square, 2, 500), MaskPixel::Exact);
    EXPECT_EQ(ReadSpatialMask(polygons, square, 4, 500), MaskPixel::Green);
    EXPECT_EQ(ReadSpatialMask(polygons, square + 1, 10, 500), MaskPixel::Exact) << "another feature";
    EXPECT_TRUE(PointInPolygon(polygons, square, 10, 500, 0));
    EXPECT_FALSE(PointInPolygon(polygons, square, 0.5, 500, 1));
    EXPECT_TRUE(PointInOrOnPolygon(polygons, square, 0.5, 500, 1));

    // Reading stays inside 1..1000 and inside the bitmap: column 1000 lies one past its right edge.
    struct Bound {
        double x, y;
        MaskPixel pixel;
    } bounds[] = {
        {0.9, 500, MaskPixel::Exact},   {1, 500, MaskPixel::Exact},      {500, 999.1, MaskPixel::Exact},
        {999.6, 500, MaskPixel::Exact}, {1000.4, 500, MaskPixel::Exact}, {-5, 500, MaskPixel::Exact},
        {500, 500, MaskPixel::Green},
    };
    for (const Bound& b : bounds)
        EXPECT_EQ(ReadSpatialMask(polygons, square, b.x, b.y), b.pixel) << b.x << ", " << b.y;
}

TEST_F(SpatialMask, BandCoversTheToleranceAndIsNeverCapped) {
    // A far part widens the box to 2000 x 1000: cell 2, band 100 / 2 x 3 + 5 = 155 pixels.
    const long wide = addFeature(polygons, {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}},
                                            {{1900, 0}, {1900, 100}, {2000, 100}, {2000, 0}, {1900, 0}}});
    {
        SpatialMaskRun run;
        DrawSpatialMask(polygons, wide, 100);
        ASSERT_EQ(run.state().state, 2);
        EXPECT_EQ(run.state().bitmapInfo.bmWidth, 1000);
        EXPECT_EQ(run.state().bitmapInfo.bmHeight, 500);
        EXPECT_EQ(ReadSpatialMask(polygons, wide, 1100, 500), MaskPixel::Exact) << "100 outside: never white";
        EXPECT_EQ(ReadSpatialMask(polygons, wide, 1240, 500), MaskPixel::White);
        EXPECT_TRUE(PointInOrOnPolygon(polygons, wide, 1100, 500, 100));
        EXPECT_FALSE(PointInOrOnPolygon(polygons, wide, 1240, 500, 100));
        saveForReview("spatial_mask_wide_band");
    }
    // tol / cell x 3 + 5 > 1000: no mask at all, every test exact.
    SpatialMaskRun run;
    DrawSpatialMask(polygons, wide, 700);
    EXPECT_EQ(run.state().state, 1);
    EXPECT_EQ(ReadSpatialMask(polygons, wide, 1500, 500), MaskPixel::Exact);
    EXPECT_TRUE(PointInOrOnPolygon(polygons, wide, 1500, 500, 700));
}

TEST_F(SpatialMask, TallThinFeatureAndFeaturesWithoutAMask) {
    const long tall = addFeature(polygons, {{{0, 0}, {0, 1000}, {100, 1000}, {100, 0}, {0, 0}}});
    const long flat = addFeature(lines, {{{0, 5}, {10, 5}}});
    const long dot = addFeature(polygons, {{{5, 5}, {5, 5}, {5, 5}}});
    SpatialMaskRun run;
    DrawSpatialMask(polygons, tall, 0);
    ASSERT_EQ(run.state().state, 2);
    EXPECT_EQ(run.state().bitmapInfo.bmWidth, 100);
    EXPECT_EQ(run.state().bitmapInfo.bmHeight, 1000);
    EXPECT_EQ(ReadSpatialMask(polygons, tall, -1, 500), MaskPixel::Exact) << "left of the box";
    EXPECT_EQ(ReadSpatialMask(polygons, tall, 50, 500), MaskPixel::Green);
    EXPECT_EQ(ReadSpatialMask(polygons, tall, 150, 500), MaskPixel::Exact) << "right of the bitmap";
    EXPECT_FALSE(PointInPolygon(polygons, tall, 150, 500, 0));

    EndSpatialMask();
    EXPECT_EQ(run.state().state, 1);
    EndSpatialMask(); // in state 1: nothing
    EXPECT_EQ(run.state().state, 1);
    for (long noBox : {dot}) {
        DrawSpatialMask(polygons, noBox, 1);
        EXPECT_EQ(run.state().state, 1) << "a box without width and height gets no mask";
    }
    DrawSpatialMask(lines, flat, 0);
    EXPECT_EQ(run.state().state, 1) << "no height: the bitmap cannot be made";
    DrawSpatialMask(polygons, 99, 0);
    EXPECT_EQ(run.state().state, 1);
    EXPECT_TRUE(PointNearLine(lines, flat, 5, 5, false, 0, 0, 0));
}

TEST_F(SpatialMask, StatesAndNestedRuns) {
    const long baseline = platform::gdiObjectsAlive();
    DrawSpatialMask(polygons, square, 0); // state 0: nothing
    EXPECT_EQ(CurrentSpatialMask, nullptr);
    {
        SpatialMaskRun outer;
        BeginSpatialMask(10, 10, 5);
        ASSERT_EQ(outer.state().state, 2);
        const platform::HDC first = outer.state().drawingContext;
        BeginSpatialMask(20, 20, 5); // in state 2: nothing
        EXPECT_EQ(outer.state().drawingContext, first);
        EXPECT_EQ(outer.state().bitmapInfo.bmWidth, 10);

        DrawSpatialMask(polygons, square, 0);
        ASSERT_EQ(outer.state().state, 2);
        {
            // A script's own run (or an exact test) inside: its mask neither replaces nor ends this one.
            SpatialMaskRun inner;
            EXPECT_EQ(CurrentSpatialMask, &inner.state());
            EXPECT_EQ(ReadSpatialMask(polygons, square, 500, 500), MaskPixel::Exact);
            DrawSpatialMask(polygons, square, 10);
            EXPECT_EQ(inner.state().state, 2);
        }
        EXPECT_EQ(CurrentSpatialMask, &outer.state());
        EXPECT_EQ(ReadSpatialMask(polygons, square, 500, 500), MaskPixel::Green);
    }
    EXPECT_EQ(CurrentSpatialMask, nullptr);
    EXPECT_EQ(platform::gdiObjectsAlive(), baseline) << "every bitmap, pen, brush and context released";
}

TEST_F(SpatialMask, HolesAndConcavePolygonsAnswerAsWithoutTheMask) {
    // A ring with a hole listed first, and a C whose gap a segment between its arms crosses.
    // A one-point ring in the hole: an edge of length 0 that the band must cover.
    const long holed = addFeature(polygons, {{{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}},
                                             {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}},
                                             {{450, 450}}});
    const long cShape = addFeature(polygons, {{{0, 0},
                                               {0, 1000},
                                               {1000, 1000},
                                               {1000, 700},
                                               {300, 700},
                                               {300, 300},
                                               {1000, 300},
                                               {1000, 0},
                                               {0, 0}}});
    // The third part is shorter than a pixel: both its ends round to one pixel, drawn as a dot.
    const long band = addFeature(
        lines,
        {{{0, 0}, {300, 800}, {1000, 200}}, {{600, 1000}, {1000, 1000}}, {{800, 300}, {800.2, 300.1}}});
    SpatialMaskRun run;
    DrawSpatialMask(polygons, holed, 0);
    EXPECT_EQ(ReadSpatialMask(polygons, holed, 500, 500), MaskPixel::White) << "the hole";
    EXPECT_EQ(ReadSpatialMask(polygons, holed, 450, 451), MaskPixel::Exact) << "the one-point ring";
    EXPECT_TRUE(PointInOrOnPolygon(polygons, holed, 450, 450, 0));
    EXPECT_EQ(ReadSpatialMask(polygons, holed, 200, 500), MaskPixel::Green);
    EXPECT_FALSE(PointInPolygon(polygons, holed, 500, 500, 0));
    EXPECT_FALSE(SegInOrOnPolygon(polygons, holed, 200, 500, 800, 500, 0)) << "crosses the hole";
    EXPECT_FALSE(SegInPolygon(polygons, holed, 200, 500, 800, 500, false, 0));
    saveForReview("spatial_mask_polygon_with_hole");

    DrawSpatialMask(polygons, cShape, 0);
    EXPECT_EQ(ReadSpatialMask(polygons, cShape, 800, 100), MaskPixel::Green);
    EXPECT_EQ(ReadSpatialMask(polygons, cShape, 800, 900), MaskPixel::Green);
    EXPECT_FALSE(SegInPolygon(polygons, cShape, 800, 100, 800, 900, false, 0)) << "leaves between its ends";
    EXPECT_FALSE(SegInOrOnPolygon(polygons, cShape, 800, 100, 800, 900, 0)) << "both ends green";
    EXPECT_TRUE(SegIntersectsPolygon(polygons, cShape, 800, 100, 800, 500, false, 0, 0, 0));
    EXPECT_TRUE(SegPartlyInPolygon(polygons, cShape, 800, 500, 800, 100, false, 0));

    DrawSpatialMask(lines, band, 20);
    EXPECT_EQ(ReadSpatialMask(lines, band, 150, 400), MaskPixel::Exact) << "on the band";
    EXPECT_EQ(ReadSpatialMask(lines, band, 800, 800), MaskPixel::White);
    EXPECT_EQ(ReadSpatialMask(lines, band, 800, 300), MaskPixel::Exact) << "the dot";
    EXPECT_TRUE(PointNearLine(lines, band, 800, 318, false, 20, 0, 0));
    EXPECT_TRUE(PointNearLine(lines, band, 150, 420, false, 20, 0, 0));
    EXPECT_FALSE(PointNearLine(lines, band, 800, 800, false, 20, 0, 0));
    saveForReview("spatial_mask_line_band");
}

TEST_F(SpatialMask, WhiteDecidesInsideOrOnOnlyWhereTheBandReaches) {
    // A diamond in a box widened by two far parts. The lines of its edges at (700, 500) run on beyond
    // that vertex within their boxes widened by tol = 80, and meet x = 780 at (780, 580) and
    // (780, 420): each lies 80 from an end of A, so both ends of A count as on the outline, although
    // they lie 179 from it and read white in a band of 3 x 80 + 5 pixels.
    const long kite =
        addFeature(polygons, {{{500, 300}, {700, 500}, {500, 700}, {300, 500}, {500, 300}},
                              {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                              {{990, 990}, {990, 1000}, {1000, 1000}, {1000, 990}, {990, 990}}});
    const double tol = 80;
    ASSERT_TRUE(SegInOrOnPolygon(polygons, kite, 780, 660, 780, 340, tol));
    SpatialMaskRun run;
    DrawSpatialMask(polygons, kite, tol);
    ASSERT_EQ(run.state().state, 2);
    EXPECT_EQ(ReadSpatialMask(polygons, kite, 780, 660), MaskPixel::White);
    EXPECT_TRUE(SegInOrOnPolygon(polygons, kite, 780, 660, 780, 340, tol));
    // With tol 0 the band reaches: white decides.
    DrawSpatialMask(polygons, kite, 0);
    EXPECT_EQ(ReadSpatialMask(polygons, kite, 780, 660), MaskPixel::White);
    EXPECT_FALSE(SegInOrOnPolygon(polygons, kite, 780, 660, 780, 340, 0));
}
