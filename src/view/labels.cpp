// Feature labels, rotated map text and the edge captions. Label values are read through the layer's
// one record buffer; while a feature is drawn, its class and its label share one read of its record.
#include "view/labels.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/drawing_layer.h"
#include "view/gdi_wrappers.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace view {

namespace {

// Character set 1 (the default set) and quality 1 for every map text.
constexpr int kDefaultCharSet = 1;
constexpr int kTextQuality = 1;
// A point is a twentieth of an inch's 1440 twips divided by 72, hence 20; dividing twips by the
// screen's twips per pixel turns a point size into pixels.
constexpr double kTwipsPerPoint = 20.0;

// The record of the feature being drawn: set by beginFeatureRecord, read at most once.
struct FeatureRecordState {
    bool active = false;
    bool read = false;
    long layer = 0;
    // Holds the feature number r, counted from 1; the table row it stands for is r - 1.
    long record = 0;
};
FeatureRecordState featureRecord;

// Font height in pixels of a size in points: negative, so that the character height is the size.
long fontHeight(double size) {
    // At 15 twips per pixel, 12 points give 12 * -20 / 15 = -16, a character height of 16 pixels.
    return PixelLong(size * -kTwipsPerPoint / screenMetrics().TwipsPerPixelY());
}

// Leaves the layer's font selected, so each caller must call ReleaseGrphFont once it has measured
// or drawn its text.
void selectLayerFont(const model::LayerRecord& rec, double size, long escapement) {
    SetLabelFont(kDefaultCharSet, escapement, rec.LabelFontName, rec.LabelBold, rec.LabelItalic, false,
                 kTextQuality, fontHeight(size));
    ReleaseGrphFont();
    SelectGrphFont(LabelFont);
}

// Feature numbers start at 1. The result can be nullptr, so callers test it before reading the
// feature.
const model::ShpFeature* featureOf(long layer, long r) {
    if (r < 1) return nullptr;
    return model::CountedFeature(layer, r);
}

// Gate steps 1 and 2: labels shown at this scale.
bool labelsShown(const model::LayerRecord& rec) {
    if (!rec.ShowLabels || rec.LabelField == 0) return false;
    if (rec.LabelScaleMode != 0) {
        // The limits are inclusive and apply only when LabelScaleMode is set. Written as a negated
        // range test, it also hides the labels when the scale is not a number.
        const double s = MapViewState.MapScale;
        if (!(rec.LabelMinScale <= s && s <= rec.LabelMaxScale)) return false;
    }
    return true;
}

// Gate step 4: the field exists and the layer is free.
bool labelFieldReadable(long layer, const model::LayerRecord& rec) {
    return rec.LabelField <= rec.Table.FieldCount && !model::IsLayerBusy(layer);
}

double capSize(double size) {
    return size > LabelSizeCap ? LabelSizeCap : size;
}

// Size at which the text is as wide as span pixels, measured at the layer's LabelSize.
bool fittedSize(long layer, const std::string& text, double spanPixels, double& fitted) {
    // Text width is taken as proportional to font size. A text 50 pixels wide at LabelSize 10 that
    // has to span 200 pixels gets 10 / 50 * 200 = 40 points.
    const model::LayerRecord& rec = model::LayerTable[layer];
    selectLayerFont(rec, rec.LabelSize, 0);
    const platform::SIZE extent = GrphTextExtent(text);
    // Released before the width test, so the early return leaves no font selected either.
    ReleaseGrphFont();
    if (extent.cx <= 0) return false;
    fitted = rec.LabelSize / static_cast<double>(extent.cx) * spanPixels;
    return true;
}

double columnOf(double x) {
    return (x - MapViewState.MapWindowExtent.Left) / MapViewState.UnitsPerPixel;
}
// Map y grows upward and pixel rows grow downward, so the row is the distance below the window's
// top edge: with Top 5000 and 10 units per pixel, y 4800 lies on row 20.
double rowOf(double y) {
    return (MapViewState.MapWindowExtent.Top - y) / MapViewState.UnitsPerPixel;
}

// The anchor moved with the map in the 3D view.
void anchor(double x, double y, std::int32_t& px, std::int32_t& py) {
    px = PixelLong(x);
    py = PixelLong(y);
    // Only the anchor point is turned; the text drawn from it keeps its own direction.
    if (View3DState.View3DOn) Rotate3DPoint(px, py);
}

// A label centred across the anchor, its top at the anchor or, middle set, its middle.
void drawCentredLabel(long layer, double x, double y, double size, const std::string& text, bool middle) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    std::int32_t px = 0, py = 0;
    anchor(x, y, px, py);
    selectLayerFont(rec, size, 0);
    // Measured while the label's own font is selected, because the centring depends on that font's
    // extent. A text 40 by 16 pixels anchored at (200, 100) starts at column 180, and with middle
    // set at row 92.
    const platform::SIZE extent = GrphTextExtent(text);
    const std::int32_t top = middle ? PixelLong(py - extent.cy / 2.0) : py;
    GrphTextOut(PixelLong(px - extent.cx / 2.0), top, text, static_cast<platform::COLORREF>(rec.LabelColor),
                platform::TRANSPARENT);
    ReleaseGrphFont();
}

