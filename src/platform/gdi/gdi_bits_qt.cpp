// Pixels, block transfers and 24-bit device-independent bitmaps of the GDI stand-in.
#include "platform/gdi/gdi_device_qt.h"

#include <cstring>
#include <utility>

namespace platform {

using namespace gdi_detail;

// Writes straight into the surface's image without a painter, so the pen's raster operation plays
// no part. A point off the surface changes nothing and gives CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    QImage* image = d ? surface(*d) : nullptr;
    if (!image || !image->valid(x, y)) return CLR_INVALID;
    image->setPixel(x, y, toQColor(colour).rgb());
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* d = dc(hdc);
    QImage* image = d ? surface(*d) : nullptr;
    if (!image || !image->valid(x, y)) return CLR_INVALID;
    return fromQRgb(image->pixel(x, y));
}

// Turns both rectangles into positive spans, clips the source to its surface, scales the remaining
// part into the destination and draws it through paint(), where the painter's transform does the
// mirroring.
bool StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                int wSource, int hSource, std::uint32_t rop) {
    DeviceContext* s = dc(source);
    QImage* from = s ? surface(*s) : nullptr;
    if (!from || wDest == 0 || hDest == 0 || wSource == 0 || hSource == 0) return false;
    QPainter::CompositionMode mode;
    switch (rop) {
    case SRCCOPY:
        mode = QPainter::CompositionMode_Source;
        break;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    default:
        return false;
    }
    // A negative extent runs from x + w to x; opposite signs mirror the image.
    auto span = [](std::int64_t x, std::int64_t w) { return w > 0 ? std::pair{x, w} : std::pair{x + w, -w}; };
    // For example, xSource = 9 with wSource = -4 gives sx = 5 and sw = 4. The 64-bit parameters
    // keep x + w and -w from overflowing.
    const auto [sx, sw] = span(xSource, wSource);
    const auto [sy, sh] = span(ySource, hSource);
    const auto [dx, dw] = span(xDest, wDest);
    const auto [dy, dh] = span(yDest, hDest);
    for (std::int64_t v : {sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh})
        if (std::abs(v) > kSafe) return false;
    // Only differing signs mirror: two negative widths cancel out.
    const bool mirrorX = (wSource < 0) != (wDest < 0), mirrorY = (hSource < 0) != (hDest < 0);
    // Only the part of the source rectangle that lies on the source surface is transferred, to the
    // matching part of the destination.
    const QRectF whole(sx, sy, sw, sh);
    const QRectF part = whole & QRectF(from->rect());
    if (part.isEmpty()) return true;
    const double fx = static_cast<double>(dw) / sw, fy = static_cast<double>(dh) / sh;
    // A mirrored image swaps the sides, so what was clipped off the source's right shifts the
    // destination's left edge. With sx = -2, sw = 10, dx = 0, dw = 20 and a surface 8 wide, fx is
    // 2 and the part spans 0 to 8: left is 4 unmirrored and 0 mirrored.
    const double left = mirrorX ? dx + (whole.right() - part.right()) * fx : dx + (part.left() - sx) * fx;
    const double top = mirrorY ? dy + (whole.bottom() - part.bottom()) * fy : dy + (part.top() - sy) * fy;
    const QRectF target(left, top, part.width() * fx, part.height() * fy);
    // Drawing a surface onto itself goes through a copy of the part.
    DeviceContext* destDC = dc(dest);
    const bool same = destDC && surface(*destDC) == from;
    // The source is read as a whole: its own painter ends (drawing on it reopens one).
    if (!same) endPaintersOn(from);
    const QImage copy = same ? from->copy(part.toAlignedRect()) : QImage();
    const QImage& image = same ? copy : *from;
    // The copy has its own origin at (0, 0), so the rectangle is shifted by the corner at which
    // the copy was cut.
    const QRectF sourceRect =
        same ? QRectF(part.topLeft() - QPointF(part.toAlignedRect().topLeft()), part.size()) : part;
    return paint(dest, false, [&](QPainter& p, DeviceContext& d, QImage&) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, d.stretchMode == HALFTONE);
        p.setCompositionMode(mode);
        // Flipping about the target's centre reverses the content while the image still covers the
        // same rectangle.
        if (mirrorX || mirrorY) {
            p.translate(target.center());
            p.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
            p.translate(-target.center());
        }
        p.drawImage(target, image, sourceRect);
    });
}

