#include "mainwindow/canvas_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace mainwindow {

namespace {

constexpr int Size = 32;
constexpr double Centre = 15.5;

// Draws the path twice, wide in white and thin in black, so it shows on dark and light maps.
void outlined(QPainter& p, const QPainterPath& path) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void crossAtCentre(QPainterPath& path, double arm) {
    path.moveTo(Centre - arm, Centre);
    path.lineTo(Centre + arm, Centre);
    path.moveTo(Centre, Centre - arm);
    path.lineTo(Centre, Centre + arm);
}

// A magnifier whose lens is centred on the hot spot, with a plus or a minus in it.
void magnifier(QPainterPath& path, bool plus) {
    path.addEllipse(QPointF(Centre, Centre), 7, 7);
    path.moveTo(Centre + 5, Centre + 5);
    path.lineTo(Centre + 13, Centre + 13);
    path.moveTo(Centre - 4, Centre);
    path.lineTo(Centre + 4, Centre);
    if (plus) {
        path.moveTo(Centre, Centre - 4);
        path.lineTo(Centre, Centre + 4);
    }
}

// Four arrows out of the centre.
void moveArrows(QPainterPath& path) {
    crossAtCentre(path, 12);
    for (int k = 0; k < 4; ++k) {
        const double s = k < 2 ? 1 : -1;
        if (k % 2 == 0) {
            path.moveTo(Centre + s * 12, Centre);
            path.lineTo(Centre + s * 9, Centre - 3);
            path.moveTo(Centre + s * 12, Centre);
            path.lineTo(Centre + s * 9, Centre + 3);
        } else {
            path.moveTo(Centre, Centre + s * 12);
            path.lineTo(Centre - 3, Centre + s * 9);
            path.moveTo(Centre, Centre + s * 12);
            path.lineTo(Centre + 3, Centre + s * 9);
        }
    }
}

} // namespace

QPixmap canvasCursorPicture(int index) {
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    switch (index) {
    case 2:
        magnifier(path, true);
        break;
    case 3:
        magnifier(path, false);
        break;
    case 4:
    case 13:
        moveArrows(path);
        break;
    case 7: // a cross with the corner of a box
        crossAtCentre(path, 6);
        path.addRect(Centre + 3, Centre + 3, 10, 8);
        break;
    case 8: // a cross with an "i"
        crossAtCentre(path, 6);
        path.moveTo(Centre + 9, Centre + 5);
        path.lineTo(Centre + 9, Centre + 13);
        path.addRect(Centre + 8.5, Centre + 2, 1, 1);
        break;
    case 9: // a cross with a chain link
        crossAtCentre(path, 6);
        path.addEllipse(QPointF(Centre + 7, Centre + 9), 3, 2);
        path.addEllipse(QPointF(Centre + 11, Centre + 9), 3, 2);
        break;
    case 10: // a cross with a ruler
        crossAtCentre(path, 6);
        path.addRect(Centre + 3, Centre + 7, 12, 5);
        for (int t = 0; t < 4; ++t) {
            path.moveTo(Centre + 5 + 3 * t, Centre + 7);
            path.lineTo(Centre + 5 + 3 * t, Centre + 9);
        }
        break;
    case 11: // a cross with a vertex mark
    case 15:
        crossAtCentre(path, 6);
        path.addRect(Centre + 5, Centre + 5, 5, 5);
        break;
    case 12: // a cross with a pen stroke
        crossAtCentre(path, 6);
        path.moveTo(Centre + 4, Centre + 14);
        path.lineTo(Centre + 14, Centre + 4);
        break;
    case 14: // a cross over a segment
        crossAtCentre(path, 6);
        path.moveTo(Centre + 2, Centre + 14);
        path.lineTo(Centre + 14, Centre + 2);
        path.addRect(Centre + 12, Centre + 1, 3, 3);
        break;
    case 16: // a cross with a flag
        crossAtCentre(path, 6);
        path.moveTo(Centre + 6, Centre + 14);
        path.lineTo(Centre + 6, Centre + 4);
        path.lineTo(Centre + 13, Centre + 7);
        path.lineTo(Centre + 6, Centre + 10);
        break;
    default:
        crossAtCentre(path, 10);
        break;
    }
    outlined(p, path);
    return picture;
}

} // namespace mainwindow
