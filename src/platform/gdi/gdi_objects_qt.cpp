// The GDI stand-in's handle tables: device contexts, pens, brushes, fonts and bitmaps, their
// selection into device contexts and the device context attributes.
#include "platform/gdi/gdi_device_qt.h"

#include <utility>

namespace platform {

using namespace gdi_detail;

namespace gdi_detail {

// The tables are created on first use and never destroyed. Pictures, pens and fonts held in module
// state give their handles back during static destruction, in an order that no translation unit
// controls; a table that outlives them all makes each of those releases an ordinary one. The other
// way, a "table gone" flag, would have to be checked by every entry point and would still leave a
// release at exit depending on the order. The memory goes back to the system with the process
// (LeakSanitizer sees it reachable through this pointer).
Tables& tables() {
    static Tables* const t = new Tables;
    return *t;
}

std::int32_t newHandle() {
    // Pens, bitmaps and DCs all draw from this one counter, so no two of them share a number. It
    // starts at 0x100 and is raised before use, so the first handle is 0x101 and 0 stays free to
    // mean "none" or failure. A deleted handle is not given out again: a stale one finds no entry.
    return ++tables().next;
}

// Stock objects come through here directly and stay out of the creation counters; create() does
// the counting for the rest.
HGDIOBJ addObject(GdiObject object) {
    HGDIOBJ h = newHandle();
    tables().objects.emplace(h, std::move(object));
    return h;
}

void ensureStockObjects() {
    Tables& t = tables();
    // The pen stands for all four stock objects, which are made together on the first call from
    // addDC or create.
    if (t.stockPen) return;
    GdiObject pen;
    pen.kind = Kind::Pen;
    pen.stock = true;
    t.stockPen = addObject(pen);
    GdiObject brush;
    brush.kind = Kind::Brush;
    brush.stock = true;
    brush.style = BS_SOLID;
    brush.colour = 0xFFFFFF;
    t.stockBrush = addObject(brush);
    GdiObject font;
    font.kind = Kind::Font;
    font.stock = true;
    t.stockFont = addObject(font);
    GdiObject bitmap;
    bitmap.kind = Kind::Bitmap;
    bitmap.stock = true;
    // One black pixel gives a memory DC a surface before any bitmap of its own is selected.
    bitmap.image = QImage(1, 1, QImage::Format_RGB32);
    bitmap.image.fill(Qt::black);
    t.stockBitmap = addObject(bitmap);
}

// The pointer goes into a std::map node, so adding or erasing other objects leaves it valid; it
// dangles once this object is erased.
GdiObject* object(HGDIOBJ h) {
    auto& objects = tables().objects;
    auto it = objects.find(h);
    return it == objects.end() ? nullptr : &it->second;
}

DeviceContext* dc(HDC h) {
    auto& dcs = tables().dcs;
    auto it = dcs.find(h);
    return it == dcs.end() ? nullptr : &it->second;
}

HDC addDC(DcKind kind, QImage* external) {
    ensureStockObjects();
    Tables& t = tables();
    DeviceContext d;
    d.kind = kind;
    d.external = external;
    d.pen = t.stockPen;
    d.brush = t.stockBrush;
    d.font = t.stockFont;
    // Screen and image DCs hold no bitmap. Handle 0 finds no object, so the loop below passes over
    // it.
    d.bitmap = kind == DcKind::Memory ? t.stockBitmap : 0;
    for (HGDIOBJ h : {d.pen, d.brush, d.font, d.bitmap})
        if (GdiObject* o = object(h)) ++o->selections;
    HDC h = newHandle();
    // The record has to be moved, since its unique_ptr painter makes it uncopyable.
    t.dcs.emplace(h, std::move(d));
    return h;
}

// A screen DC always ends up with nullptr here, which makes paint() return false for it.
QImage* surface(DeviceContext& d) {
    QImage* image = nullptr;
    if (d.kind == DcKind::Image)
        image = d.external;
    else if (d.kind == DcKind::Memory) {
        if (GdiObject* b = object(d.bitmap)) image = &b->image;
    }
    if (!image || image->isNull()) return nullptr;
    return image;
}

QPainter* openPainter(DeviceContext& d, QImage& image) {
    // Reuse depends on the image's address, which stays put because the bitmap lives in a map
    // node.
    if (d.painter && d.painter->isActive() && d.painter->device() == &image) return d.painter.get();
    endPainter(d);
    // With its own painter gone, one still active here belongs to somebody else. Two memory DCs
    // that both hold the stock bitmap share its image, for example, and drawing on them in turn
    // passes the painter back and forth.
    if (image.paintingActive()) endPaintersOn(&image);
    auto painter = std::make_unique<QPainter>();
    // On failure d.painter stays empty, so the next drawing call tries again.
    if (!painter->begin(&image)) return nullptr;
    d.painter = std::move(painter);
    return d.painter.get();
}

void endPainter(DeviceContext& d) {
    if (!d.painter) return;
    if (d.painter->isActive()) d.painter->end();
    d.painter.reset();
}

void endPaintersOn(const QImage* image) {
    if (!image) return;
    for (auto& [h, d] : tables().dcs)
        if (d.painter && d.painter->device() == image) endPainter(d);
}

} // namespace gdi_detail

namespace {

long& countFor(Kind kind) {
    GdiCounters& c = tables().counters;
    switch (kind) {
    case Kind::Pen:
        return c.pensCreated;
    case Kind::Brush:
        return c.brushesCreated;
    case Kind::Font:
        return c.fontsCreated;
    default:
        return c.bitmapsCreated;
    }
}

HGDIOBJ create(GdiObject o) {
    // The stock objects must exist before the count goes up, and handles are numbered after
    // theirs.
    ensureStockObjects();
    ++countFor(o.kind);
    return addObject(std::move(o));
}

constexpr std::int64_t kMaxBitmapBytes = 512LL * 1024 * 1024;

} // namespace

HDC GetDC(std::int32_t window) {
    return window == 0 ? addDC(DcKind::Screen, nullptr) : 0;
}

int ReleaseDC(std::int32_t window, HDC hdc) {
    (void)window;
    DeviceContext* d = dc(hdc);
    if (!d || d->kind != DcKind::Screen) return 0;
    return DeleteDC(hdc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC hdc) {
    (void)hdc;
    return addDC(DcKind::Memory, nullptr);
}

// The DC keeps only the pointer: the caller owns the image and must keep it alive until DeleteDC.
HDC CreateDCForImage(QImage* image) {
    if (!image) return 0;
    if (!image->isNull() && image->format() != QImage::Format_RGB32) {
        // The assignment below replaces the pixels, so no painter may still be working on them.
        // RGB32 is needed because cosmeticPath writes the surface as 32-bit QRgb values.
        endPaintersOn(image);
        *image = image->convertToFormat(QImage::Format_RGB32);
    }
    return addDC(DcKind::Image, image);
}

bool DeleteDC(HDC hdc) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    endPainter(*d);
    // Gives back the counts taken by addDC and SelectObject; without this the objects could never
    // be deleted.
    for (HGDIOBJ h : {d->pen, d->brush, d->font, d->bitmap})
        if (GdiObject* o = object(h)) --o->selections;
    tables().dcs.erase(hdc);
    return true;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    GdiObject o;
    o.kind = Kind::Pen;
    // The range check matters later: cosmeticPath uses the style as an index into its dash
    // patterns.
    o.style = (style >= PS_SOLID && style <= PS_INSIDEFRAME) ? style : PS_SOLID;
    // Kept as given, even when zero or negative; qtPen and cosmeticPen treat anything below 1 as
    // one pixel.
    o.width = width;
    o.colour = colour;
    return create(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& brush) {
    GdiObject o;
    o.kind = Kind::Brush;
    o.style = brush.lbStyle <= BS_HATCHED ? static_cast<int>(brush.lbStyle) : static_cast<int>(BS_SOLID);
    o.colour = brush.lbColor;
    o.hatch = brush.lbHatch;
    return create(o);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return CreateBrushIndirect(LOGBRUSH{BS_SOLID, colour, 0});
}

HFONT CreateFontIndirectA(const LOGFONTA& font) {
    GdiObject o;
    o.kind = Kind::Font;
    o.font = font;
    o.font.lfFaceName[31] = '\0';
    return create(o);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    (void)hdc;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    // The product is taken in 64 bits, as 32767 x 32767 x 4 overflows an int. A width of 32767
    // passes with height 4096 (536,854,528 bytes) and fails with 4097.
    if (static_cast<std::int64_t>(width) * height * 4 > kMaxBitmapBytes) return 0;
    GdiObject o;
    o.kind = Kind::Bitmap;
    o.image = QImage(width, height, QImage::Format_RGB32);
    if (o.image.isNull()) return 0;
    // A new QImage has undefined pixels until it is filled.
    o.image.fill(Qt::black);
    return create(std::move(o));
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull()) return 0;
    GdiObject o;
    o.kind = Kind::Bitmap;
    // An image already in RGB32 is shared rather than copied; Qt detaches it at the first write,
    // so the caller's picture does not change.
    o.image = image.convertToFormat(QImage::Format_RGB32);
    return create(std::move(o));
}

QImage* imageOfBitmap(HBITMAP bitmap) {
    GdiObject* o = object(bitmap);
    if (!o || o->kind != Kind::Bitmap) return nullptr;
    // The caller may read or write the pixels directly, so every DC's painter on them is ended
    // first. The table still owns the image, and DeleteObject invalidates the pointer.
    endPaintersOn(&o->image);
    return &o->image;
}

QImage* imageOfDC(HDC hdc) {
    DeviceContext* d = dc(hdc);
    if (!d) return nullptr;
    endPainter(*d);
    return surface(*d);
}

// The object's kind picks the slot. The old handle is returned so that the caller can select it
// back, which is what frees the new object for deletion.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* d = dc(hdc);
    GdiObject* o = object(h);
    if (!d || !o) return 0;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        slot = &d->pen;
        break;
    case Kind::Brush:
        slot = &d->brush;
        break;
    case Kind::Font:
        slot = &d->font;
        break;
    case Kind::Bitmap:
        if (d->kind != DcKind::Memory) return 0;
        // A bitmap can be selected into one DC at a time, the shared stock bitmap excepted.
        // Selecting it again into the DC that holds it is allowed and changes nothing.
        if (!o->stock && o->selections > 0 && d->bitmap != h) return 0;
        slot = &d->bitmap;
        break;
    }
    HGDIOBJ previous = *slot;
    // Returning here keeps the selection counts and the open painter as they are.
    if (previous == h) return previous;
    // The painter belongs to the bitmap's image: another bitmap is another surface.
    if (o->kind == Kind::Bitmap) endPainter(*d);
    if (GdiObject* old = object(previous)) --old->selections;
    ++o->selections;
    *slot = h;
    return previous;
}

