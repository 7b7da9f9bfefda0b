// Feature and layer drawing: a real polygon layer against gdal_rasterize, reference scenes of points,
// lines and polygons with classes, selection and vertex marks, and the culling, scale-range and
// box-size rules.
#include "feature_drawing_fixture.h"
#include "view/feature_drawing.h"
#include "view/image_layers.h"

#include <array>
#include <fstream>

using namespace drawing_testing;
using model::ShpPoint;
using platform::RGB;
using view::DrawLayer;

namespace {

// Draws small layers on an off-screen canvas and checks the pixels, either against what
// gdal_rasterize burns or against expected colours, boxes and stored reference pictures. A test
// builds a layer in the global layer table, sets its class, selection, edit or network styles,
// calls canvas, then a view drawing function, and reads the result back with at, ink or count. The
// canvas call has to come before drawing, since it sets the map window and supplies a fresh white
// surface. Except for the real layer, scenes use one map unit per pixel, so map (x, y) lands on
// column x, row height - y.
class FeatureDrawingTest : public DrawingFixture {};

// COLORREF keeps red in the low byte, so kRed is 0x0000FF and kBlue is 0xFF0000. kRed and kYellow
// equal the selection pen and fill that makeLayer sets, and kGrey equals its class-0 fill, so the
// checks below depend on both places agreeing.
constexpr platform::COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0),
                             kYellow = RGB(255, 255, 0), kGrey = RGB(200, 200, 200);

TEST_F(FeatureDrawingTest, RealPolygonLayerFillsThePixelsGdalRasterizeBurns) {
    ASSERT_TRUE(testing_support::haveTool("gdal_rasterize"));
    const std::string shp = openRealLayer("shp/nc/nc.shp");
    ASSERT_EQ(model::LayerTable[1].Shape.FeatureCount, 100);

    // At 0.008 map units per pixel the window spans 9.6 x 3.2 units: x from -84.5 to -74.9 and y
    // from 36.75 down to 33.55.
    constexpr int W = 1200, H = 400;
    const double left = -84.5, top = 36.75, upp = 0.008;
    canvas(W, H, left, top, upp);
    DrawLayer(1);
    // No filter is passed, so gdal_rasterize burns every record of the file; this is why the
    // feature count is asserted first.
    const auto [both, either, inner] = againstRasterize(shp, left, top, upp);
    // Without a minimum of filled pixels, two nearly empty rasters could agree and pass; it also
    // keeps the division below away from zero.
    ASSERT_GT(either, 50000);
    EXPECT_GE(static_cast<double>(both) / either, 0.98) << both << " of " << either;
    EXPECT_EQ(inner, 0) << "pixels that differ away from the edges";
    image().save(QString::fromStdString(
        (std::filesystem::current_path() / "rendering-output" / "nc_class0_fill.png").string()));
}

