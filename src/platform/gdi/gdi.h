#pragma once
// The Windows GDI calls the map drawing, the layer list, the rubber band, image layers and the colour
// ramps make, over QImage and QPainter. Handles are small integers of our own (0 = none); a device
// context draws into the image of the bitmap selected into it (memory DCs) or into an image bound to
// it (picture boxes, see gdi_qt.h). The header is Qt-free so that drawing code stays Qt-free.
//
// GDI semantics kept where the map shows them:
// - colours are Longs with red in the low byte (COLORREF);
// - polygons fill odd-even (ALTERNATE), then the pen draws the outline;
// - a pen wider than one pixel with a dashed or dotted style draws solid; style 5 (PS_NULL) draws
//   nothing; style 6 (PS_INSIDEFRAME) keeps a Rectangle's frame inside its bounds;
// - LineTo and Polyline leave out the last pixel; Rectangle covers left..right-1, top..bottom-1;
// - the six hatches are 8x8 patterns aligned to the brush origin; in OPAQUE background mode the gaps
//   of hatches, dashes and text cells take the background colour (white by default);
// - text is anchored at its top-left corner and rotated counter-clockwise by its escapement;
// - StretchBlt is smooth in HALFTONE mode and picks the nearest pixel otherwise;
// - the pen's raster operation (SetROP2, R2_BLACK..R2_WHITE) applies to lines, outlines and fills.
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

using HGDIOBJ = std::int32_t;
using HDC = std::int32_t;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using COLORREF = std::int32_t;

struct POINT {
    std::int32_t x = 0, y = 0;
};
struct SIZE {
    std::int32_t cx = 0, cy = 0;
};
struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// GetObjectA of a bitmap: 24 bytes in the Windows layout.
struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::int16_t bmPlanes = 0;
    std::int16_t bmBitsPixel = 0;
    std::int32_t bmBits = 0;
};

struct LOGBRUSH {
    std::uint32_t lbStyle = 0;
    COLORREF lbColor = 0;
    std::int32_t lbHatch = 0;
};

struct LOGFONTA {
    std::int32_t lfHeight = 0; // < 0: character height in pixels; > 0: cell height; 0: default
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0; // 0 default, 400 normal, 700 bold (1..1000)
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0; // 3 (NONANTIALIASED_QUALITY) draws without smoothing
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {}; // NUL-terminated
};

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // > 0: rows bottom-up; < 0: rows top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
struct RGBQUAD {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::vector<RGBQUAD> bmiColors; // unused for 24-bit pixels
};

// Pen styles.
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                     PS_INSIDEFRAME = 6;
// Brush styles and hatches.
inline constexpr std::uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                     HS_DIAGCROSS = 5;
// Background modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Stretch modes.
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// Pen raster operations (draw modes 1..16).
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
                     R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
                     R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13,
                     R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Block transfer raster operations that StretchBlt supports.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                               SRCINVERT = 0x00660046;
inline constexpr std::uint32_t DIB_RGB_COLORS = 0, BI_RGB = 0;
inline constexpr COLORREF CLR_INVALID = -1;
inline constexpr int NONANTIALIASED_QUALITY = 3;

inline constexpr COLORREF RGB(int r, int g, int b) {
    return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16);
}

// Device contexts.
HDC GetDC(std::int32_t window); // window 0: the screen (draws nowhere)
int ReleaseDC(std::int32_t window, HDC hdc);
HDC CreateCompatibleDC(HDC hdc); // a memory DC holding a 1x1 stock bitmap
bool DeleteDC(HDC hdc);

// Objects.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectA(const LOGFONTA& font);
// A 32-bit bitmap, black; 0 when the size is not positive or too large to allocate.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Selects the object into the DC and returns the object of the same kind it replaces (0 on failure).
// Bitmaps can only be selected into memory DCs, and into one DC at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// False (and nothing deleted) for an unknown handle, a stock object or one still selected into a DC.
bool DeleteObject(HGDIOBJ object);
// Fills the record of a bitmap; returns its size (24) or 0 when the handle is not a bitmap.
int GetObjectA(HGDIOBJ object, BITMAP& out);

// DC attributes; each returns the previous value (CLR_INVALID / 0 on a bad DC).
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
int SetBkMode(HDC hdc, int mode);
int SetStretchBltMode(HDC hdc, int mode);
int SetROP2(HDC hdc, int mode);
bool SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous);

// Drawing.
bool MoveToEx(HDC hdc, int x, int y, POINT* previous);
bool LineTo(HDC hdc, int x, int y);
bool Polyline(HDC hdc, const POINT* points, int count);
bool Polygon(HDC hdc, const POINT* points, int count);
// polygons rings, ring k of counts[k] points (at least 2), filled together odd-even as one path (a ring
// inside another is a hole), then each ring outlined closed.
bool PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC hdc, int x, int y);
// text is in the ANSI code page (Windows-1252), or UTF-8 when it is valid UTF-8.
bool TextOutA(HDC hdc, int x, int y, std::string_view text);
bool GetTextExtentPoint32A(HDC hdc, std::string_view text, SIZE& size);
bool StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                int wSource, int hSource, std::uint32_t rop);

// 24-bit device-independent bitmaps: rows of blue, green, red triples padded to four bytes, bottom-up
// for a positive height. GetDIBits copies rows [start, start+lines) of the bitmap into bits (which must
// hold them) and returns the number of rows copied; SetDIBitsToDevice draws the DIB with its lower-left
// source corner (xSource, ySource) at (xDest, yDest)..(xDest+width, yDest+height) and returns the rows
// drawn. Only 24-bit uncompressed DIBs are handled.
int GetDIBits(HDC hdc, HBITMAP bitmap, unsigned start, unsigned lines, std::vector<std::uint8_t>& bits,
              BITMAPINFO& info, unsigned usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, unsigned width, unsigned height, int xSource,
                      int ySource, unsigned startScan, unsigned lines, const std::vector<std::uint8_t>& bits,
                      const BITMAPINFO& info, unsigned usage);

// Diagnostics for tests: objects created by kind since the last reset, and objects alive.
struct GdiCounters {
    long pensCreated = 0, brushesCreated = 0, fontsCreated = 0, bitmapsCreated = 0;
    long objectsDeleted = 0;
};
GdiCounters gdiCounters();
void resetGdiCounters();
long gdiObjectsAlive();

} // namespace platform
