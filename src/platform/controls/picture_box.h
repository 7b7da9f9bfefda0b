#pragma once
// A picture box with the behaviour the drawing code relies on:
//  - Picture: the background picture; setting it shows it and drops everything drawn since.
//  - AutoRedraw on: drawing through hDC() goes into the persistent image, which survives repaints
//    and is what Cls clears (back to the picture, or to the back colour where there is none).
//  - AutoRedraw off: drawing goes onto a temporary overlay on top of the persistent image; Cls with
//    AutoRedraw off removes only the overlay, so the finished map shows again (rubber bands).
//  - MousePointer 99 shows the custom MouseIcon; 0 the default arrow.
// Coordinates are pixels (ScaleMode pixels); the scale size is the widget's size.
#include "platform/gdi/gdi.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace platform {

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The Picture property (a copy of the image is kept).
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // The persistent image (Image property): the picture plus what was drawn with AutoRedraw on.
    // The images end the painters the DCs keep open on them, so what is read is complete.
    const QImage& image() const;
    // What the box shows now: the persistent image, or the image with the overlay.
    const QImage& shownImage() const;

    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    // Clears what AutoRedraw on drew (AutoRedraw on) or the overlay only (AutoRedraw off).
    void Cls();
    // The device context of the surface that drawing goes to under the current AutoRedraw. Valid for
    // the lifetime of the box; ask again after AutoRedraw changes. The box repaints afterwards.
    HDC hDC();
    // Repaints now-visible drawing made through hDC().
    void Refresh() { update(); }

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& colour);

    // 0 default, 99 custom (MouseIcon); other values show the default arrow as well.
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QPixmap& icon);

    long ScaleWidth() const { return width(); }
    long ScaleHeight() const { return height(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Ends the painters of both DCs before their images are read, replaced or resized.
    void endPainters() const;
    // The persistent image anew at the box's size: back colour, then the picture at the top left.
    void resetImage();
    void applyCursor();

    QImage picture_;
    QImage image_;
    QImage overlay_;
    bool overlayShown_ = false;
    bool autoRedraw_ = false;
    QColor backColor_ = Qt::white;
    int mousePointer_ = 0;
    QPixmap mouseIcon_;
    HDC imageDC_ = 0;
    HDC overlayDC_ = 0;
};

} // namespace platform
