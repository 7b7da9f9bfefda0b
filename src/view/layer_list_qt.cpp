// The layer list drives the list control and draws legend icons with Qt, hence the Qt file.
#include "view/layer_list.h"

#include "model/layer_table.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/gdi/gdi.h"
#include "platform/visible_text.h"
#include "view/gdi_wrappers.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>

namespace view {

namespace {

QPointer<platform::ListView> listControl;
QPointer<platform::PictureBox> iconBox;

constexpr int IconSize = 16;

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A layer's name as the list shows it: on one line, with breaks, direction marks and blank-looking
// characters made visible, so that a project cannot make one layer look like another.
// A layer's name on one line of the list: what passes its width is elided, so that a name of
// megabytes (from a stranger's project) costs no more than its first characters.
QString shownName(const std::string& name) {
    return text(platform::visibleText(name, 256));
}

template <class T> T classValue(const std::vector<T>& values, T fallback) {
    return values.empty() ? fallback : values.front();
}

// The ready-made picture of image and mask layers: a framed landscape.
const QImage& imageLayerPicture() {
    static const QImage picture = [] {
        QImage img(IconSize, IconSize, QImage::Format_RGB32);
        img.fill(QColor(0xd8, 0xe8, 0xf8));
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3a, 0x8a, 0x3a));
        const QPoint hills[] = {{1, 14}, {6, 7}, {9, 10}, {12, 6}, {15, 14}};
        p.drawPolygon(hills, 5);
        p.setBrush(QColor(0xf0, 0xc0, 0x20));
        p.drawEllipse(QRect(2, 2, 4, 4));
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, IconSize - 1, IconSize - 1);
        return img;
    }();
    return picture;
}

platform::POINT legendPoint(const model::LegendPoint& p) {
    return {static_cast<std::int32_t>(p.X), static_cast<std::int32_t>(p.Y)};
}

// Draws layer k's legend on the icon box with its class-0 symbology.
void drawLegend(long k) {
    const model::LayerRecord& r = model::LayerTable[k];
    const long type = r.Shape.WorkShapeType;
    const bool point = model::IsPointShapeType(type) || model::IsMultiPointShapeType(type);
    const bool line = model::IsPolyLineShapeType(type);
    const bool polygon = model::IsPolygonShapeType(type);
    if (!point && !line && !polygon) return;

    platform::HDC dc = iconBox->hDC();
    platform::HPEN pen = 0, oldPen = 0;
    platform::HBRUSH brush = 0, oldBrush = 0;
    const int width = point ? 1 : classValue(r.ClassPenWidth, 1);
    GdiSelectPen(dc, pen, oldPen, classValue(r.ClassPenStyle, 0), width,
                 static_cast<platform::COLORREF>(classValue(r.ClassPenColor, 0L)));
    GdiSelectBrush(dc, brush, oldBrush, classValue(r.ClassFillStyle, 0),
                   static_cast<platform::COLORREF>(classValue(r.ClassFillColor, 0L)));
    const int oldRop = platform::SetROP2(dc, classValue(r.ClassDrawMode, platform::R2_COPYPEN));
    if (line) {
        GdiLine(dc, 2, 12, 6, 4);
        GdiLine(dc, 6, 4, 10, 12);
        GdiLine(dc, 10, 12, 14, 4);
    } else {
        const auto& square = model::LegendShapes[point ? 0 : 2];
        const platform::POINT corners[4] = {legendPoint(square[0]), legendPoint(square[1]),
                                            legendPoint(square[2]), legendPoint(square[3])};
        platform::Polygon(dc, corners, 4);
    }
    platform::SetROP2(dc, oldRop);
    GdiRestoreObject(dc, pen, oldPen);
    GdiRestoreObject(dc, brush, oldBrush);
}

// Each mark column is set either way: an item that took over another layer's row (after a removal
// or a move) must not keep that layer's mark.
void setMarks(platform::ListView& list, long k) {
    const model::LayerRecord& r = model::LayerTable[k];
    const int item = static_cast<int>(k);
    list.SetForeColor(item, model::ShapesChanged(r.Shape) || r.Table.TableModified ? Qt::red : Qt::black);
    list.SetSubItem(item, 1, model::ShapesChanged(r.Shape) ? "*" : " ");
    list.SetSubItem(item, 2, r.Table.TableModified ? "*" : " ");
}

bool isLayerItem(long k) {
    return listControl && k >= 1 && k <= listControl->ItemCount() && k <= model::LayerCount;
}

} // namespace

void SetLayerListControls(platform::ListView* list, platform::PictureBox* pic16) {
    listControl = list;
    iconBox = pic16;
    if (iconBox) {
        iconBox->resize(IconSize, IconSize);
        iconBox->setAutoRedraw(true);
    }
}

platform::ListView* LayerListControl() {
    return listControl;
}