// Four point features: class "a", class "b", no class (class 0) and a selected one; vertex marks on.
TEST_F(FeatureDrawingTest, PointsLinesWithClassesSelectionAndVertexMarksMatchReference) {
    const long points = makeLayer("pts", model::ShapeTypeCode::Point,
                                  {{{{20, 100}}}, {{{50, 100}}}, {{{80, 100}}}, {{{110, 100}}}},
                                  {{"CLS", 'C', 5, 0}}, {{"a"}, {"b"}, {"z"}, {"a"}});
    model::LayerTable[points].ClassField = 1;
    // For single points the class pen width is half the box side, so the three classes get
    // different widths to show which one was applied.
    setClass(points, 0, RGB(0, 0, 0), kGrey, 0, 3, 0);
    setClass(points, 1, kBlue, kYellow, 0, 6, 0);
    setClass(points, 2, kRed, kGreen, 0, 4, 7);
    // setClassValue raises ClassLast but grows only the value array, so each class gets its styles
    // through setClass as well. The third point's "z" matches neither value and falls back to
    // class 0.
    setClassValue(points, 1, "a");
    setClassValue(points, 2, "b");
    // This feature also has the value "a", whose pen is blue, so a red box shows that the
    // selection style wins over the class style.
    model::SelectFeature(points, 4);
    model::LayerTable[points].ShowVertices = true;
    model::LayerTable[points].VertexSize = 1;

    const long lines = makeLayer("lns", model::ShapeTypeCode::PolyLine,
                                 {{{{10, 70}, {60, 40}, {100, 70}}},
                                  {{{10, 20}, {150, 20}}, {{120, 60}, {150, 40}}},
                                  {{{110, 75}, {150, 75}}}},
                                 {{"CLS", 'C', 5, 0}}, {{"b"}, {"a"}, {"a"}});
    model::LayerTable[lines].ClassField = 1;
    setClass(lines, 1, kBlue, kYellow, 1, 1, 0);
    setClass(lines, 2, kRed, kGreen, 0, 3, 0);
    setClassValue(lines, 1, "a");
    setClassValue(lines, 2, "b");
    model::SelectFeature(lines, 3);
    model::LayerTable[lines].ShowVertices = true;
    model::LayerTable[lines].VertexSize = 2;

    canvas(160, 120, 0, 120, 1);
    DrawLayer(lines);
    DrawLayer(points);
    // The selected point: a box of 2 x SelPenWidth around its pixel in the selection pen; its vertex mark
    // covers the inside.
    EXPECT_EQ(at(108, 18), kRed);
    EXPECT_EQ(at(109, 19), kRed);
    // Class 1 has width 6, so the box around pixel (20, 20) spans columns 14 to 25 and holds
    // column 23. With the class-0 width 3 it would end at column 22 and this pixel would be white.
    EXPECT_EQ(at(23, 20), kYellow) << "class a fill";
    // Halfway along the segment from (10, 70) to (60, 40) is map (35, 55), which is row 120 - 55 =
    // 65.
    EXPECT_EQ(at(35, 65), kRed) << "class b line";
    // Vertex (60, 40) belongs to a class "b" line, yet its mark has the grey class-0 fill from
    // makeLayer, not the green of class 2.
    EXPECT_EQ(at(60, 80), kGrey) << "class-0 vertex mark";
    expectReference("features_points_lines");
}

TEST_F(FeatureDrawingTest, PolygonsWithClassesHolesHatchesAndSelectionMatchReference) {
    Ring hole = box(30, 30, 50, 50);
    // box runs clockwise with y up, the shapefile order for outer rings; reversing gives the hole
    // the opposite direction and keeps the ring closed.
    std::reverse(hole.begin(), hole.end());
    const long polys = makeLayer("pol", model::ShapeTypeCode::Polygon,
                                 {{box(10, 10, 70, 70), hole},
                                  {box(80, 10, 150, 60)},
                                  {box(90, 70, 150, 110)},
                                  {box(10, 80, 70, 110)}},
                                 {{"CLS", 'N', 4, 0}}, {{"1"}, {"2"}, {"9"}, {"1"}});
    model::LayerRecord& r = model::LayerTable[polys];
    r.ClassField = 1;
    // Record 3 holds "9", which is no class value, so it is drawn in this class-0 style.
    setClass(polys, 0, RGB(0, 0, 0), kGrey, 0, 1, 0);
    setClass(polys, 1, kBlue, kYellow, 0, 2, 0);
    setClass(polys, 2, kRed, kGreen, 0, 1, 7);
    setClassValue(polys, 1, "1");
    setClassValue(polys, 2, "2");
    model::SelectFeature(polys, 4);
    r.ShowVertices = true;
    r.VertexSize = 2;
    canvas(160, 120, 0, 120, 1);
    DrawLayer(polys);
    // The hole is cut out of its outer ring (the parts fill as one odd-even path).
    EXPECT_EQ(at(40, 80), kWhite);
    // Map (20, 40) lies between the outer ring and the hole, while the white pixel above is the
    // hole's centre, map (40, 40).
    EXPECT_EQ(at(20, 80), kYellow);
    expectReference("features_polygons");
}

TEST_F(FeatureDrawingTest, ScaleRangeLimitsAreInclusive) {
    const long i = makeLayer("s", model::ShapeTypeCode::Point, {{{{20, 20}}}});
    model::LayerRecord& r = model::LayerTable[i];
    r.ScaleMode = 1, r.MinScale = 1000, r.MaxScale = 50000;
    for (auto [scale, drawn] :
         std::vector<std::pair<double, bool>>{{999, false}, {1000, true}, {50000, true}, {50001, false}}) {
        SCOPED_TRACE(scale);
        // A new canvas for each scale keeps ink from an earlier pass out of the inked count.
        canvas(40, 40, 0, 40, 1, scale);
        DrawLayer(i);
        EXPECT_EQ(inked() > 0, drawn);
    }
}

