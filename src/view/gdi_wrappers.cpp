/*
 * Carries out drawing steps on a device context and copies bitmap pixels through a 24-bit buffer.
 * The select functions hand back the object they displaced, and the caller passes it to
 * GdiReleaseMemDC or GdiRestoreObject when the drawing is done. For pixel work, DibGetBits sizes
 * the buffer and header through DibInit24 and fills them, the caller edits the bytes, and
 * DibSetBits draws them back.
 */
#include "view/gdi_wrappers.h"

#include "platform/vb_runtime.h"
#include "view/drawing_layer.h"

#include <limits>

namespace view {

std::int32_t PixelLong(double v) {
    const double r = platform::RoundHalfEven(v);
    // The comparison is negated so that NaN, which fails every comparison, returns here and does
    // not reach the cast, where an unrepresentable value is undefined behaviour. Before that, 2.5
    // has become 2 and 3.5 has become 4.
    if (!(r > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(r < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

using namespace platform;

void GdiLine(HDC hdc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
}

void GdiRectOutline(HDC hdc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // LineTo moves the current position to its end point, so the four calls chain and the last one
    // closes the outline at the start corner.
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y1);
    LineTo(hdc, x2, y2);
    LineTo(hdc, x1, y2);
    LineTo(hdc, x1, y1);
}

void GdiSelectIntoMemDC(HBITMAP bitmap, HDC& memDC, HGDIOBJ& previous, BITMAP& info) {
    HDC screen = GetDC(0);
    memDC = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    previous = SelectObject(memDC, bitmap);
    GetObjectA(bitmap, info);
}

void GdiReleaseMemDC(HDC memDC, HGDIOBJ previous) {
    // The bitmap must leave the context before the context goes, since GDI lets a bitmap be
    // selected into only one context at a time.
    SelectObject(memDC, previous);
    DeleteDC(memDC);
}

void GdiSelectPen(HDC hdc, HPEN& pen, HPEN& previous, int style, int width, COLORREF colour) {
    pen = CreatePen(style, width, colour);
    previous = SelectObject(hdc, pen);
}

void GdiSelectBrush(HDC hdc, HBRUSH& brush, HBRUSH& previous, int fillStyle, COLORREF colour) {
    LOGBRUSH logical;
    // A negative style counts as solid. Style 7 gives hatch 7 - 2 = 5, which is HS_DIAGCROSS.
    if (fillStyle < 2) {
        logical.lbStyle = static_cast<std::uint32_t>(fillStyle < 0 ? 0 : fillStyle);
        logical.lbHatch = 0;
    } else {
        logical.lbStyle = BS_HATCHED;
        logical.lbHatch = fillStyle - 2;
    }
    logical.lbColor = colour;
    brush = CreateBrushIndirect(logical);
    previous = SelectObject(hdc, brush);
    SetBrushOrgEx(hdc, 0, 0, nullptr);
}

void GdiSelectFont(HDC hdc, HFONT& font, HFONT& previous, const LOGFONTA& record) {
    font = CreateFontIndirectA(record);
    previous = SelectObject(hdc, font);
}

void GdiRestoreObject(HDC hdc, HGDIOBJ created, HGDIOBJ previous) {
    // GDI does not delete a pen or brush that is still selected, so the previous object goes back
    // first.
    SelectObject(hdc, previous);
    DeleteObject(created);
}

std::int32_t DibStride(std::int32_t width) {
    // Width 5 gives 15 + 3 = 18, cut to 16; width 4 gives 12 + 3 = 15, cut to 12, so a row that
    // already fits gets no padding.
    return (width * 3 + 3) & ~3;
}

void DibInit24(DibBuffer& pixels, const BITMAP& info, Dib24Info& header) {
    header = Dib24Info{};
    header.bmiHeader.biSize = 40;
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = BI_RGB;
    header.bmiHeader.biSizeImage =
        static_cast<std::uint32_t>(info.bmWidth) * static_cast<std::uint32_t>(info.bmHeight);
    header.bmiColors.assign(1, RGBQUAD{});
    pixels.stride = DibStride(info.bmWidth);
    pixels.rows = info.bmHeight;
    if (info.bmWidth > 0 && info.bmHeight > 0)
        pixels.bytes.assign(static_cast<std::size_t>(pixels.stride) * static_cast<std::size_t>(info.bmHeight),
                            0);
    else
        pixels.bytes.clear();
}

void DibGetBits(HDC hdc, HBITMAP bitmap, DibBuffer& pixels, const BITMAP& info, Dib24Info& header) {
    DibInit24(pixels, info, header);
    // DibInit24 leaves the buffer empty when the width or height is not positive, so there is
    // nothing to read.
    if (pixels.bytes.empty()) return;
    GetDIBits(hdc, bitmap, 0, static_cast<unsigned>(info.bmHeight), pixels.bytes, header, DIB_RGB_COLORS);
}

void DibSetBits(HDC hdc, DibBuffer& pixels, const Dib24Info& header) {
    // The size comes from the header, so it must be the one filled together with these pixels.
    // Another draw needs a new DibGetBits, as the bytes are gone afterwards.
    const auto width = static_cast<unsigned>(header.bmiHeader.biWidth);
    const auto height = static_cast<unsigned>(header.bmiHeader.biHeight);
    SetDIBitsToDevice(hdc, 0, 0, width, height, 0, 0, 0, height, pixels.bytes, header, DIB_RGB_COLORS);
    pixels.bytes.assign(1, 0);
    pixels.stride = 1;
    pixels.rows = 1;
}

void GdiClearRect(HDC hdc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                  COLORREF colour) {
    ReleaseGrphPenBrush();
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, RECT{left, top, right, bottom}, brush);
    DeleteObject(brush);
}

void GdiNewPicture(Picture& picture, std::int32_t width, std::int32_t height) {
    // Emptied first, so a failed creation does not leave the former image in place.
    picture = Picture();
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    if (bitmap) picture.reset(bitmap);
}

} // namespace view
