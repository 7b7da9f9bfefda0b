#pragma once
// Small bitmaps drawn pixel by pixel for the image tests.
#include "view/gdi_wrappers.h"
#include "view/picture.h"

#include <cstdint>
#include <functional>

namespace testing_support {

struct PixelRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const PixelRgb&) const = default;
};

// A width x height 24-bit bitmap with colour(c, r) at column c, row r (row 0 at the top).
inline view::Picture makeTestPicture(int width, int height, const std::function<PixelRgb(int, int)>& colour) {
    view::Picture picture;
    view::GdiNewPicture(picture, width, height);
    platform::HDC dc = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    view::GdiSelectIntoMemDC(picture.Handle(), dc, previous, info);
    view::DibBuffer pixels;
    view::Dib24Info header;
    view::DibInit24(pixels, info, header);
    // DIB rows run bottom-up, and each pixel is stored B, G, R.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const PixelRgb v = colour(c, r);
            pixels(3 * c, height - 1 - r) = static_cast<std::uint8_t>(v.b);
            pixels(3 * c + 1, height - 1 - r) = static_cast<std::uint8_t>(v.g);
            pixels(3 * c + 2, height - 1 - r) = static_cast<std::uint8_t>(v.r);
        }
    view::DibSetBits(dc, pixels, header);
    view::GdiReleaseMemDC(dc, previous);
    return picture;
}

} // namespace testing_support