TEST_F(FeatureDrawingTest, PointBoxSizes) {
    // A selected point with SelPenWidth 3: a box of 6 x 6 pixels drawn with pen width 1.
    const long i = makeLayer("p", model::ShapeTypeCode::Point, {{{{20.2, 19.8}}}});
    model::LayerTable[i].SelPenWidth = 3;
    model::SelectFeature(i, 1);
    canvas(40, 40, 0, 40, 1);
    DrawLayer(i);
    // The point falls in pixel (20, 20), as 40 - 19.8 = 20.2; a half-size of 3 gives columns and
    // rows 17 to 22.
    EXPECT_EQ(ink(), QRect(17, 17, 6, 6));
    EXPECT_EQ(at(17, 17), kRed);
    // One pixel inside the corner is already fill, which a 3-pixel outline would have covered.
    EXPECT_EQ(at(18, 18), kYellow);

    // A point-set feature of class 2 takes the colours of class 2 and the half-size of class 0.
    const long m = makeLayer("m", model::ShapeTypeCode::MultiPoint, {{{{10, 30}, {30, 10}}}},
                             {{"C", 'C', 2, 0}}, {{"x"}});
    model::LayerTable[m].ClassField = 1;
    // Widths 2, 9 and 7 tell the classes apart by box size, and red on classes 0 and 1 exposes a
    // colour taken from the wrong class.
    setClass(m, 0, kRed, kRed, 0, 2, 0);
    setClass(m, 1, kRed, kRed, 0, 9, 0);
    setClass(m, 2, kBlue, kGreen, 0, 7, 0);
    setClassValue(m, 1, "y");
    setClassValue(m, 2, "x");
    canvas(40, 40, 0, 40, 1);
    DrawLayer(m);
    // Half-size 2 puts the boxes at 8 to 11 and 28 to 31, so together they span 24 pixels, with 4
    // x 4 = 16 pixels in each.
    EXPECT_EQ(ink(), QRect(8, 8, 24, 24));
    EXPECT_EQ(count(kBlue) + count(kGreen), 2 * 16);
    EXPECT_EQ(count(kRed), 0);
}

TEST_F(FeatureDrawingTest, CullingDeletedAndTinyFeatures) {
    const long i =
        makeLayer("l", model::ShapeTypeCode::PolyLine,
                  {{{{10, 10}, {30, 30}}}, {{{20, 20}, {20.05, 20.05}}}, {{{100, 100}, {120, 120}}}},
                  {{"NAME", 'C', 10, 0}}, {{"gone"}, {"Tiny"}, {"far"}});
    model::LayerRecord& r = model::LayerTable[i];
    r.ShowLabels = true, r.LabelField = 1, r.LabelSize = 8;
    r.ShowVertices = true, r.VertexSize = 2;
    // Feature 1 deleted: nothing, not even its label.
    model::LayerTable[i].Shape.Features[1].ShapeType = 0;
    canvas(40, 40, 0, 40, 1);
    // The font counter reveals a label attempt even if it leaves no ink. It is not reset between
    // the calls below, so it must stay zero until feature 2 is drawn.
    platform::resetGdiCounters();
    view::DrawFeature(i, 1);
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(platform::gdiCounters().fontsCreated, 0);
    // Feature 3 lies outside the visible extent.
    view::DrawFeature(i, 3);
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(platform::gdiCounters().fontsCreated, 0);
    // Feature 2 is under a tenth of a pixel both ways: no line, but its vertex marks and label.
    view::DrawFeature(i, 2);
    EXPECT_GT(platform::gdiCounters().fontsCreated, 0);
    EXPECT_EQ(at(18, 18), RGB(0, 0, 0)) << "vertex mark outline";
    // Size 2 around pixel 20 covers 18 to 21. The test is for containment, since the label may add
    // ink elsewhere.
    EXPECT_TRUE(ink().contains(QRect(18, 18, 4, 4)));
}

