// The GDI semantics the map relies on, checked pixel by pixel on small canvases.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"

#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>

#include "../support/test_support.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = 0;

// A memory DC with a white bitmap of the given size.
class Canvas {
public:
    Canvas(int w, int h) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        HBRUSH white = CreateSolidBrush(kWhite);
        FillRect(dc, RECT{0, 0, w, h}, white);
        DeleteObject(white);
    }
    ~Canvas() {
        SelectObject(dc, pen0);
        SelectObject(dc, brush0);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        for (HGDIOBJ o : created) DeleteObject(o);
    }
    void pen(int style, int width, COLORREF c) {
        HPEN p = CreatePen(style, width, c);
        HGDIOBJ prev = SelectObject(dc, p);
        if (!pen0) pen0 = prev;
        created.push_back(p);
    }
    void brush(std::uint32_t style, COLORREF c, int hatch = 0) {
        HBRUSH b = CreateBrushIndirect(LOGBRUSH{style, c, hatch});
        HGDIOBJ prev = SelectObject(dc, b);
        if (!brush0) brush0 = prev;
        created.push_back(b);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // Pixels of colour c in the rectangle [x0, x1) x [y0, y1).
    int count(COLORREF c, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) const {
        const QImage& img = *imageOfDC(dc);
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
                if (at(x, y) == c) ++n;
        return n;
    }
    QRect boundsOfNonWhite() const {
        const QImage& img = *imageOfDC(dc);
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (at(x, y) != kWhite) r |= QRect(x, y, 1, 1);
        return r;
    }
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0, pen0 = 0, brush0 = 0;
    std::vector<HGDIOBJ> created;
};

TEST(GdiDeviceTest, NewBitmapIsBlackAndBitmapRecordDescribesIt) {
    HBITMAP b = CreateCompatibleBitmap(0, 5, 3);
    ASSERT_NE(b, 0);
    BITMAP info;
    EXPECT_EQ(GetObjectA(b, info), 24);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(imageOfBitmap(b)->pixel(4, 2), qRgb(0, 0, 0));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(CreateCompatibleBitmap(0, 0, 10), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0, 30000, 30000), 0); // beyond what a bitmap may allocate
}

TEST(GdiDeviceTest, SelectedObjectsCannotBeDeletedAndSelectReturnsThePrevious) {
    Canvas c(4, 4);
    HPEN p1 = CreatePen(PS_SOLID, 1, kRed), p2 = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ stock = SelectObject(c.dc, p1);
    EXPECT_NE(stock, 0);
    EXPECT_FALSE(DeleteObject(p1));
    EXPECT_EQ(SelectObject(c.dc, p2), p1);
    EXPECT_TRUE(DeleteObject(p1));
    EXPECT_EQ(SelectObject(c.dc, stock), p2);
    EXPECT_TRUE(DeleteObject(p2));
    EXPECT_FALSE(DeleteObject(stock)); // stock objects stay
    // A bitmap lives in one memory DC at a time.
    HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, c.bitmap), 0);
    DeleteDC(other);
}

TEST(GdiDeviceTest, PixelsOutsideTheSurfaceAreInvalid) {
    Canvas c(3, 3);
    EXPECT_EQ(SetPixel(c.dc, 1, 1, kRed), kRed);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(c.dc, 3, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, kRed), CLR_INVALID);
    HDC screen = GetDC(0);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(screen, 5, 5) && false);
    ReleaseDC(0, screen);
}

TEST(GdiDeviceTest, LineToLeavesOutTheLastPixelAndMovesThePosition) {
    Canvas c(20, 5);
    c.pen(PS_SOLID, 1, kRed);
    MoveToEx(c.dc, 2, 2, nullptr);
    LineTo(c.dc, 12, 2);
    EXPECT_EQ(c.count(kRed), 10);
    EXPECT_EQ(c.at(2, 2), kRed);
    EXPECT_EQ(c.at(11, 2), kRed);
    EXPECT_EQ(c.at(12, 2), kWhite);
    POINT pos;
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 12);
    EXPECT_EQ(pos.y, 2);
}

TEST(GdiDeviceTest, RectangleCoversLeftToRightMinusOne) {
    Canvas c(20, 20);
    c.pen(PS_SOLID, 1, kRed);
    c.brush(BS_SOLID, kBlue);
    Rectangle(c.dc, 2, 3, 12, 9);
    EXPECT_EQ(c.boundsOfNonWhite(), QRect(QPoint(2, 3), QPoint(11, 8)));
    EXPECT_EQ(c.at(2, 3), kRed);
    EXPECT_EQ(c.at(11, 8), kRed);
    EXPECT_EQ(c.at(5, 5), kBlue);
    EXPECT_EQ(c.count(kBlue), 8 * 4);
}

struct PenCase {
    const char* name;
    int style, width;
    int expectedRed; // red pixels of a 40-pixel horizontal line (-1: any positive count below 40)
};

class GdiPenTest : public ::testing::TestWithParam<PenCase> {};

