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
        for (HGDIOBJ o : created)
            DeleteObject(o);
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

INSTANTIATE_TEST_SUITE_P(
    Styles, GdiPenTest,
    ::testing::Values(PenCase{"solid", PS_SOLID, 1, 40}, PenCase{"dash", PS_DASH, 1, -1},
                      PenCase{"dot", PS_DOT, 1, -1}, PenCase{"dashdot", PS_DASHDOT, 1, -1},
                      PenCase{"dashdotdot", PS_DASHDOTDOT, 1, -1}, PenCase{"null", PS_NULL, 1, 0},
                      PenCase{"null_wide", PS_NULL, 4, 0},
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
    for (int y : {4, 5, 6})
        EXPECT_EQ(c.count(kRed, 5, y, 45, y + 1), 40) << "row " << y;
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
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.at(x, y), c.at(x + 8, y + 8));
}

INSTANTIATE_TEST_SUITE_P(
    Hatches, GdiHatchTest,
    ::testing::Values(HatchCase{HS_HORIZONTAL, "horizontal", [](int, int y) { return y == 3; }},
                      HatchCase{HS_VERTICAL, "vertical", [](int x, int) { return x == 4; }},
                      // Forward diagonal runs down to the right, backward diagonal up to the right.
                      HatchCase{HS_FDIAGONAL, "fdiagonal", [](int x, int y) { return x == y; }},
                      HatchCase{HS_BDIAGONAL, "bdiagonal", [](int x, int y) { return x + y == 7; }},
                      HatchCase{HS_CROSS, "cross", [](int x, int y) { return x == 4 || y == 3; }},
                      HatchCase{HS_DIAGCROSS, "diagcross",
                                [](int x, int y) { return x == y || x + y == 7; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

LOGFONTA testFont(int height, int escapement = 0) {
    static const bool loaded = [] {
        return QFontDatabase::addApplicationFont(QString::fromStdString(
                   (testing_support::testDataDir() / "fonts/DejaVuSans.ttf").string())) >= 0;
    }();
    EXPECT_TRUE(loaded);
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    return lf;
}

TEST(GdiTextTest, TextIsAnchoredAtItsTopLeftCorner) {
    Canvas c(120, 60);
    HFONT f = CreateFontIndirectA(testFont(-20));
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kBlack);
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "HH", extent));
    TextOutA(c.dc, 30, 10, "HH");
    QRect ink = c.boundsOfNonWhite();
    // The capital H sits below the cell top (internal leading) and starts at the left bearing.
    EXPECT_GE(ink.left(), 30);
    EXPECT_LE(ink.left(), 33);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.top(), 10 + extent.cy / 3);
    EXPECT_LE(ink.right(), 30 + extent.cx);
    EXPECT_LE(ink.bottom(), 10 + extent.cy);
    EXPECT_GT(extent.cx, 20);
    EXPECT_GE(extent.cy, 20);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiTextTest, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
    Canvas c(120, 60);
    HFONT f = CreateFontIndirectA(testFont(-16));
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, kBlue);
    SetTextColor(c.dc, kRed);
    SIZE extent;
    GetTextExtentPoint32A(c.dc, "ab", extent);
    TextOutA(c.dc, 5, 5, "ab");
    EXPECT_EQ(c.boundsOfNonWhite(), QRect(5, 5, extent.cx, extent.cy));
    EXPECT_GT(c.count(kBlue), 0);
    EXPECT_GT(c.count(kRed), 0);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiTextTest, EscapementRotatesCounterClockwiseAboutTheTopLeftCorner) {
    Canvas c(100, 100);
    HFONT f = CreateFontIndirectA(testFont(-16, 900)); // 90 degrees: the text runs upwards
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 40, 80, "HHHH");
    QRect ink = c.boundsOfNonWhite();
    // Rotated about (40, 80): the text runs up from the anchor, the tops of its letters facing left,
    // so the cell lies right of the anchor's column.
    EXPECT_LE(ink.bottom(), 80);
    EXPECT_LT(ink.top(), 50);
    EXPECT_GE(ink.left(), 40);
    EXPECT_LE(ink.right(), 40 + 20);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiDeviceTest, HatchGapsTakeTheBackgroundColourOnlyInOpaqueMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas c(16, 16);
        // A red ground, then a hatched square over it.
        HBRUSH red = CreateSolidBrush(kRed);
        FillRect(c.dc, RECT{0, 0, 16, 16}, red);
        DeleteObject(red);
        SetBkMode(c.dc, mode);
        c.pen(PS_NULL, 1, 0);
        c.brush(BS_HATCHED, kBlue, HS_CROSS);
        Rectangle(c.dc, 0, 0, 17, 17);
        EXPECT_EQ(c.count(kBlue), 60);
        EXPECT_EQ(c.count(kWhite), mode == OPAQUE ? 196 : 0);
        EXPECT_EQ(c.count(kRed), mode == OPAQUE ? 0 : 196);
    }
}

