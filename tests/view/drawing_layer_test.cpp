// The drawing layer on the off-screen canvas: the style cache, the primitives, the 3D view hook and
// a reference scene.
#include "model/layer_table.h"
#include "platform/gdi/gdi_qt.h"
#include "view/draw_picture_dc.h"
#include "view/drawing_layer.h"
#include "view/drawing_objects.h"
#include "view/drawing_pass.h"
#include "view/gdi_wrappers.h"
#include "view/image_layers.h"
#include "view/map_view_state.h"
#include "view/view3d.h"

#include "reference_image.h"

#include <gtest/gtest.h>

using namespace view;
using platform::COLORREF;
using platform::POINT;
using platform::RGB;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

class DrawingLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDrawingLayer();
        MapViewState.DrawTarget = OutputImage;
        ClearView3DState();
        model::ClearLayerTable();
        model::LayerCount = 1;
        model::ResizeLayerTable();
        model::InitLayerDefaults(1);
        model::LayerRecord& r = model::LayerTable[1];
        // Four classes of distinct styles.
        r.ClassLast = 3;
        r.ClassPenColor = {kRed, kBlue, kGreen, 0};
        r.ClassFillColor = {kBlue, kRed, kRed, kGreen};
        r.ClassPenStyle = {0, 1, 0, 0};
        r.ClassPenWidth = {1, 1, 3, 2};
        r.ClassFillStyle = {0, 1, 7, 2};
        r.SelPenColor = kGreen, r.SelFillColor = kRed, r.SelPenStyle = 0, r.SelPenWidth = 4,
        r.SelFillStyle = 0;
        r.EditPenColor = kBlue, r.EditFillColor = kGreen, r.EditPenStyle = 0, r.EditPenWidth = 3,
        r.EditFillStyle = 0;
        CreateGrphCanvas(80, 60);
        platform::resetGdiCounters();
    }
    void TearDown() override {
        ClearPicturesAndDrawingObjects();
        model::ClearLayerTable();
        ClearView3DState();
        MapViewState.DrawTarget = OutputScreen;
    }
    COLORREF at(int x, int y) { return platform::GetPixel(GrphCanvasDC, x, y); }
    int count(COLORREF c, QRect area = QRect(0, 0, 1000, 1000)) {
        const QImage& img = *platform::imageOfDC(GrphCanvasDC);
        int n = 0;
        area &= img.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += at(x, y) == c;
        return n;
    }
    QRect ink() {
        const QImage& img = *platform::imageOfDC(GrphCanvasDC);
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (at(x, y) != kWhite) r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST_F(DrawingLayerTest, NewCanvasIsWhiteInEveryPixel) {
    ASSERT_TRUE(GrphInUse.Canvas);
    EXPECT_EQ(GrphCanvasInfo.bmWidth, 80);
    EXPECT_EQ(GrphCanvasInfo.bmHeight, 60);
    EXPECT_EQ(count(kWhite), 80 * 60);
    EXPECT_EQ(GrphDrawTarget(), GrphCanvasDC);
}

TEST_F(DrawingLayerTest, CanvasThatCannotBeCreatedLeavesNoCanvas) {
    FreeGrphCanvas();
    CreateGrphCanvas(100000, 100000);
    EXPECT_EQ(CanvasPicture.Handle(), 0);
    EXPECT_FALSE(GrphInUse.Canvas);
    EXPECT_EQ(GrphDrawTarget(), 0);
    GrphLine(0, 0, 5, 5); // no canvas: nothing happens
}

TEST_F(DrawingLayerTest, SecondCanvasFreesTheFirst) {
    const long alive = platform::gdiObjectsAlive();
    CreateGrphCanvas(10, 10);
    EXPECT_EQ(platform::gdiObjectsAlive(), alive);
    EXPECT_EQ(GrphCanvasInfo.bmWidth, 10);
}

TEST_F(DrawingLayerTest, SameKeyCreatesOnePenAndBrushAndAnotherClassANewPair) {
    SelectClassStyle(1, 2);
    SelectClassStyle(1, 2);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 1);
    EXPECT_EQ(platform::gdiCounters().brushesCreated, 1);
    SelectClassStyle(1, 3);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 2);
    EXPECT_EQ(platform::gdiCounters().brushesCreated, 2);
    EXPECT_EQ(platform::gdiCounters().objectsDeleted, 2); // the old pair
    EXPECT_EQ(GrphStyleKey.Kind, 1);
    EXPECT_EQ(GrphStyleKey.Class, 3);
}