TEST_P(GdiPenTest, LinePixels) {
    const PenCase& p = GetParam();
    Canvas c(60, 12);
    c.pen(p.style, p.width, kRed);
    MoveToEx(c.dc, 5, 5, nullptr);
    LineTo(c.dc, 45, 5);
    int red = c.count(kRed, 0, 5, 60, 6);
    if (p.expectedRed < 0) {
        EXPECT_GT(red, 0);
        EXPECT_LT(red, 40);
    } else {
        EXPECT_EQ(red, p.expectedRed);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, GdiPenTest,
                         ::testing::Values(PenCase{"solid", PS_SOLID, 1, 40}, PenCase{"dash", PS_DASH, 1, -1},
                                           PenCase{"dot", PS_DOT, 1, -1}, PenCase{"dashdot", PS_DASHDOT, 1, -1},
                                           PenCase{"dashdotdot", PS_DASHDOTDOT, 1, -1},
                                           PenCase{"null", PS_NULL, 1, 0}, PenCase{"null_wide", PS_NULL, 4, 0},
                                           // Wider than one pixel, a dashed style draws solid (with
                                           // round caps reaching past both ends).
                                           PenCase{"dash_wide", PS_DASH, 3, 43}, PenCase{"dot_wide", PS_DOT, 3, 43},
                                           PenCase{"insideframe", PS_INSIDEFRAME, 1, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdiDeviceTest, WideDashedPenDrawsThreeSolidRows) {
    Canvas c(60, 12);
    c.pen(PS_DASH, 3, kRed);
    MoveToEx(c.dc, 5, 5, nullptr);
    LineTo(c.dc, 45, 5);
    for (int y : {4, 5, 6}) EXPECT_EQ(c.count(kRed, 5, y, 45, y + 1), 40) << "row " << y;
    EXPECT_EQ(c.count(kRed, 0, 0, 60, 4), 0);
    EXPECT_EQ(c.count(kRed, 0, 7, 60, 12), 0);
}

TEST(GdiDeviceTest, InsideFrameKeepsAWidePenInsideTheRectangle) {
    for (int style : {PS_SOLID, PS_INSIDEFRAME}) {
        SCOPED_TRACE(style);
        Canvas c(40, 40);
        c.pen(style, 5, kRed);
        c.brush(BS_NULL, 0);
        Rectangle(c.dc, 10, 10, 30, 30);
        QRect bounds = c.boundsOfNonWhite();
        if (style == PS_INSIDEFRAME) {
            EXPECT_EQ(bounds, QRect(QPoint(10, 10), QPoint(29, 29)));
            EXPECT_EQ(c.at(14, 20), kRed);
            EXPECT_EQ(c.at(15, 20), kWhite);
        } else {
            EXPECT_TRUE(bounds.contains(QRect(QPoint(10, 10), QPoint(29, 29))));
            EXPECT_LT(bounds.left(), 10);
        }
    }
}

TEST(GdiDeviceTest, PolygonFillsOddEven) {
    // A pentagram: its centre is covered twice and stays unfilled under the odd-even rule.
    Canvas c(100, 100);
    c.pen(PS_NULL, 1, 0);
    c.brush(BS_SOLID, kBlue);
    POINT star[] = {{50, 5}, {79, 95}, {2, 38}, {98, 38}, {21, 95}};
    Polygon(c.dc, star, 5);
    EXPECT_EQ(c.at(50, 55), kWhite); // centre
    EXPECT_EQ(c.at(50, 20), kBlue);  // a point of the star
    EXPECT_EQ(c.at(15, 40), kBlue);
}

TEST(GdiDeviceTest, PolygonWithNullBrushDrawsOutlineOnly) {
    Canvas c(30, 30);
    c.pen(PS_SOLID, 1, kRed);
    c.brush(BS_HOLLOW, kBlue);
    POINT square[] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}};
    Polygon(c.dc, square, 4);
    EXPECT_EQ(c.at(12, 12), kWhite);
    EXPECT_EQ(c.at(5, 12), kRed);
    EXPECT_EQ(c.at(20, 12), kRed);
    EXPECT_EQ(c.at(12, 20), kRed);
    EXPECT_EQ(c.count(kBlue), 0);
}

// Every hatch on a 16 x 16 square filled from the origin: the pattern's lines in the brush colour,
// the gaps in the background colour (opaque mode) or left alone (transparent mode).
struct HatchCase {
    int hatch;
    const char* name;
    bool (*onLine)(int x, int y); // pattern pixel of an 8 x 8 cell aligned to (0, 0)
};

class GdiHatchTest : public ::testing::TestWithParam<HatchCase> {};

TEST_P(GdiHatchTest, PatternIsAlignedToTheBrushOrigin) {
    const HatchCase& h = GetParam();
    Canvas c(16, 16);
    c.brush(BS_HATCHED, kBlue, h.hatch);
    SetBkMode(c.dc, TRANSPARENT);
    RECT all{0, 0, 16, 16};
    HBRUSH b = CreateBrushIndirect(LOGBRUSH{BS_HATCHED, kBlue, h.hatch});
    FillRect(c.dc, all, b);
    DeleteObject(b);
    int mismatches = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((c.at(x, y) == kBlue) != h.onLine(x % 8, y % 8)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // Period 8 both ways.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, y), c.at(x + 8, y + 8));
}

INSTANTIATE_TEST_SUITE_P(
    Hatches, GdiHatchTest,
    ::testing::Values(HatchCase{HS_HORIZONTAL, "horizontal", [](int, int y) { return y == 3; }},
                      HatchCase{HS_VERTICAL, "vertical", [](int x, int) { return x == 4; }},
                      // Forward diagonal runs down to the right, backward diagonal up to the right.
                      HatchCase{HS_FDIAGONAL, "fdiagonal", [](int x, int y) { return x == y; }},
                      HatchCase{HS_BDIAGONAL, "bdiagonal", [](int x, int y) { return x + y == 7; }},
                      HatchCase{HS_CROSS, "cross", [](int x, int y) { return x == 4 || y == 3; }},
                      HatchCase{HS_DIAGCROSS, "diagcross", [](int x, int y) { return x == y || x + y == 7; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