TEST_F(FeatureDrawingTest, EditMarkersShowTheFirstVertexOfEachPartWithColoursExchanged) {
    const long i =
        makeLayer("e", model::ShapeTypeCode::PolyLine, {{{{10, 30}, {30, 30}}, {{10, 10}, {30, 10}}}});
    canvas(40, 40, 0, 40, 1);
    view::DrawFeatureVertices(i, 1);
    // Edit pen blue, fill green; the first vertices (10, 10) and (10, 30) swapped.
    for (auto [x, y, pen, fill] : std::vector<std::array<int, 4>>{{10, 10, 0x00FF00, 0xFF0000},
                                                                  {10, 30, 0x00FF00, 0xFF0000},
                                                                  {30, 10, 0xFF0000, 0x00FF00},
                                                                  {30, 30, 0xFF0000, 0x00FF00}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const int row = 40 - y;
        // EditVertexWidth is 3, so a marker's outline corner lies 3 pixels up and left of its
        // vertex: (7, 7) for map (10, 30).
        EXPECT_EQ(at(x - 3, row - 3), pen);
        EXPECT_EQ(at(x, row), fill);
    }
}

TEST_F(FeatureDrawingTest, RouteIsDrawnInTheNetworkStyleOverTheLayer) {
    // The layer's own line stays in the bottom left corner, away from the pixels checked on row
    // 20.
    const long i = makeLayer("n", model::ShapeTypeCode::PolyLine, {{{{0, 0}, {1, 1}}}});
    model::LayerRecord& r = model::LayerTable[i];
    r.NetPenColor = kRed, r.NetPenWidth = 1, r.NetPenStyle = 0, r.NetFillStyle = 1;
    r.Net.PieceCount = 1;
    // Pieces are counted from 1, so one piece needs two slots; LastPoint is the zero-based index
    // of its last point.
    r.Net.Pieces.resize(2);
    r.Net.Pieces[1].Points = {{5, 20}, {35, 20}};
    r.Net.Pieces[1].LastPoint = 1;
    canvas(40, 40, 0, 40, 1);
    DrawLayer(i);
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(34, 20), kRed);
}

TEST_F(FeatureDrawingTest, ImageLayerIsStretchedToItsExtentUnderItsFrameAndHiddenIn3D) {
    const long i = makeLayer("img", model::ShapeTypeCode::RasterImage, {});
    model::LayerRecord& r = model::LayerTable[i];
    r.LoadState = model::LayerImageLoaded;
    // Footprint (slot 0) and header box 10..30 x 10..30.
    r.Shape.Features[0].ShapeType = model::ShapeTypeCode::RasterImage;
    r.Shape.Features[0].NumParts = 1;
    r.Shape.Features[0].Parts.resize(1);
    r.Shape.Features[0].Parts[0].Points = box(10, 10, 30, 30);
    r.Shape.Features[0].Parts[0].NumPoints = 5;
    r.Shape.Features[0].NumPoints = 5;
    r.Shape.Features[0].Xmin = r.Shape.Features[0].Ymin = 10;
    r.Shape.Features[0].Xmax = r.Shape.Features[0].Ymax = 30;
    r.Shape.ShpHeader.Xmin = r.Shape.ShpHeader.Ymin = 10;
    r.Shape.ShpHeader.Xmax = r.Shape.ShpHeader.Ymax = 30;
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    auto pic = std::make_shared<view::ImageLayerPicture>();
    pic->Image.reset(platform::CreateBitmapFromImage(picture));
    r.Image.Picture = pic;
    // Fill style 1 leaves the frame's inside open; a filled frame would hide the picture at (20,
    // 20).
    setClass(i, 0, kRed, kRed, 0, 1, 1);

    canvas(40, 40, 0, 40, 1);
    view::DrawImageLayer(i);
    EXPECT_EQ(at(20, 20), kBlue);
    EXPECT_EQ(at(10, 20), kRed) << "frame over the picture";
    // The test never sets BitmapInfo, so the width of 2 has to come from the drawing call reading
    // the picture.
    EXPECT_EQ(r.Image.BitmapInfo.Width, 2);

    // The flat drawing has to be cleared first, or its ink would hide whether the 3D view drew
    // nothing.
    canvas(40, 40, 0, 40, 1);
    view::Init3DCenter(20, 20, 0);
    view::Set3DAngles(0.3, 0.2, 0);
    view::DrawImageLayer(i);
    EXPECT_EQ(inked(), 0) << "no picture and no frame in the 3D view";
}

} // namespace