TEST_F(DrawingLayerTest, CacheHoldsOneEntry) {
    SelectClassStyle(1, 3);
    SelectSelectedStyle(1);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 2);
    EXPECT_EQ(GrphStyleKey.Class, 3); // kinds without a class keep the key's class
    SelectClassStyle(1, 3);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 3);
    ResetGrphStyleCache();
    SelectClassStyle(1, 3);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 4);
}

TEST_F(DrawingLayerTest, UnknownLayerOrClassSelectsNothing) {
    SelectClassStyle(1, 9);
    SelectClassStyle(7, 0);
    SelectSelectedStyle(-500);
    EXPECT_EQ(platform::gdiCounters().pensCreated, 0);
    EXPECT_FALSE(GrphInUse.PenBrush);
}

TEST_F(DrawingLayerTest, ReleasesWithoutASelectionDoNothing) {
    ReleaseGrphPenBrush();
    ReleaseGrphFont();
    EXPECT_EQ(platform::gdiCounters().objectsDeleted, 0);
    EXPECT_FALSE(GrphInUse.PenBrush);
    EXPECT_FALSE(GrphInUse.Font);
}

TEST_F(DrawingLayerTest, FillStyleOneDrawsTheOutlineOnly) {
    SelectClassStyle(1, 1); // blue dashed pen, red hollow brush
    GrphRectangle(10, 10, 50, 40);
    EXPECT_EQ(count(kRed), 0);
    EXPECT_EQ(at(30, 25), kWhite);
    EXPECT_GT(count(kBlue), 0);
    EXPECT_EQ(ink(), QRect(QPoint(10, 10), QPoint(49, 39)));
}

TEST_F(DrawingLayerTest, FillStyleSevenFillsWithADiagonalCrossHatch) {
    SelectClassStyle(1, 2); // 3-pixel green pen, red diagonal-cross hatch
    GrphRectangle(8, 8, 48, 48);
    // Inside, away from the frame: an 8 x 8 cell of the hatch has both diagonals in red, the rest in
    // the background colour (white: the canvas is in opaque mode).
    const int cell = count(kRed, QRect(16, 16, 8, 8));
    EXPECT_EQ(cell, 16);
    EXPECT_EQ(count(kWhite, QRect(16, 16, 8, 8)), 48);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(16 + i, 16 + i), kRed);
        EXPECT_EQ(at(23 - i, 16 + i), kRed);
    }
}

TEST_F(DrawingLayerTest, DashedPenOfThreePixelsDrawsSolid) {
    SelectGrphPenBrush(kBlue, kWhite, 1, 3, 0);
    GrphLine(5, 30, 75, 30);
    for (int y : {29, 30, 31})
        EXPECT_EQ(count(kBlue, QRect(5, y, 70, 1)), 70) << "row " << y;
    SelectGrphPenBrush(kRed, kWhite, 1, 1, 0); // (releases are the caller's; this one leaks by design)
    GrphLine(5, 10, 75, 10);
    EXPECT_LT(count(kRed, QRect(5, 10, 70, 1)), 70);
}

TEST_F(DrawingLayerTest, PointBoxesOfClassAndSelectionUsePenWidthOne) {
    GrphClassPointBox(10, 10, 20, 20, 1, 2); // class 2 has a 3-pixel pen
    EXPECT_EQ(ink(), QRect(QPoint(10, 10), QPoint(19, 19)));
    EXPECT_EQ(count(kGreen), 36);
    GrphSelectedPointBox(30, 10, 40, 20, 1); // selection pen is 4 wide
    EXPECT_EQ(count(kGreen, QRect(30, 10, 10, 10)), 36);
    GrphEditPointBox(50, 30, 60, 40, 1); // edit pen 3 wide: reaches past the box
    EXPECT_EQ(at(49, 35), kBlue);
}

