// Mask layout items: each feature's own table record gives its kind, visibility and style, and its
// part 0 its corners. An item is brought to the geometry form its kind needs before it is drawn.
#include "view/mask_layers.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/selection_bits.h"
#include "platform/vb_runtime.h"
#include "view/drawing_layer.h"
#include "view/gdi_wrappers.h"
#include "view/image_codecs.h"
#include "view/labels.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace view {

namespace {

// Style kind that no selector uses: the next selection builds its pen and brush anew.
constexpr std::uint8_t kNoStyleKind = 11;
// Pictures are painted only into rectangles above 1 and below 200000 pixels each way.
constexpr double kMaxPicturePixels = 200000;

// The trimmed text of a named field of the record buffer; "" when the table has no such field.
std::string fieldText(long layer, const char* name) {
    const int k = model::FindFieldIndex(layer, name);
    return k < 1 ? std::string() : platform::TrimBlanks(model::GetDbfFieldText(layer, k));
}
double fieldNumber(long layer, const char* name) {
    return platform::ParseLocaleNumberLenient(fieldText(layer, name));
}
bool fieldYes(long layer, const char* name) {
    return platform::upperAscii(fieldText(layer, name)) == "Y";
}
long fieldLong(long layer, const char* name) {
    const double v = platform::RoundHalfEven(fieldNumber(layer, name));
    return std::isfinite(v) ? static_cast<long>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

void setFrame(const model::ShpPoint& a, const model::ShpPoint& b) {
    const double upp = MapViewState.UnitsPerPixel;
    const MapWindowExtentRecord& w = MapViewState.MapWindowExtent;
    MaskFrame =
        MaskFrameRecord{(a.X - w.Left) / upp, (w.Top - a.Y) / upp, (b.X - w.Left) / upp, (w.Top - b.Y) / upp};
}

// Part 0 of an item when it holds one of the two forms (2 or 5 points); items of another shape are
// outside the layout's data model and are not drawn.
model::ShpPart* itemPart(long layer, long feature, model::ShpFeature*& f) {
    f = model::CountedFeature(layer, feature);
    if (!f || f->Parts.empty()) return nullptr;
    model::ShpPart& p = f->Parts[0];
    if (p.NumPoints != static_cast<long>(p.Points.size())) return nullptr;
    return p.NumPoints == 2 || p.NumPoints == 5 ? &p : nullptr;
}

void resizeMeasures(model::ShpPart& p, std::size_t n) {
    if (p.Z.size() > 1) p.Z.resize(n, 0.0);
    if (p.M.size() > 1) p.M.resize(n, 0.0);
}

bool collapse(long layer, long feature) {
    model::ShpFeature* f = nullptr;
    model::ShpPart* p = itemPart(layer, feature, f);
    if (!p) return false;
    if (p->NumPoints == 5) {
        p->Points[1] = p->Points[2];
        p->Points.resize(2);
        resizeMeasures(*p, 2);
        p->NumPoints = 2;
        f->NumPoints = 2;
        // The label point of the ring is not the label point of the line.
        f->LabelValid = false;
    }
    setFrame(p->Points[0], p->Points[1]);
    return true;
}

bool expand(long layer, long feature) {
    model::ShpFeature* f = nullptr;
    model::ShpPart* p = itemPart(layer, feature, f);
    if (!p) return false;
    if (p->NumPoints == 2) {
        const model::ShpPoint a = p->Points[0], b = p->Points[1];
        p->Points = {a, {b.X, a.Y}, b, {a.X, b.Y}, a};
        resizeMeasures(*p, 5);
        p->NumPoints = 5;
        f->NumPoints = 5;
        f->LabelValid = false;
    }
    setFrame(p->Points[0], p->Points[2]);
    return true;
}

} // namespace

void ClearMaskLayers() {
    MaskFrame = MaskFrameRecord{};
}

void InitMaskRecord(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    const int visible = model::FindFieldIndex(layer, "Visible");
    const int shape = model::FindFieldIndex(layer, "Shape");
    if (visible > 0) model::SetFieldValue(layer, visible, "Y");
    if (shape > 0) model::SetFieldValue(layer, shape, "POLYLINE");
}

void LoadMaskRecordStyle(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    GrphStyleKey.Kind = kNoStyleKind;
    model::LayerRecord& rec = model::LayerTable[layer];
    // Class 0 always exists in a layer's class arrays; make sure of it for a bare record.
    auto atLeastOne = [](auto& v) {
        if (v.empty()) v.resize(1);
    };
    atLeastOne(rec.ClassPenColor), atLeastOne(rec.ClassFillColor), atLeastOne(rec.ClassDrawMode);
    atLeastOne(rec.ClassPenStyle), atLeastOne(rec.ClassPenWidth), atLeastOne(rec.ClassFillStyle);
    atLeastOne(rec.ClassPenRgb), atLeastOne(rec.ClassFillRgb);
    model::SetLyrClassForeColor(layer, fieldLong(layer, "ForeColor"), 0);
    model::SetLyrClassFillColor(layer, fieldLong(layer, "FillColor"), 0);
    rec.ClassDrawMode[0] = static_cast<int>(fieldLong(layer, "DrawMode"));
    rec.ClassPenStyle[0] = static_cast<int>(fieldLong(layer, "DrawStyle"));
    rec.ClassPenWidth[0] = static_cast<int>(fieldLong(layer, "DrawWidth"));
    rec.ClassFillStyle[0] = static_cast<int>(fieldLong(layer, "FillStyle"));

    rec.ShowLabels = platform::upperAscii(fieldText(layer, "Shape")) == "LABEL";
    rec.LabelField = std::max(0, model::FindFieldIndex(layer, "LabelText"));
    rec.LabelFontName = fieldText(layer, "FName");
    rec.LabelBold = fieldYes(layer, "FBold");
    rec.LabelItalic = fieldYes(layer, "FItalic");
    // The layer keeps its label size in whole points.
    rec.LabelSize = static_cast<int>(fieldLong(layer, "FSize"));
    model::SetLyrLabelColor(layer, fieldLong(layer, "ForeColor"));
    rec.LabelForceSize = fieldYes(layer, "FForceSize");
    rec.LabelScaleWithMap = fieldYes(layer, "SetFScale");
    rec.LabelRefScale = fieldNumber(layer, "FScale");
}

void CollapseMaskRectangle(long layer, long feature) {
    collapse(layer, feature);
}

void ExpandMaskRectangle(long layer, long feature) {
    expand(layer, feature);
}

void DrawMaskFeature(long layer, long feature) {
    if (!model::IsLayerSlot(layer) || model::IsLayerBusy(layer)) return;
    if (!(MapViewState.UnitsPerPixel > 0)) return;
    if (!readFeatureRecord(layer, feature)) return;
    if (platform::upperAscii(fieldText(layer, "Visible")) != "Y") return;
    LoadMaskRecordStyle(layer);
    const std::string kind = platform::upperAscii(fieldText(layer, "Shape"));
    const std::string text = fieldText(layer, "LabelText");
    if (model::IsFeatureSelected(layer, feature))
        SelectSelectedStyle(layer);
    else
        SelectClassStyle(layer, GetUniqueClassIndex(layer, feature));
    const auto x1 = [] { return PixelLong(MaskFrame.X1); };
    const auto y1 = [] { return PixelLong(MaskFrame.Y1); };
    const auto x2 = [] { return PixelLong(MaskFrame.X2); };
    const auto y2 = [] { return PixelLong(MaskFrame.Y2); };
    if (kind == "OUTLINE") {
        if (!expand(layer, feature)) return;
        GrphLine(x1(), y1(), x2(), y1());
        GrphLine(x2(), y1(), x2(), y2());
        GrphLine(x2(), y2(), x1(), y2());
        GrphLine(x1(), y2(), x1(), y1());
    } else if (kind == "POLYLINE") {
        if (!collapse(layer, feature)) return;
        GrphLine(x1(), y1(), x2(), y2());
    } else if (kind == "POLYGON") {
        if (!expand(layer, feature)) return;
        GrphQuad(x1(), y1(), x2(), y2());
    } else if (kind == "LABEL") {
        if (!collapse(layer, feature)) return;
        DrawLineLabels(layer, feature);
    } else if (kind == "PICTURE") {
        if (!expand(layer, feature)) return;
        DrawMaskPicture(x1(), y1(), x2(), y2(), text);
    } else if (kind == "LEGEND") {
        expand(layer, feature);
    }
}

void DrawMaskPicture(long x1, long y1, long x2, long y2, const std::string& path) {
    const double w = std::fabs(static_cast<double>(x2) - x1), h = std::fabs(static_cast<double>(y2) - y1);
    if (!(w < kMaxPicturePixels && h < kMaxPicturePixels && w > 1 && h > 1)) return;
    // Only a regular file is opened: a folder, a device or a pipe named in the table is passed over.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
    Picture picture;
    if (GdipStarted)
        LoadPictureGdip(picture, path);
    else
        picture = LoadPicture(path);
    if (picture.Handle() == 0) return;
    platform::HDC memDC = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    GdiSelectIntoMemDC(picture.Handle(), memDC, previous, info);
    platform::StretchBlt(GrphDrawTarget(), static_cast<int>(x1), static_cast<int>(y1),
                         static_cast<int>(x2 - x1), static_cast<int>(y2 - y1), memDC, 0, 0, info.bmWidth,
                         info.bmHeight, platform::SRCCOPY);
    GdiReleaseMemDC(memDC, previous);
}

} // namespace view