// Shared part of the line and polygon labels after the gate: the fit, the cap and the threshold.
bool finalSize(long layer, const std::string& text, double spanPixels, double& size) {
    // The size argument is both input and result: it comes in as the scale-dependent size and goes
    // out fitted and capped. On false it may already be changed, so callers must not draw with it.
    const model::LayerRecord& rec = model::LayerTable[layer];
    if (rec.LabelForceSize) {
        double fitted = 0;
        if (!fittedSize(layer, text, spanPixels, fitted)) return false;
        // When the layer scales its labels with the map, the fit can only shrink them: size 14
        // with a fit of 9 becomes 9, with a fit of 40 it stays 14. Otherwise the fit replaces the
        // size and may enlarge it.
        if (rec.LabelScaleWithMap && rec.LabelRefScale != 0)
            size = model::MinVal(size, fitted);
        else
            size = fitted;
    }
    // The cap is applied again because a fitted size can exceed it; the threshold then drops
    // labels that the fit made too small.
    size = capSize(size);
    return size > LabelMinDrawnSize;
}

} // namespace

void ClearLabels() {
    LabelFont = platform::LOGFONTA{};
    featureRecord = FeatureRecordState{};
}

void beginFeatureRecord(long layer, long r) {
    // Nothing is read here. The record is fetched by the first lookup that needs it, so a feature
    // without class or label costs no read.
    featureRecord = FeatureRecordState{true, false, layer, r};
}

void endFeatureRecord() {
    featureRecord = FeatureRecordState{};
}

bool readFeatureRecord(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return false;
    // Rows count from 0, so feature r uses row r - 1: in a table of 10 records feature 10 reads
    // row 9 and feature 11 is refused.
    model::LayerDbfState& t = model::LayerTable[layer].Table;
    // A feature without its row in the table has no values (the buffer would hold another row's).
    if (r < 1 || r - 1 >= t.RecordCount) return false;
    const bool current = featureRecord.active && featureRecord.layer == layer && featureRecord.record == r;
    if (current && featureRecord.read) return true;
    model::ReadDbfRecord(layer, r - 1);
    // The read counts as successful only if the buffer now stands on the requested row; otherwise
    // its values would belong to another feature.
    if (t.CurrentRecord != r - 1) return false;
    // Set only after a successful read, so after a failure the next lookup of the same feature
    // tries again.
    if (current) featureRecord.read = true;
    return true;
}

void SetLabelFont(int charSet, long escapement, const std::string& faceName, bool bold, bool italic,
                  bool underline, int quality, long height) {
    LabelFont.lfCharSet = static_cast<std::uint8_t>(charSet);
    LabelFont.lfEscapement = static_cast<std::int32_t>(escapement);
    // The record is shared and reused, so the whole name is zeroed first; a shorter name would
    // otherwise keep the tail of a longer one. Copying at most one byte less than the array leaves
    // the final NUL in place.
    std::memset(LabelFont.lfFaceName, 0, sizeof LabelFont.lfFaceName);
    std::memcpy(LabelFont.lfFaceName, faceName.data(),
                std::min(faceName.size(), sizeof LabelFont.lfFaceName - 1));
    LabelFont.lfItalic = italic ? 1 : 0;
    LabelFont.lfUnderline = underline ? 1 : 0;
    LabelFont.lfQuality = static_cast<std::uint8_t>(quality);
    LabelFont.lfHeight = static_cast<std::int32_t>(height);
    // The bold flag gives the platform's bold weight; font weights lie within 1..1000.
    LabelFont.lfWeight = bold ? 700 : 0;
}