TEST(GdiDeviceTest, XorPenDrawnTwiceRestoresTheCanvas) {
    Canvas c(20, 20);
    c.pen(PS_SOLID, 1, kRed);
    SetROP2(c.dc, R2_XORPEN);
    for (int i = 0; i < 2; ++i) {
        MoveToEx(c.dc, 2, 10, nullptr);
        LineTo(c.dc, 18, 10);
        if (i == 0) {
            EXPECT_EQ(c.at(5, 10), RGB(0, 255, 255)); // white xor red
        }
    }
    EXPECT_EQ(c.count(kWhite), 400);
    SetROP2(c.dc, R2_NOP);
    LineTo(c.dc, 2, 2);
    EXPECT_EQ(c.count(kWhite), 400);
}

TEST(GdiDeviceTest, StretchBltIsSmoothOnlyInHalftoneMode) {
    // A 2 x 1 source, black and white, stretched to 8 x 1.
    Canvas src(2, 1), dst(8, 1);
    SetPixel(src.dc, 0, 0, kBlack);
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        SetStretchBltMode(dst.dc, mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
        int grey = 0;
        for (int x = 0; x < 8; ++x)
            grey += dst.at(x, 0) != kBlack && dst.at(x, 0) != kWhite;
        if (mode == COLORONCOLOR) {
            EXPECT_EQ(grey, 0);
            EXPECT_EQ(dst.count(kBlack), 4);
        } else {
            EXPECT_GT(grey, 0);
        }
    }
    // Opposite signs mirror; a negative extent runs from x + w up to x.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    StretchBlt(dst.dc, 8, 0, -8, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.at(7, 0), kBlack);
    EXPECT_EQ(dst.at(0, 0), kWhite);
}

TEST(GdiDibTest, GetAndSetDIBitsRoundTripBottomUpRows) {
    Canvas c(3, 2);
    SetPixel(c.dc, 0, 0, RGB(1, 2, 3));    // top-left
    SetPixel(c.dc, 2, 1, RGB(10, 20, 30)); // bottom-right
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    std::vector<std::uint8_t> bits(12 * 2);
    SelectObject(c.dc, c.old); // a bitmap is read while not selected
    ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, bits, info, DIB_RGB_COLORS), 2);
    // Row 0 of the buffer is the bottom row; pixels are blue, green, red; rows padded to 12 bytes.
    EXPECT_EQ(bits[6], 30);
    EXPECT_EQ(bits[7], 20);
    EXPECT_EQ(bits[8], 10);
    EXPECT_EQ(bits[12], 3);
    EXPECT_EQ(bits[13], 2);
    EXPECT_EQ(bits[14], 1);
    std::vector<std::uint8_t> tooSmall(10);
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, tooSmall, info, DIB_RGB_COLORS), 0);

    Canvas d(3, 2);
    bits[9] = 255;                           // bottom row, x = 3 would be padding: stays unused
    bits[3] = 0, bits[4] = 0, bits[5] = 255; // bottom row, x = 1: red
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 3, 2, 0, 0, 0, 2, bits, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.at(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(d.at(2, 1), RGB(10, 20, 30));
    EXPECT_EQ(d.at(1, 1), kRed);
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 3, 2, 0, 0, 0, 2, tooSmall, info, DIB_RGB_COLORS), 0);
    SelectObject(c.dc, c.bitmap);
}

} // namespace

namespace {

TEST(GdiDeviceTest, LinesRunFromTheirFirstPointInEveryDirection) {
    // Right to left and bottom to top: the first point is drawn, the last is not.
    Canvas c(20, 20);
    c.pen(PS_SOLID, 1, kRed);
    MoveToEx(c.dc, 12, 2, nullptr);
    LineTo(c.dc, 2, 2);
    EXPECT_EQ(c.at(12, 2), kRed);
    EXPECT_EQ(c.at(2, 2), kWhite);
    MoveToEx(c.dc, 5, 15, nullptr);
    LineTo(c.dc, 5, 8);
    EXPECT_EQ(c.at(5, 15), kRed);
    EXPECT_EQ(c.at(5, 8), kWhite);
    // A closed outline draws every vertex.
    Canvas d(20, 20);
    d.pen(PS_SOLID, 1, kRed);
    d.brush(BS_NULL, 0);
    POINT tri[] = {{2, 2}, {15, 4}, {6, 17}};
    Polygon(d.dc, tri, 3);
    for (const POINT& p : tri)
        EXPECT_EQ(d.at(p.x, p.y), kRed);
}

TEST(GdiDeviceTest, DashGapsTakeTheBackgroundColourInOpaqueMode) {
    Canvas c(40, 3);
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(c.dc, RECT{0, 0, 40, 3}, red);
    DeleteObject(red);
    c.pen(PS_DASH, 1, kBlue);
    SetBkColor(c.dc, kBlack);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 40, 1);
    EXPECT_EQ(c.count(kBlue), 18 + 16); // dash of 18, gap of 6, then 16 of the next dash
    EXPECT_EQ(c.count(kBlack), 6);
    SetBkMode(c.dc, TRANSPARENT);
    SetBkColor(c.dc, kWhite);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 40, 0);
    EXPECT_EQ(c.count(kRed, 0, 0, 40, 1), 6);
}

} // namespace