namespace {
// Bytes per row, rounded up to a multiple of four: width 5 gives (15 + 3) & ~3 = 16.
int dibStride(int width) {
    return (width * 3 + 3) & ~3;
}
// The 32767 limit also keeps the stride arithmetic within int. A zero height is refused, a
// negative one means top-down rows.
bool dibUsable(const BITMAPINFO& info) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    return h.biBitCount == 24 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight != 0 &&
           h.biWidth <= 32767 && std::abs(h.biHeight) <= 32767;
}
} // namespace

// The header in info is input only: the caller sets the size and row order and sizes bits
// beforehand, since nothing here fills in or resizes either.
int GetDIBits(HDC hdc, HBITMAP bitmap, unsigned start, unsigned lines, std::vector<std::uint8_t>& bits,
              BITMAPINFO& info, unsigned usage) {
    (void)hdc, (void)usage;
    QImage* image = imageOfBitmap(bitmap);
    if (!image || !dibUsable(info)) return 0;
    const int width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
    const bool bottomUp = info.bmiHeader.biHeight > 0;
    const std::size_t stride = static_cast<std::size_t>(dibStride(width));
    if (start >= static_cast<unsigned>(height)) return 0;
    lines = std::min<unsigned>(lines, static_cast<unsigned>(height) - start);
    if (bits.size() < stride * lines) return 0;
    for (unsigned i = 0; i < lines; ++i) {
        int scan = static_cast<int>(start + i);
        int row = bottomUp ? height - 1 - scan : scan;
        std::uint8_t* out = bits.data() + stride * i;
        // Clearing first zeroes the padding and leaves black where the DIB reaches past the
        // bitmap; such rows still count in the result.
        std::memset(out, 0, stride);
        if (row < 0 || row >= image->height()) continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(image->constScanLine(row));
        for (int x = 0; x < width && x < image->width(); ++x) {
            out[x * 3] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[x * 3 + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    return static_cast<int>(lines);
}

// Walks the destination rows and maps each back to a scan, unscaled. bits holds just the scans
// from startScan on, so a picture can arrive in bands; rows outside the band stay untouched.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, unsigned width, unsigned height, int xSource,
                      int ySource, unsigned startScan, unsigned lines, const std::vector<std::uint8_t>& bits,
                      const BITMAPINFO& info, unsigned usage) {
    (void)usage;
    QImage* image = imageOfDC(hdc);
    if (!image || !dibUsable(info)) return 0;
    const int dibWidth = info.bmiHeader.biWidth, dibHeight = std::abs(info.bmiHeader.biHeight);
    const bool bottomUp = info.bmiHeader.biHeight > 0;
    const std::size_t stride = static_cast<std::size_t>(dibStride(dibWidth));
    if (bits.size() < stride * lines) return 0;
    // Only the rows and columns that land on the surface are visited (64-bit: no wrap-around).
    using I64 = std::int64_t;
    // With yDest = -3, height 10 and a surface 5 rows high, j runs from 3 to 7 and y from 0 to 4.
    const I64 firstRow = std::max<I64>(0, -I64{yDest}),
              endRow = std::min<I64>(height, I64{image->height()} - yDest);
    const I64 firstColumn = std::max<I64>(0, -I64{xDest}),
              endColumn = std::min<I64>(width, I64{image->width()} - xDest);
    for (I64 j = firstRow; j < endRow; ++j) {
        const I64 y = yDest + j;
        // Source row counted from the top of the DIB; a bottom-up DIB's source origin is its lower left.
        const I64 row = bottomUp ? I64{dibHeight} - ySource - I64{height} + j : I64{ySource} + j;
        if (row < 0 || row >= dibHeight) continue;
        // Back to storage order. For a bottom-up DIB 10 high with height 4 and ySource 0, j = 0
        // gives row 6 and scan 3, and j = 3 gives row 9 and scan 0.
        const I64 scan = bottomUp ? dibHeight - 1 - row : row;
        if (scan < I64{startScan} || scan >= I64{startScan} + I64{lines}) continue;
        const std::uint8_t* in = bits.data() + stride * static_cast<std::size_t>(scan - I64{startScan});
        QRgb* out = reinterpret_cast<QRgb*>(image->scanLine(static_cast<int>(y)));
        for (I64 i = firstColumn; i < endColumn; ++i) {
            const I64 x = xDest + i, sx = xSource + i;
            // Columns beyond the DIB's edges leave the surface as it was.
            if (sx < 0 || sx >= dibWidth) continue;
            out[x] = qRgb(in[sx * 3 + 2], in[sx * 3 + 1], in[sx * 3]);
        }
    }
    return static_cast<int>(lines);
}

} // namespace platform