void DrawRotatedText(long x, long y, const std::string& text, std::uint8_t colour, std::uint8_t size,
                     bool bold, bool italic, const std::string& fontName, double angle) {
    // The font record takes tenths of a degree, so an angle of 90 becomes 900, text running
    // upward.
    SetLabelFont(kDefaultCharSet, PixelLong(angle * 10), fontName, bold, italic, true, kTextQuality,
                 fontHeight(size));
    ReleaseGrphFont();
    SelectGrphFont(LabelFont);
    GrphTextOut(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), text, colour,
                platform::TRANSPARENT);
    ReleaseGrphFont();
}

void DrawEdgeCoordinates(std::uint8_t colour, std::uint8_t size, bool bold, bool italic,
                         const std::string& fontName) {
    const MapWindowExtentRecord& w = MapViewState.MapWindowExtent;
    const double upp = MapViewState.UnitsPerPixel;
    // Stops on a zero, negative or undefined pixel size before it is used as a divisor.
    if (!(upp > 0)) return;
    // The window's size in pixels. For 800 by 600 pixels the top and bottom captions start at
    // column 800 / 2.25 = 356, the side captions at row 600 / 1.75 = 343; the bottom and right
    // ones stay 20 pixels inside their edge.
    const double width = (w.Right - w.Left) / upp, height = (w.Top - w.Bottom) / upp;
    constexpr std::string_view fmt = "###,###,###,##0.0000000000";
    DrawRotatedText(PixelLong(width / 2.25), 0, "Lat or Y = " + platform::FormatNumber(w.Top, fmt), colour,
                    size, bold, italic, fontName, 0);
    DrawRotatedText(PixelLong(width / 2.25), PixelLong(height - 20),
                    "Lat or Y = " + platform::FormatNumber(w.Bottom, fmt), colour, size, bold, italic,
                    fontName, 0);
    DrawRotatedText(0, PixelLong(height / 1.75), "Lon or x = " + platform::FormatNumber(w.Left, fmt), colour,
                    size, bold, italic, fontName, 90);
    DrawRotatedText(PixelLong(width - 20), PixelLong(height / 1.75),
                    "Lon or x = " + platform::FormatNumber(w.Right, fmt), colour, size, bold, italic,
                    fontName, 90);
}

void DrawPointLabelText(long layer, double x, double y, double size, const std::string& text) {
    drawCentredLabel(layer, x, y, size, text, false);
}

void DrawPolygonLabelText(long layer, double x, double y, double size, const std::string& text) {
    drawCentredLabel(layer, x, y, size, text, true);
}

void DrawLineLabelText(long layer, double x, double y, double angle, double size, const std::string& text) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    std::int32_t px = 0, py = 0;
    anchor(x, y, px, py);
    selectLayerFont(rec, size, PixelLong(angle * 10));
    GrphTextOut(px, py, text, static_cast<platform::COLORREF>(rec.LabelColor), platform::TRANSPARENT);
    ReleaseGrphFont();
}

void DrawPointLabels(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFeature* f = featureOf(layer, r);
    // These tests need no table access, so the record is read only for a feature that can show a
    // label.
    if (!f || !labelsShown(rec) || f->NumPoints < 1 || !labelFieldReadable(layer, rec)) return;
    // Point labels use the scale-dependent size as it is; a point has no length to fit, so
    // LabelForceSize plays no part here.
    const double size = LabelSizeForScale(layer);
    if (!(size > LabelMinDrawnSize)) return;
    if (f->Parts.empty() || f->Parts[0].Points.empty()) return;
    const std::string text = GetLabelText(layer, r);
    if (text.empty()) return;
    const model::ShpPoint p = f->Parts[0].Points[0];
    DrawPointLabelText(layer, PixelLong(columnOf(p.X)), PixelLong(rowOf(p.Y)), size, text);
}