namespace {

TEST(GdiDeviceTest, LinesFarBeyondTheSurfaceDrawOnlyTheirVisiblePart) {
    // A dashed line two billion pixels long across a 40 x 10 surface: drawn at once, with the dash
    // pattern where stepping it from its far-away start puts it.
    Canvas c(40, 10);
    c.pen(PS_DOT, 1, kRed);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, -1000000000, 5, nullptr);
    LineTo(c.dc, 1000000000, 5);
    // Dots of 3 on, 3 off from x = -1e9 (a multiple of 6 away from x = -4): x = -4..-2 on, -1..1 off.
    EXPECT_EQ(c.at(0, 5), kWhite);
    EXPECT_EQ(c.at(2, 5), kRed);
    EXPECT_EQ(c.at(4, 5), kRed);
    EXPECT_EQ(c.at(5, 5), kWhite);
    EXPECT_EQ(c.count(kRed), 20); // x = 2..4, 8..10, .. 32..34, 38..39
    // A diagonal far away that misses the surface entirely.
    MoveToEx(c.dc, -2000000000, -2000000000, nullptr);
    LineTo(c.dc, 2000000000, -1999999000);
    EXPECT_EQ(c.count(kRed), 20);
    // A closed outline through far-away corners still draws its visible edges.
    Canvas d(20, 20);
    d.pen(PS_SOLID, 1, kBlue);
    d.brush(BS_NULL, 0);
    Rectangle(d.dc, 5, 5, 2000000000, 2000000000);
    EXPECT_EQ(d.count(kBlue), 15 + 15 - 1);
}

} // namespace

