#pragma once
// Thin wrappers over the GDI calls that the drawing layer, the layer list, the rubber band, image
// layers, the TIFF reader and the colour ramps share, and the 24-bit DIB pixel access they use.
#include "platform/gdi/gdi.h"
#include "view/picture.h"

#include <cstdint>
#include <vector>

namespace view {

// A position in pixels as the GDI calls take it: rounded half to even into a Long and clamped to
// Long's range; NaN gives the lowest Long, so an unusable vertex lands off every device.
std::int32_t PixelLong(double v);

// Header of a 24-bit DIB: size 40, rows bottom-up (positive height), planes 1, 24 bits, no
// compression, image size width x height, one colour-table entry.
using Dib24Info = platform::BITMAPINFO;

// The pixel buffer of a 24-bit DIB, indexed (byte within the row 0..stride-1, row 0..height-1); row 0
// is the bottom row, each pixel three bytes blue, green, red.
struct DibBuffer {
    std::int32_t stride = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t& operator()(std::int32_t byte, std::int32_t row) {
        return bytes.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) +
                        static_cast<std::size_t>(byte));
    }
};

void GdiLine(platform::HDC hdc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// An outline without fill through the four corners.
void GdiRectOutline(platform::HDC hdc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void GdiSelectIntoMemDC(platform::HBITMAP bitmap, platform::HDC& memDC, platform::HGDIOBJ& previous,
                        platform::BITMAP& info);
void GdiReleaseMemDC(platform::HDC memDC, platform::HGDIOBJ previous);
void GdiSelectPen(platform::HDC hdc, platform::HPEN& pen, platform::HPEN& previous, int style, int width,
                  platform::COLORREF colour);
// Fill style 0 solid, 1 hollow, 2..7 the hatches HS_HORIZONTAL..HS_DIAGCROSS (fill style - 2); the
// brush origin is put back to (0, 0).
void GdiSelectBrush(platform::HDC hdc, platform::HBRUSH& brush, platform::HBRUSH& previous, int fillStyle,
                    platform::COLORREF colour);
void GdiSelectFont(platform::HDC hdc, platform::HFONT& font, platform::HFONT& previous,
                   const platform::LOGFONTA& record);
void GdiRestoreObject(platform::HDC hdc, platform::HGDIOBJ created, platform::HGDIOBJ previous);

// Bytes per row of a 24-bit bitmap: (width x 3 + 3) with the two low bits cleared.
std::int32_t DibStride(std::int32_t width);
void DibInit24(DibBuffer& pixels, const platform::BITMAP& info, Dib24Info& header);
void DibGetBits(platform::HDC hdc, platform::HBITMAP bitmap, DibBuffer& pixels, const platform::BITMAP& info,
                Dib24Info& header);
// Draws the pixels at (0, 0) and shrinks the buffer to a single byte.
void DibSetBits(platform::HDC hdc, DibBuffer& pixels, const Dib24Info& header);

// Releases the drawing layer's pen and brush, then fills left..right-1 x top..bottom-1 with colour.
void GdiClearRect(platform::HDC hdc, std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom, platform::COLORREF colour);
// A new picture holding a screen-compatible bitmap of width x height (empty when it cannot be made).
void GdiNewPicture(Picture& picture, std::int32_t width, std::int32_t height);

} // namespace view