bool DeleteObject(HGDIOBJ h) {
    GdiObject* o = object(h);
    // A count of zero also means that no DC has a painter open on a bitmap, because SelectObject
    // and DeleteDC end the painter before they lower the count.
    if (!o || o->stock || o->selections > 0) return false;
    tables().objects.erase(h);
    ++tables().counters.objectsDeleted;
    return true;
}

int GetObjectA(HGDIOBJ h, BITMAP& out) {
    GdiObject* o = object(h);
    if (!o || o->kind != Kind::Bitmap) return 0;
    out = BITMAP{};
    out.bmWidth = o->image.width();
    out.bmHeight = o->image.height();
    // Four bytes a pixel need no row padding: a width of 5 gives 20.
    out.bmWidthBytes = o->image.width() * 4;
    out.bmPlanes = 1;
    out.bmBitsPixel = 32;
    return static_cast<int>(sizeof(BITMAP));
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    if (!d) return CLR_INVALID;
    // Attributes are only stored here; the drawing calls read them afresh, so a change takes
    // effect from the next call.
    return std::exchange(d->textColour, colour);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    DeviceContext* d = dc(hdc);
    if (!d) return CLR_INVALID;
    return std::exchange(d->bkColour, colour);
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bkMode, mode);
}

int SetStretchBltMode(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(d->stretchMode, mode);
}

int SetROP2(HDC hdc, int mode) {
    DeviceContext* d = dc(hdc);
    // Modes outside the range are refused and the old one stays, so compositionFor and applyRop
    // see only known operations.
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(d->rop, mode);
}

bool SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    if (previous) *previous = POINT{d->brushOrigin.x(), d->brushOrigin.y()};
    d->brushOrigin = QPoint(x, y);
    return true;
}

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* d = dc(hdc);
    if (!d) return false;
    if (previous) *previous = POINT{d->position.x(), d->position.y()};
    // LineTo starts from this position and moves it on to its own end point.
    d->position = QPoint(x, y);
    return true;
}

GdiCounters gdiCounters() {
    return tables().counters;
}
void resetGdiCounters() {
    // Only the counters restart; the objects stay, so gdiObjectsAlive() gives the same number as
    // before.
    tables().counters = GdiCounters{};
}
long gdiObjectsAlive() {
    long n = 0;
    for (const auto& [h, o] : tables().objects)
        if (!o.stock) ++n;
    return n;
}

} // namespace platform
