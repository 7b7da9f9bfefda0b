#pragma once
// The Qt side of the GDI stand-in: device contexts bound to an image that a widget owns (a picture
// box's persistent picture), and the images behind bitmap handles.
#include "platform/gdi/gdi.h"

#include <QImage>

namespace platform {

// A DC keeps one painter open on the image it draws into, from its first drawing call until the
// image is handed out (imageOfDC, imageOfBitmap), read whole (GetDIBits, the source of a StretchBlt,
// an encoder), another bitmap is selected into the DC or the DC is deleted.

// A DC that draws into image. The caller keeps the image alive until DeleteDC, and calls imageOfDC
// before it replaces, resizes or paints the image itself (that ends the DC's painter; the next
// drawing call opens a new one). Images of other formats than RGB32 are converted in place.
HDC CreateDCForImage(QImage* image);
// The image a DC draws into (the selected bitmap of a memory DC); nullptr when it has none.
QImage* imageOfDC(HDC hdc);
// The image of a bitmap handle; nullptr for anything else.
QImage* imageOfBitmap(HBITMAP bitmap);
// A new bitmap holding a copy of image in 32-bit form; 0 when image is null.
HBITMAP CreateBitmapFromImage(const QImage& image);

} // namespace platform
