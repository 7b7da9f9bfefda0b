#include "platform/controls/picture_box.h"

#include "platform/gdi/gdi_qt.h"

#include <QPainter>
#include <algorithm>

namespace platform {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resetImage();
    // The DCs hold the addresses of image_ and overlay_, which live as long as the box.
    imageDC_ = CreateDCForImage(&image_);
    overlayDC_ = CreateDCForImage(&overlay_);
}

PictureBox::~PictureBox() {
    DeleteDC(imageDC_);
    DeleteDC(overlayDC_);
}

void PictureBox::endPainters() const {
    imageOfDC(imageDC_);
    imageOfDC(overlayDC_);
}

const QImage& PictureBox::image() const {
    endPainters();
    return image_;
}

const QImage& PictureBox::shownImage() const {
    endPainters();
    return overlayShown_ ? overlay_ : image_;
}

void PictureBox::resetImage() {
    endPainters();
    // Never empty: a DC over an empty image has nothing to draw on.
    QImage fresh(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    fresh.fill(backColor_);
    if (!picture_.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, picture_);
    }
    image_ = std::move(fresh);
    overlayShown_ = false;
}

void PictureBox::setPicture(const QImage& picture) {
    picture_ = picture;
    resetImage();
    update();
}

void PictureBox::Cls() {
    if (autoRedraw_) resetImage();
    overlayShown_ = false;
    update();
}

HDC PictureBox::hDC() {
    update();
    if (autoRedraw_) {
        // Drawing into the persistent image: the screen shows it again, the overlay is gone.
        overlayShown_ = false;
        return imageDC_;
    }
    if (!overlayShown_) {
        endPainters();
        overlay_ = image_.copy();
        overlayShown_ = true;
    }
    return overlayDC_;
}

void PictureBox::setBackColor(const QColor& colour) {
    backColor_ = colour;
}

void PictureBox::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    applyCursor();
}

void PictureBox::setMouseIcon(const QPixmap& icon) {
    mouseIcon_ = icon;
    applyCursor();
}

void PictureBox::applyCursor() {
    if (mousePointer_ == 99 && !mouseIcon_.isNull())
        setCursor(QCursor(mouseIcon_));
    else
        unsetCursor();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backColor_);
    p.drawImage(0, 0, shownImage());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (image_.size() == size()) return;
    // Keep what was drawn: the persistent image grows or shrinks at its bottom and right edges.
    endPainters();
    QImage old = image_;
    resetImage();
    QPainter p(&image_);
    p.drawImage(0, 0, old);
}

} // namespace platform
