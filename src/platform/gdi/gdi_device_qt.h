#pragma once
// Inside the GDI stand-in: the handle tables, the device context record and the painter set-up that
// the object, drawing and pixel parts share. Not for use outside src/platform/gdi.
#include "platform/gdi/gdi_qt.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace platform::gdi_detail {

enum class Kind { Pen, Brush, Font, Bitmap };

struct GdiObject {
    Kind kind = Kind::Pen;
    bool stock = false;
    int selections = 0; // DCs holding it selected
    int style = 0;      // pen style or brush style
    int width = 1;      // pen width
    int hatch = 0;      // brush hatch
    COLORREF colour = 0;
    LOGFONTA font;
    QImage image; // bitmaps
};

enum class DcKind { Screen, Memory, Image };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    QImage* external = nullptr;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int rop = R2_COPYPEN;
    QPoint brushOrigin{0, 0};
    QPoint position{0, 0};
    // The painter kept open on the DC's surface from the first drawing call until the surface is
    // read, saved or blitted, another bitmap is selected, or the DC is deleted (see openPainter).
    std::unique_ptr<QPainter> painter;
};

// The handle tables of the stand-in (the operating system's, in the original setting).
struct Tables {
    std::map<HGDIOBJ, GdiObject> objects;
    std::map<HDC, DeviceContext> dcs;
    std::int32_t next = 0x100;
    HPEN stockPen = 0;
    HBRUSH stockBrush = 0;
    HFONT stockFont = 0;
    HBITMAP stockBitmap = 0;
    GdiCounters counters;
};

Tables& tables();
GdiObject* object(HGDIOBJ h);
DeviceContext* dc(HDC h);
// The image a DC draws into; nullptr when it has none.
QImage* surface(DeviceContext& d);

// The DC's painter on image, begun when it has none or one on another image. A painter left open
// on image by another DC is ended first (an image takes one painter at a time). nullptr when Qt
// cannot paint on the image.
QPainter* openPainter(DeviceContext& d, QImage& image);
void endPainter(DeviceContext& d);
// Ends every DC's painter on image: before the image is handed out, read as a whole or replaced.
void endPaintersOn(const QImage* image);

inline QColor toQColor(COLORREF c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
inline COLORREF fromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Coordinates handed to Qt stay within +-kSafe: beyond it Qt's fixed-point rasterizer and int
// rectangle arithmetic overflow. Anything out there lies far off every surface (at most 32767 wide).
constexpr int kSafe = 1 << 20;

inline int clampSafe(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -kSafe, kSafe));
}

inline QPainter::CompositionMode compositionFor(int rop) {
    switch (rop) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// Runs draw with the DC's painter set up from the DC's attributes; false when the DC has no surface.
// withRop: the pen's raster operation applies (lines, shapes), not for text, blits and FillRect.
// The painter stays open after the call, so every setting a call may have changed (transform, pen,
// brush, composition, hints) is set afresh here: each call starts from the state a new painter has.
// Qt's raster engine writes every call through at once, so pixels written directly into the image
// between calls (one-pixel pens, SetPixel, DIB rows) interleave with painted ones in call order.
template <class F> bool paint(HDC h, bool withRop, F draw) {
    DeviceContext* d = dc(h);
    if (!d) return false;
    QImage* image = surface(*d);
    if (!image) return false;
    if (withRop && d->rop == R2_NOP) return true;
    QPainter* p = openPainter(*d, *image);
    if (!p) return false;
    p->resetTransform();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(withRop ? compositionFor(d->rop) : QPainter::CompositionMode_SourceOver);
    p->setBackgroundMode(d->bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(toQColor(d->bkColour));
    p->setBrushOrigin(d->brushOrigin);
    p->setPen(QPen());
    p->setBrush(Qt::NoBrush);
    draw(*p, *d, *image);
    return true;
}

} // namespace platform::gdi_detail