void DrawLineLabels(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFeature* f = featureOf(layer, r);
    if (!f || !labelsShown(rec) || f->NumPoints < 2 || !labelFieldReadable(layer, rec)) return;
    // The label point is computed before the size test, so a line gets it even when its label is
    // too small to draw.
    if (!f->LabelValid) model::CalcFeatureCentre(layer, r);
    double size = LabelSizeForScale(layer);
    if (!(size > LabelMinDrawnSize)) return;
    const std::string text = GetLabelText(layer, r);
    if (text.empty()) return;
    // Only the length of part 0 is used for the fit, also when the line has more parts. A length
    // of 1500 map units at 5 units per pixel gives a span of 300 pixels.
    const double span = model::PartLengthMapUnits(layer, r, 0) / MapViewState.UnitsPerPixel;
    if (!finalSize(layer, text, span, size)) return;
    // The label point and angle are read through f only now, after CalcFeatureCentre has had its
    // chance to set them.
    DrawLineLabelText(layer, columnOf(f->LabelX), rowOf(f->LabelY), f->LabelAngle, size, text);
}

void DrawPolygonLabels(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFeature* f = featureOf(layer, r);
    if (!f || !labelsShown(rec) || f->NumPoints < 2 || !labelFieldReadable(layer, rec)) return;
    double size = LabelSizeForScale(layer);
    if (!(size > LabelMinDrawnSize)) return;
    // Unlike for lines, the label point is computed after the size test, so polygons whose labels
    // are too small skip that work.
    if (!f->LabelValid) model::CalcFeatureCentre(layer, r);
    const std::string text = GetLabelText(layer, r);
    if (text.empty()) return;
    // The fit uses the width of the polygon's bounding box, not the width at the label point; its
    // height is not considered.
    const double span = std::fabs(f->Xmax - f->Xmin) / MapViewState.UnitsPerPixel;
    if (!finalSize(layer, text, span, size)) return;
    DrawPolygonLabelText(layer, columnOf(f->LabelX), rowOf(f->LabelY), size, text);
}

std::string GetLabelText(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return {};
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFeature* f = featureOf(layer, r);
    // Repeats the tests of the drawing gate because this can also be called outside it. A negative
    // LabelField, which labelsShown lets through, ends here as an empty text and so draws nothing.
    if (rec.LabelField <= 0 || !f || f->NumPoints == 0 || rec.LabelField > rec.Table.FieldCount ||
        model::IsLayerBusy(layer))
        return {};
    if (!readFeatureRecord(layer, r)) return {};
    return platform::TrimBlanks(model::GetFieldShownText(layer, static_cast<int>(rec.LabelField)));
}

long GetUniqueClassIndex(long layer, long r) {
    if (!model::IsLayerSlot(layer)) return 0;
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFeature* f = featureOf(layer, r);
    if (rec.ClassField <= 0 || !f || f->NumPoints == 0 || rec.ClassField > rec.Table.FieldCount ||
        model::IsLayerBusy(layer))
        return 0;
    if (!readFeatureRecord(layer, r)) return 0;
    // Compares the field text from GetDbfFieldText, whereas labels use GetFieldShownText. Both
    // sides are trimmed, so padding does not matter but letter case does.
    const std::string v =
        platform::TrimBlanks(model::GetDbfFieldText(layer, static_cast<int>(rec.ClassField)));
    // ClassLast may exceed the values held, so the smaller bound wins: ClassLast 5 with 4 entries
    // searches 1 to 3. An empty list gives -1 and the loop does not run. Entry 0 is not compared,
    // as 0 means no class.
    const long last = std::min<long>(rec.ClassLast, static_cast<long>(rec.ClassValue.size()) - 1);
    for (long k = 1; k <= last; ++k)
        if (platform::TrimBlanks(rec.ClassValue[static_cast<std::size_t>(k)]) == v) return k;
    return 0;
}

// With LabelRefScale 50000 and LabelSize 10, a map scale of 25000 gives 20 points, and 2000 gives
// 250, capped to 120. An invalid layer gives 0, which is below the drawing threshold.
double LabelSizeForScale(long layer) {
    if (!model::IsLayerSlot(layer)) return 0;
    const model::LayerRecord& rec = model::LayerTable[layer];
    double size = rec.LabelSize;
    if (rec.LabelScaleWithMap && rec.LabelRefScale != 0)
        size = rec.LabelRefScale / MapViewState.MapScale * rec.LabelSize;
    return capSize(size);
}

} // namespace view