namespace {

// Item k's legend icon (an empty one where nothing is drawn, so that icon k stays item k's), and the
// name, path, check and marks layer k has now (a Save As reopens it from other files).
void refreshItem(platform::ListView& list, int k) {
    QImage icon;
    const long type = k <= model::LayerCount ? model::LayerTable[k].Shape.WorkShapeType : 0;
    if (type == model::ShapeTypeCode::RasterImage || type == model::ShapeTypeCode::MaskLayer) {
        icon = imageLayerPicture();
    } else if (iconBox && k <= model::LayerCount) {
        iconBox->Cls();
        drawLegend(k);
        icon = iconBox->image().copy(0, 0, IconSize, IconSize);
        iconBox->Cls();
    } else {
        icon = QImage(IconSize, IconSize, QImage::Format_RGB32);
        icon.fill(Qt::white);
    }
    list.SetSmallIcon(k, QIcon(QPixmap::fromImage(icon)));
    if (k > model::LayerCount) return;
    const model::LayerRecord& r = model::LayerTable[k];
    if (list.Text(k) != shownName(r.Name)) list.SetText(k, shownName(r.Name));
    if (list.Tag(k) != text(r.Path)) list.SetTag(k, text(r.Path));
    list.SetChecked(k, r.Visible);
    if (r.LoadState != model::LayerNotLoaded)
        setMarks(list, k);
    else
        list.SetForeColor(k, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

} // namespace

void DrawLayerLegendIcons() {
    if (!listControl) return;
    for (int k = 1; k <= listControl->ItemCount(); ++k)
        refreshItem(*listControl, k);
}

void DrawLayerLegendIcon(long k) {
    if (!listControl || k < 1 || k > listControl->ItemCount()) return;
    refreshItem(*listControl, static_cast<int>(k));
}

// Only the new item is drawn: a list built layer by layer costs each layer once.
void AddLayerListItem(long k) {
    if (!listControl || !model::IsLayerSlot(k) || k < 1) return;
    listControl->Add(shownName(model::LayerTable[k].Name), text(model::LayerTable[k].Path));
    DrawLayerLegendIcon(listControl->ItemCount());
}

void RefreshLayerListAfterRemove(long i) {
    if (!listControl) return;
    platform::ListView& list = *listControl;
    const int count = list.ItemCount();
    for (int k = static_cast<int>(std::max(1L, i)); k < count; ++k) {
        list.SetText(k, list.Text(k + 1));
        list.SetTag(k, list.Tag(k + 1));
        list.SetChecked(k, list.Checked(k + 1));
    }
    if (count > 0 && i >= 1 && i <= count) list.Remove(count);
    if (model::LayerCount > 0) DrawLayerLegendIcons();
}

void MoveLayerListItem(long from, long to) {
    if (!listControl) return;
    platform::ListView& list = *listControl;
    if (from < 1 || to < 1 || from > list.ItemCount() || to > list.ItemCount()) return;
    const int step = from <= to ? 1 : -1;
    const QString keptText = list.Text(static_cast<int>(from));
    const QString keptTag = list.Tag(static_cast<int>(from));
    const bool keptCheck = list.Checked(static_cast<int>(from));
    for (long k = from; k != to; k += step) {
        list.SetText(static_cast<int>(k), list.Text(static_cast<int>(k + step)));
        list.SetChecked(static_cast<int>(k), list.Checked(static_cast<int>(k + step)));
        list.SetTag(static_cast<int>(k), list.Tag(static_cast<int>(k + step)));
        MarkLayerModified(k);
    }
    list.SetText(static_cast<int>(to), keptText);
    list.SetChecked(static_cast<int>(to), keptCheck);
    list.SetTag(static_cast<int>(to), keptTag);
    MarkLayerModified(to);
    DrawLayerLegendIcons();
}

void RebuildLayerList() {
    if (!listControl) return;
    listControl->Clear();
    for (long k = 1; k <= model::LayerCount; ++k)
        AddLayerListItem(k);
    if (model::LayerCount > 0) {
        listControl->clearSelection();
        listControl->SetSelectedIndex(1);
        model::ActiveLayer = 1;
        UpdateRectifyMenus(1);
        listControl->setFocus();
    }
}

void MarkLayerModified(long k) {
    if (!OutputIsScreen() || !isLayerItem(k)) return;
    setMarks(*listControl, k);
}

long GetSelectedLayerCount() {
    return listControl ? listControl->SelectedCount() : 0;
}

long GetSelectedImageLayerCount() {
    if (!listControl) return 0;
    long n = 0;
    for (long k = 1; k <= listControl->ItemCount() && k <= model::LayerCount; ++k)
        if (listControl->Selected(static_cast<int>(k)) &&
            model::LayerTable[k].LoadState == model::LayerImageLoaded)
            ++n;
    return n;
}

} // namespace view