namespace {

TEST(GdiDeviceTest, ShapesWithFarAwayCornersFillTheVisiblePart) {
    Canvas c(20, 20);
    c.pen(PS_SOLID, 3, kRed);
    c.brush(BS_SOLID, kBlue);
    Rectangle(c.dc, -2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(c.count(kBlue), 400);
    Canvas d(20, 20);
    d.pen(PS_SOLID, 1, kRed);
    d.brush(BS_SOLID, kBlue);
    POINT huge[] = {{-2000000000, -2000000000},
                    {2000000000, -2000000000},
                    {2000000000, 2000000000},
                    {-2000000000, 2000000000}};
    Polygon(d.dc, huge, 4);
    EXPECT_EQ(d.count(kBlue), 400);
    // A wide polyline far away.
    d.pen(PS_SOLID, 5, kRed);
    POINT line[] = {{-2000000000, 10}, {2000000000, 10}};
    Polyline(d.dc, line, 2);
    EXPECT_EQ(d.count(kRed), 20 * 5);
}

} // namespace

namespace {

TEST(GdiDeviceTest, StretchBltTransfersOnlyTheSourceThatExists) {
    Canvas src(4, 4), dst(8, 8);
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(src.dc, RECT{0, 0, 4, 4}, blue);
    DeleteObject(blue);
    // Source 0..7 of which only 0..3 exists, doubled onto 0..15: the existing half lands on 0..7.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 16, 16, src.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(dst.count(kBlue), 64);
    // Onto itself: the left half copied over the right half.
    Canvas self(8, 2);
    SetPixel(self.dc, 0, 0, kRed);
    ASSERT_TRUE(StretchBlt(self.dc, 4, 0, 4, 2, self.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(self.at(4, 0), kRed);
    EXPECT_EQ(self.count(kRed), 2);
    // Sizes beyond any surface are refused rather than allocated.
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2000000000, 10, src.dc, 0, 0, 4, 4, SRCCOPY));
}

TEST(GdiDibTest, DibWiderThanTheSurfaceDrawsOnlyTheVisibleColumns) {
    Canvas c(4, 2);
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    std::vector<std::uint8_t> bits(24, 0); // black
    // A claimed width of four billion columns visits only the four that exist.
    EXPECT_EQ(SetDIBitsToDevice(c.dc, -1, 0, 4000000000u, 2, -1, 0, 0, 2, bits, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.count(kBlack), 6); // columns 0..2 take DIB columns 0..2; column 3 has none
}

} // namespace

// A device keeps its painter open between calls: each call still starts from a painter's initial
// state, painted and directly written pixels keep their call order, and the painter lets go of an
// image when the image is handed out, another bitmap is selected or a second device draws on it.
TEST(GdiPainterTest, EachCallStartsFromAFreshPainterState) {
    Canvas c(100, 100);
    HFONT f = CreateFontIndirectA(testFont(-16, 900));
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 10, 90, "HH"); // rotated a quarter turn about (10, 90)
    c.pen(PS_NULL, 1, 0);
    c.brush(BS_SOLID, kBlue);
    SetROP2(c.dc, R2_XORPEN);
    Rectangle(c.dc, 60, 10, 71, 21); // 10 x 10 after the null pen's one-pixel shrink
    SetROP2(c.dc, R2_COPYPEN);
    Rectangle(c.dc, 60, 30, 71, 41);
    // Neither the text's rotation nor the xor of the first square carries over.
    EXPECT_EQ(c.count(kBlue, 60, 30, 70, 40), 100);
    EXPECT_EQ(c.count(RGB(255, 255, 0), 60, 10, 70, 20), 100); // white xor blue
    EXPECT_EQ(c.count(kWhite, 50, 0, 100, 100), 50 * 100 - 200);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiPainterTest, PaintedAndDirectlyWrittenPixelsKeepTheirCallOrder) {
    Canvas c(20, 20);
    c.pen(PS_NULL, 1, 0);
    c.brush(BS_SOLID, kBlue);
    Rectangle(c.dc, 0, 0, 21, 21); // painted
    SetPixel(c.dc, 5, 5, kRed);    // written over it
    c.pen(PS_SOLID, 1, kBlack);
    MoveToEx(c.dc, 0, 10, nullptr);
    LineTo(c.dc, 20, 10); // one-pixel pen: written directly
    c.pen(PS_NULL, 1, 0);
    c.brush(BS_SOLID, kWhite);
    Rectangle(c.dc, 8, 8, 13, 13); // painted over the line
    EXPECT_EQ(c.at(5, 5), kRed);
    EXPECT_EQ(c.at(3, 10), kBlack);
    EXPECT_EQ(c.at(10, 10), kWhite);
    EXPECT_EQ(c.at(15, 15), kBlue);
}

TEST(GdiPainterTest, ImageHandedOutMayBeReplacedAndDrawnOnAgain) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC dc = CreateDCForImage(&image);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(dc, blue);
    HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_NULL, 1, 0));
    Rectangle(dc, 0, 0, 6, 6);
    // The owner takes its image back and gives it a new size, as a picture box does on resizing.
    ASSERT_EQ(imageOfDC(dc), &image);
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 255));
    image = QImage(30, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    Rectangle(dc, 20, 20, 26, 26);
    EXPECT_EQ(GetPixel(dc, 22, 22), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite);
    DeleteObject(SelectObject(dc, oldPen));
    SelectObject(dc, old);
    DeleteObject(blue);
    DeleteDC(dc);
}

TEST(GdiPainterTest, TwoDevicesOnOneImageBothDraw) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC first = CreateDCForImage(&image), second = CreateDCForImage(&image);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(FillRect(first, RECT{pass * 10, 0, pass * 10 + 5, 10}, red), 1);
        EXPECT_EQ(FillRect(second, RECT{pass * 10 + 5, 0, pass * 10 + 10, 10}, blue), 1);
    }
    for (int x : {2, 12})
        EXPECT_EQ(GetPixel(first, x, 5), kRed) << x;
    for (int x : {7, 17})
        EXPECT_EQ(GetPixel(second, x, 5), kBlue) << x;
    DeleteDC(first);
    DeleteDC(second);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(GdiPainterTest, AnotherBitmapSelectedTakesTheDrawing) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP a = CreateCompatibleBitmap(dc, 8, 8), b = CreateCompatibleBitmap(dc, 8, 8);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    HGDIOBJ stock = SelectObject(dc, a);
    FillRect(dc, RECT{0, 0, 4, 8}, red);
    SelectObject(dc, b);
    FillRect(dc, RECT{4, 0, 8, 8}, blue);
    SelectObject(dc, stock);
    DeleteDC(dc);
    EXPECT_EQ(imageOfBitmap(a)->pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(imageOfBitmap(a)->pixel(6, 1), qRgb(0, 0, 0));
    EXPECT_EQ(imageOfBitmap(b)->pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(imageOfBitmap(b)->pixel(6, 1), qRgb(0, 0, 255));
    for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(red), HGDIOBJ(blue)})
        EXPECT_TRUE(DeleteObject(o));
}