TEST_F(DrawingLayerTest, QuadIsARectangleWithTheViewFlatAndAPolygonIn3D) {
    SelectGrphPenBrush(kRed, kBlue, 0, 1, 0);
    GrphQuad(10, 10, 50, 40);
    EXPECT_EQ(ink(), QRect(QPoint(10, 10), QPoint(49, 39)));
    GdiClearRect(GrphCanvasDC, 0, 0, 80, 60, kWhite);
    // Tilted about the canvas centre: the corners move one by one, the rectangle becomes a
    // parallelogram whose outline passes through every moved corner.
    Init3DCenter(40, 30, 0);
    Set3DAngles(0.5, 0.4, 0);
    ASSERT_TRUE(View3DState.View3DOn);
    std::vector<POINT> corners{{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    QRect expected;
    for (POINT& c : corners) {
        Rotate3DPoint(c.x, c.y);
        expected |= QRect(c.x, c.y, 1, 1);
    }
    SelectGrphPenBrush(kRed, kBlue, 0, 1, 0);
    GrphQuad(10, 10, 50, 40);
    EXPECT_EQ(ink(), expected);
    for (const POINT& c : corners)
        EXPECT_EQ(at(c.x, c.y), kRed);
    EXPECT_NE(corners[0].x, corners[3].x); // sheared: not an axis-parallel box
    // Rectangles move only their two corners and stay axis-parallel.
    GdiClearRect(GrphCanvasDC, 0, 0, 80, 60, kWhite);
    SelectGrphPenBrush(kRed, kBlue, 0, 1, 0);
    GrphRectangle(10, 10, 50, 40);
    EXPECT_EQ(ink(), QRect(QPoint(corners[0].x, corners[0].y), QPoint(corners[2].x - 1, corners[2].y - 1)));
    // Polygons transform the caller's points in place.
    std::vector<POINT> pts{{0, 40}, {20, 40}, {20, 48}};
    std::vector<POINT> moved = pts;
    for (POINT& p : moved)
        Rotate3DPoint(p.x, p.y);
    GrphClassPolygon(pts, 3, 1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pts[i].x, moved[i].x);
        EXPECT_EQ(pts[i].y, moved[i].y);
    }
}

TEST_F(DrawingLayerTest, TextLandsAtItsTopLeftAnchor) {
    testing_support::loadTestFont();
    platform::LOGFONTA font;
    font.lfHeight = -16;
    font.lfQuality = platform::NONANTIALIASED_QUALITY;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Sans");
    SelectGrphFont(font);
    EXPECT_TRUE(GrphInUse.Font);
    const platform::SIZE extent = GrphTextExtent("TE");
    GrphTextOut(20, 15, "TE", 0, 1);
    ReleaseGrphFont();
    EXPECT_FALSE(GrphInUse.Font);
    QRect r = ink();
    // "T" has its bar on the cap line and "E" its stem at the left bearing: ink starts within a
    // pixel or two of the anchor column and below the anchor row by the font's internal leading.
    EXPECT_GE(r.left(), 20);
    EXPECT_LE(r.left(), 21);
    EXPECT_GE(r.top(), 15);
    EXPECT_LE(r.top(), 15 + 5);
    EXPECT_LE(r.right(), 20 + extent.cx);
    EXPECT_LE(r.bottom(), 15 + extent.cy);
}

TEST_F(DrawingLayerTest, ClearRectReleasesThePenAndBrushButKeepsTheCacheKey) {
    SelectClassStyle(1, 0);
    GdiClearRect(GrphCanvasDC, 0, 0, 10, 10, kWhite);
    EXPECT_FALSE(GrphInUse.PenBrush);
    EXPECT_EQ(GrphStyleKey.Kind, 1);
}

// A line drawn in one call must give the pixels of its segments drawn one by one, for the pens the
// map uses (one-pixel solid and dashed, wide), under the raster operations and in the 3D view.
TEST_F(DrawingLayerTest, PolylineGivesThePixelsOfItsSegmentsDrawnOneByOne) {
    // A zig-zag with a repeated vertex, a turn back and a vertex far beyond the canvas.
    const std::vector<POINT> line{{3, 50},  {20, 5},       {20, 5},  {40, 55},
                                  {25, 30}, {5000, -4000}, {70, 40}, {78, 58}};
    struct Case {
        int style, width, rop;
        bool view3d;
    };
    const Case cases[] = {{0, 1, platform::R2_COPYPEN, false}, {0, 1, platform::R2_XORPEN, false},
                          {1, 1, platform::R2_COPYPEN, false}, {2, 1, platform::R2_XORPEN, false},
                          {4, 1, platform::R2_COPYPEN, false}, {0, 3, platform::R2_COPYPEN, false},
                          {1, 2, platform::R2_XORPEN, false},  {0, 1, platform::R2_COPYPEN, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width << " rop " << c.rop
                                        << (c.view3d ? " 3D" : ""));
        if (c.view3d) {
            Init3DCenter(40, 30, 0);
            Set3DAngles(0.5, 0.4, 0);
        }
        QImage drawn[2];
        for (int oneCall = 0; oneCall < 2; ++oneCall) {
            CreateGrphCanvas(80, 60);
            platform::SetROP2(GrphCanvasDC, c.rop);
            SelectGrphPenBrush(kRed, kBlue, c.style, c.width, 0);
            std::vector<POINT> points = line;
            if (oneCall) {
                GrphPolyline(points, static_cast<long>(points.size()));
            } else {
                for (std::size_t j = 1; j < points.size(); ++j)
                    GrphLine(points[j - 1].x, points[j - 1].y, points[j].x, points[j].y);
            }
            ReleaseGrphPenBrush();
            drawn[oneCall] = platform::imageOfDC(GrphCanvasDC)->copy();
        }
        EXPECT_GT(ink().width(), 60);
        EXPECT_TRUE(drawn[0] == drawn[1]);
        ClearView3DState();
    }
}

TEST_F(DrawingLayerTest, TextsOfOneFontRecordShareOneFontUntilTheCacheIsReset) {
    testing_support::loadTestFont();
    platform::LOGFONTA upright;
    upright.lfHeight = -14;
    upright.lfQuality = platform::NONANTIALIASED_QUALITY;
    std::snprintf(upright.lfFaceName, sizeof upright.lfFaceName, "%s", "DejaVu Sans");
    platform::LOGFONTA turned = upright;
    turned.lfEscapement = 900;
    const long alive = platform::gdiObjectsAlive();
    for (int i = 0; i < 3; ++i) {
        SelectGrphFont(upright);
        GrphTextOut(5, 5 + 15 * i, "ab", 0, 1);
        ReleaseGrphFont();
    }
    EXPECT_EQ(platform::gdiCounters().fontsCreated, 1);
    EXPECT_EQ(platform::gdiObjectsAlive(), alive + 1);
    SelectGrphFont(turned); // another record: the kept font goes
    ReleaseGrphFont();
    EXPECT_EQ(platform::gdiCounters().fontsCreated, 2);
    EXPECT_EQ(platform::gdiObjectsAlive(), alive + 1);
    // The reset deletes the kept font (so none stayed selected), and a font selected at the reset
    // still draws and goes at its release.
    ResetGrphStyleCache();
    EXPECT_EQ(platform::gdiObjectsAlive(), alive);
    SelectGrphFont(turned);
    ResetGrphStyleCache();
    GrphTextOut(60, 55, "ab", 0, 1);
    ReleaseGrphFont();
    EXPECT_EQ(platform::gdiCounters().fontsCreated, 3);
    EXPECT_EQ(platform::gdiObjectsAlive(), alive);
    EXPECT_GT(count(0, QRect(60, 30, 20, 26)), 0);
    EXPECT_GT(count(0, QRect(0, 0, 30, 50)), 0);
}

TEST_F(DrawingLayerTest, ClearAllLetsGoOfEveryPictureAndDrawingObject) {
    struct RecordingPictures : MapPictures {
        int released = 0;
        void ReleasePictures() override { ++released; }
    } pictures;
    MapPictures* previous = setMapPictures(&pictures);
    const long before = platform::gdiObjectsAlive() - 1; // less the canvas of SetUp
    for (long layer : {1L, model::FirstTempLayer}) {
        auto picture = std::make_shared<ImageLayerPicture>();
        GdiNewPicture(picture->Image, 4, 4);
        model::LayerTable[layer].Image.Picture = picture;
        model::LayerTable[layer].Image.PictureLoaded = true;
    }
    SelectClassStyle(1, 0);
    platform::LOGFONTA font;
    font.lfHeight = -12;
    SelectGrphFont(font);
    ReleaseGrphFont(); // kept for the next text
    ASSERT_EQ(platform::gdiObjectsAlive(), before + 6);
    ClearPicturesAndDrawingObjects();
    EXPECT_EQ(platform::gdiObjectsAlive(), before);
    EXPECT_EQ(pictures.released, 1);
    EXPECT_EQ(LayerImagePicture(1), nullptr);
    EXPECT_EQ(model::LayerTable[model::FirstTempLayer].Image.Picture, nullptr);
    EXPECT_FALSE(model::LayerTable[1].Image.PictureLoaded);
    EXPECT_EQ(CanvasPicture.Handle(), 0);
    EXPECT_FALSE(GrphInUse.Canvas || GrphInUse.PenBrush || GrphInUse.Font);
    setMapPictures(previous);
}

TEST(DibTest, StrideRoundsRowsUpToFourBytes) {
    const std::pair<int, int> cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (auto [width, stride] : cases)
        EXPECT_EQ(DibStride(width), stride) << width;
}

TEST_F(DrawingLayerTest, DibPixelsRoundTripThroughTheCanvas) {
    platform::SetPixel(GrphCanvasDC, 0, 59, RGB(7, 8, 9)); // bottom-left
    platform::SetPixel(GrphCanvasDC, 79, 0, RGB(1, 2, 3)); // top-right
    Picture copy;
    GdiNewPicture(copy, 80, 60);
    platform::HDC copyDC = 0;
    platform::HGDIOBJ old = 0;
    platform::BITMAP info;
    GdiSelectIntoMemDC(copy.Handle(), copyDC, old, info);
    DibBuffer pixels;
    Dib24Info header;
    DibGetBits(GrphCanvasDC, CanvasPicture.Handle(), pixels, GrphCanvasInfo, header);
    EXPECT_EQ(header.bmiHeader.biSizeImage, 80u * 60u);
    EXPECT_EQ(pixels.stride, 240);
    EXPECT_EQ(pixels(0, 0), 9); // row 0 is the bottom row: blue, green, red
    EXPECT_EQ(pixels(2, 0), 7);
    EXPECT_EQ(pixels(79 * 3 + 2, 59), 1);
    pixels(3, 0) = 255; // x = 1 of the bottom row becomes blue
    pixels(4, 0) = 0;
    pixels(5, 0) = 0;
    DibSetBits(copyDC, pixels, header);
    EXPECT_EQ(pixels.bytes.size(), 1u);
    EXPECT_EQ(platform::GetPixel(copyDC, 0, 59), RGB(7, 8, 9));
    EXPECT_EQ(platform::GetPixel(copyDC, 79, 0), RGB(1, 2, 3));
    EXPECT_EQ(platform::GetPixel(copyDC, 1, 59), kBlue);
    GdiReleaseMemDC(copyDC, old);
}

// Every kind of primitive and style on one canvas, against the reference image.
TEST_F(DrawingLayerTest, SceneMatchesReference) {
    testing_support::loadTestFont();
    FreeGrphCanvas();
    CreateGrphCanvas(160, 120);
    const int styles[][5] = {{0, 0, 1, 0}, {1, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 1, 3},
                             {4, 4, 1, 4}, {5, 0, 1, 5}, {6, 0, 4, 6}, {0, 1, 3, 7}};
    for (int i = 0; i < 8; ++i) {
        const int* s = styles[i];
        SelectGrphPenBrush(RGB(200, 0, 0), RGB(0, 0, 200), s[0], s[2], s[3]);
        GrphRectangle(4 + (i % 4) * 38, 4 + (i / 4) * 30, 36 + (i % 4) * 38, 30 + (i / 4) * 30);
        ReleaseGrphPenBrush();
    }
    SelectGrphPenBrush(RGB(0, 120, 0), RGB(240, 200, 0), 0, 2, 0);
    std::vector<POINT> star{{80, 65}, {97, 115}, {55, 82}, {105, 82}, {63, 115}};
    platform::Polygon(GrphDrawTarget(), star.data(), 5);
    ReleaseGrphPenBrush();
    platform::LOGFONTA font;
    font.lfHeight = -12;
    font.lfQuality = platform::NONANTIALIASED_QUALITY;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Sans");
    SelectGrphFont(font);
    GrphTextOut(4, 66, "Vexil", 0, 1);
    ReleaseGrphFont();
    font.lfEscapement = 450;
    SelectGrphFont(font);
    GrphTextOut(112, 112, "45\xB0", RGB(0, 0, 160), 2);
    ReleaseGrphFont();
    // Text is drawn without smoothing from the repository's font: an exact match is expected.
    testing_support::expectMatchesReference(*platform::imageOfDC(GrphCanvasDC), "drawing_layer_scene", 0, 0);
}

} // namespace
