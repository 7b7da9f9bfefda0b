#include "coords/layer_conversion.h"

#include "coords/conversion_source.h"

#include "editing/selection_operations.h"
#include "layerprops/map_projection.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/measures.h"
#include "model/prj_reader.h"
#include "model/prj_writer.h"
#include "model/progress_panel.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "model/zone_guard.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/gdi_wrappers.h"
#include "view/image_layers.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace coords {

namespace {

constexpr const char* FunctionName = "Coordinates System Converting";

const model::SpheroidRecord& systemRecord(long index) {
    if (!model::isSpheroidIndex(index)) throw std::out_of_range("coordinate system index");
    return model::SpheroidTable[static_cast<std::size_t>(index)];
}

// One point of the pass: lat-long (X longitude, Y latitude) to (easting, northing), or back. The whole
// layer keeps the hemisphere chosen for it: a point south of the equator in a northern zone has a
// negative northing, so a layer across the equator stays in one piece.
model::UTMPair convertPoint(bool toUTM, double x, double y, long crs, long zone, bool south) {
    return toUTM ? model::LatLonToUTMInHemisphere(y, x, zone, south, crs)
                 : model::UTMToLatLon(x, y, zone, south, crs);
}

// The points of the layer that a conversion would move and the zone cannot hold: every vertex of
// every undeleted feature (of an image layer, the two corners that place it), counted before
// anything is stored.
long countUnheldPoints(bool toUTM, long layer, long crs, long zone, bool south) {
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ZoneGuard guard(crs, zone, south);
    long unheld = 0;
    auto check = [&](double x, double y) {
        if (!(toUTM ? guard.holdsLonLat(x, y) : guard.holdsProjected(x, y))) ++unheld;
    };
    if (rec.LoadState == model::LayerImageLoaded) {
        const model::ShpFileHeader& box = rec.Shape.ShpHeader;
        check(box.Xmin, box.Ymax);
        check(box.Xmax, box.Ymin);
        return unheld;
    }
    if (rec.LoadState != model::LayerShapeLoaded) return 0;
    for (long f = 1; f <= rec.Shape.FeatureCount; ++f) {
        const model::ShpFeature* feature = model::CountedFeature(layer, f);
        if (!feature) continue;
        const long t = feature->ShapeType;
        // The vertices the feature conversion moves; deleted features (type 0) keep their coordinates.
        if (model::IsPointShapeType(t)) {
            if (!feature->Parts.empty() && !feature->Parts[0].Points.empty())
                check(feature->Parts[0].Points[0].X, feature->Parts[0].Points[0].Y);
        } else if (model::IsMultiPointShapeType(t)) {
            if (feature->Parts.empty()) continue;
            const model::ShpPart& part = feature->Parts[0];
            const std::size_t n =
                std::min(static_cast<std::size_t>(std::max(feature->NumPoints, 0L)), part.Points.size());
            for (std::size_t k = 0; k < n; ++k)
                check(part.Points[k].X, part.Points[k].Y);
        } else if (model::IsLineOrPolygonType(t)) {
            const long parts = std::min<long>(feature->NumParts, static_cast<long>(feature->Parts.size()));
            for (long pi = 0; pi < parts; ++pi) {
                const model::ShpPart& part = feature->Parts[static_cast<std::size_t>(pi)];
                for (std::size_t k = 0; k < model::LiveVertexCount(part); ++k)
                    check(part.Points[k].X, part.Points[k].Y);
            }
        }
    }
    return unheld;
}

// The vector pass works on the layer itself; a stopped or failed pass puts back this copy of its
// shapes, so the layer is never left half in degrees and half in metres.
class ShapeSnapshot {
public:
    explicit ShapeSnapshot(long layer)
        : layer_(layer), header_(model::LayerTable[layer].Shape.ShpHeader),
          features_(model::LayerTable[layer].Shape.Features) {}
    ~ShapeSnapshot() {
        if (!kept_ && model::IsLayerSlot(layer_)) {
            model::LayerTable[layer_].Shape.ShpHeader = header_;
            model::LayerTable[layer_].Shape.Features = std::move(features_);
        }
    }
    ShapeSnapshot(const ShapeSnapshot&) = delete;
    ShapeSnapshot& operator=(const ShapeSnapshot&) = delete;
    void keepConverted() { kept_ = true; }

private:
    long layer_;
    model::ShpFileHeader header_;
    std::vector<model::ShpFeature> features_;
    bool kept_ = false;
};

// True when every feature was converted; false after a stop, with the layer as it was.
bool vectorPass(bool toUTM, long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    systemRecord(crs);
    ShapeSnapshot before(layer);
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    if (window) window->setProgressRange(0, static_cast<int>(n + 1));
    if (toUTM)
        model::LayerBoxLatLongToUTM(layer, zone, south, crs);
    else
        model::LayerBoxUTMToLatLong(layer, crs, zone, south);
    for (long f = 1; f <= n; ++f) {
        // Deleted features keep their coordinates (the helpers leave shape type 0 alone).
        if (toUTM)
            model::FeatureLatLongToUTM(layer, f, zone, south, crs);
        else
            model::FeatureUTMToLatLong(layer, f, crs, zone, south);
        model::RecalcFeatureExtent(layer, f);
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) return false;
        if (window) window->setProgressValue(static_cast<int>(f));
    }
    before.keepConverted();
    return true;
}

// The memory device context of the pass; released (the previous object selected back) on every
// way out, the failure path included.
class MemoryDC {
public:
    explicit MemoryDC(long layer) : layer_(layer) {}
    ~MemoryDC() { release(); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    void select(platform::HBITMAP bitmap, platform::BITMAP& info) {
        view::GdiSelectIntoMemDC(bitmap, dc, previous, info);
        model::LayerImageState& img = model::LayerTable[layer_].Image;
        img.MemDC = dc;
        img.PrevObject = previous;
        view::SetLayerBitmapInfo(layer_, info);
    }
    void release() {
        if (!dc) return;
        view::GdiReleaseMemDC(dc, previous);
        dc = 0;
        if (model::IsLayerSlot(layer_)) {
            model::LayerImageState& img = model::LayerTable[layer_].Image;
            img.MemDC = 0;
            img.PrevObject = 0;
        }
    }
    platform::HDC dc = 0;
    platform::HGDIOBJ previous = 0;

private:
    long layer_;
};

// A target pixel position: nearest whole number, halves to even. A position beyond the range of a
// Long (a degenerate extent divides by zero) is a run-time error, as the pixel call would raise.
std::int32_t pixelPosition(double v) {
    std::int32_t out = 0;
    if (!platform::TryToLong(v, out)) throw std::overflow_error("pixel position");
    return out;
}

// True when every row was projected; false after a stop, with the original pixels drawn back and the
// placement and control points unchanged.
bool imagePass(bool toUTM, long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    systemRecord(crs);
    view::Picture* picture = view::LayerImagePicture(layer);
    if (!picture || !picture->Handle()) throw std::runtime_error("image layer without a picture");
    MemoryDC mem(layer);
    platform::BITMAP info;
    mem.select(picture->Handle(), info);
    view::DibBuffer pixels;
    view::Dib24Info header;
    view::DibGetBits(mem.dc, picture->Handle(), pixels, info, header);
    const long W = info.bmWidth;
    const long H = info.bmHeight;
    if (window) window->setProgressRange(0, static_cast<int>(H));

    // The two corners (Xmin, Ymax) and (Xmax, Ymin) alone define the new extent.
    const model::ShpFileHeader box = model::LayerTable[layer].Shape.ShpHeader;
    const model::UTMPair topLeft = convertPoint(toUTM, box.Xmin, box.Ymax, crs, zone, south);
    const model::UTMPair bottomRight = convertPoint(toUTM, box.Xmax, box.Ymin, crs, zone, south);
    const double L = topLeft.x, T = topLeft.y, R = bottomRight.x, B = bottomRight.y;
    const double sx = (box.Xmax - box.Xmin) / static_cast<double>(W);
    const double sy = (box.Ymax - box.Ymin) / static_cast<double>(H);
    const double tx = (R - L) / static_cast<double>(W);
    const double ty = (T - B) / static_cast<double>(H);

    // The source pixels stay in their own buffer until the pass is through: a stop draws them back.
    view::DibBuffer original = pixels;
    view::GdiClearRect(mem.dc, 0, 0, W, H, platform::RGB(255, 255, 255));
    bool stopped = false;
    // Forward pass: one point per source column (its pixel's top-left corner) carries that pixel and
    // the next two to the rounded target position. No interpolation: target pixels no write reaches
    // stay white, and the last two columns start no point of their own.
    for (double r = 0; r <= static_cast<double>(H - 1); r += 1) {
        const auto row = static_cast<std::int32_t>(H - 1 - static_cast<long>(r));
        for (double c = 0; c <= static_cast<double>(W - 3); c += 1) {
            const model::UTMPair p =
                convertPoint(toUTM, box.Xmin + c * sx, box.Ymax - r * sy, crs, zone, south);
            const std::int32_t u = pixelPosition((p.x - L) / tx);
            const std::int32_t v = pixelPosition((T - p.y) / ty);
            for (std::int32_t k = 0; k < 3; ++k) {
                const auto byte = static_cast<std::int32_t>(3 * (static_cast<long>(c) + k));
                const platform::COLORREF colour =
                    platform::RGB(pixels(byte + 2, row), pixels(byte + 1, row), pixels(byte, row));
                platform::SetPixel(mem.dc, u + k, v, colour);
            }
        }
        platform::DoEvents();
        if (model::CheckLayerStop(layer)) {
            stopped = true;
            break;
        }
        if (window) window->setProgressValue(static_cast<int>(r));
    }
    if (stopped) {
        view::DibSetBits(mem.dc, original, header);
        model::LayerTable[layer].Image.Pixels.clear();
        return false;
    }

    model::LayerImageState& img = model::LayerTable[layer].Image;
    img.PictureModified = true;
    img.HasWorldFile = true;
    img.Pixels.clear();
    pixels.bytes.clear();
    mem.release();
    img.StoredLeft = L;
    img.StoredTop = T;
    img.StoredRight = R;
    img.StoredBottom = B;
    // The control points name positions of the old placement.
    const long n = model::LayerTable[layer].Shape.FeatureCount;
    if (n >= 1) editing::DeleteFeatureRange(layer, 1, n);
    model::ResetImagePlacement(layer);
    return true;
}

// The map's unit and projection follow a converted layer: metres on the target system, zone and
// hemisphere (measuring on the same), or decimal degrees; the scale is computed in that unit.
void followConvertedLayer(bool toUTM, long crs, long zone, bool south) {
    view::MapProjectionSettingsRecord wanted = view::MapViewState.MapProjectionSettings;
    wanted.MapUnit = toUTM ? 1 : 0;
    if (toUTM) {
        wanted.MapCrs = static_cast<std::uint8_t>(crs);
        wanted.MapZone = static_cast<std::uint8_t>(zone);
        wanted.MapHemisphere = south ? layerprops::HemisphereSouth : layerprops::HemisphereNorth;
        wanted.MeasureUnit = 1;
        wanted.MeasureCrs = wanted.MapCrs;
        wanted.MeasureZone = wanted.MapZone;
        wanted.MeasureHemisphere = wanted.MapHemisphere;
    }
    layerprops::WriteMapProjection(wanted);
}

} // namespace

void ClearLayerConversion() {
    CoordsConvertFailed = false;
    CoordsConvertStopped = false;
    CoordsConvertRefused = false;
}

bool LayerLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    return vectorPass(true, layer, crs, zone, south, window);
}

bool LayerUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    return vectorPass(false, layer, crs, zone, south, window);
}

bool ImageLatLongToUTM(long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    return imagePass(true, layer, crs, zone, south, window);
}

bool ImageUTMToLatLong(long layer, long crs, long zone, bool south, model::ProgressPanel* window) {
    return imagePass(false, layer, crs, zone, south, window);
}

namespace {

// The GEOGCS clause of the .prj that describes layer's coordinates now (the one a conversion left it
// owing, else its file); "" without one.
std::string statedGeogcs(long layer) {
    const model::KeptPrjReader kept;
    if (model::HasPendingPrj(layer)) return model::GeogcsClause(model::LayerTable[layer].PendingPrj);
    if (!model::ReadPrjFile(model::LayerTable[layer].Path)) return {};
    return model::GeogcsClause(model::PrjText);
}

} // namespace

std::string ConversionRefusal(long layer, long crs, bool fromUtm, long zone, bool south) {
    if (!model::isSpheroidIndex(crs)) return {};
    // Coordinates converted from a system they are not in land anywhere, and the .prj the next save
    // writes would name a system they are not in either.
    if (const std::string problem = model::coordinateSystemProblem(systemRecord(crs)); !problem.empty())
        return "The coordinate system " + systemRecord(crs).Name + " can not be used: " + problem;
    return ConversionPrjRefusal(layer, crs, fromUtm, zone, south);
}

void ConvertLayerCoords(long layer, long source, long target, long zone, bool south,
                        model::ProgressPanel* window) {
    CoordsConvertFailed = false;
    CoordsConvertStopped = false;
    CoordsConvertRefused = false;
    if (!model::IsLayerSlot(layer)) {
        CoordsConvertFailed = true;
        view::LogMessage(" *** Coordinates System Converting has been canceled *** ");
        return;
    }
    model::LayerRecord& rec = model::LayerTable[layer];
    model::SetLayerBusy(layer, true, FunctionName);
    if (window) {
        window->setProgressRange(0, static_cast<int>(rec.Shape.FeatureCount + 1));
        window->setProgressValue(0);
        window->setStatusText(rec.BusyFunction);
        window->setProgressVisible(true);
    }
    bool complete = true;
    try {
        const bool toUTM = source == 0;
        const long crs = toUTM ? target : source;
        systemRecord(crs);
        if (const std::string refusal = ConversionRefusal(layer, crs, !toUTM, zone, south);
            !refusal.empty()) {
            CoordsConvertFailed = true;
            CoordsConvertRefused = true;
            view::LogMessage(" *** " + refusal + "; nothing was converted *** ");
            view::LogMessage(" *** Coordinates System Converting has been canceled *** ");
            if (window) {
                window->setProgressVisible(false);
                window->setStatusText(refusal);
            }
            model::SetLayerBusy(layer, false, "");
            return;
        }
        if (const long unheld = countUnheldPoints(toUTM, layer, crs, zone, south); unheld > 0) {
            // Nothing is stored: a point the zone cannot hold would land anywhere, up to the far side
            // of the world, and drag the layer's extent and the map's scale with it.
            const std::string why = std::to_string(unheld) + " point(s) of Layer " + rec.Name +
                                    " can not be held by zone " + std::to_string(zone) + " of " +
                                    systemRecord(crs).Name +
                                    ": converted and back they would not come within a millimetre of where "
                                    "they started";
            CoordsConvertFailed = true;
            CoordsConvertRefused = true;
            view::LogMessage(" *** " + why + " *** ");
            view::LogMessage(" *** Coordinates System Converting has been canceled *** ");
            if (window) {
                window->setProgressVisible(false);
                window->setStatusText(why);
            }
            model::SetLayerBusy(layer, false, "");
            return;
        }
        // The datum the coordinates are in, as the layer's .prj states it: without a shift they stay
        // on it, and the .prj the next save writes names it as GDAL reads it.
        const std::string geogcs = statedGeogcs(layer);
        if (source != 0) {
            if (window)
                window->setStatusText("Converting Coordinates in Layer " + rec.Name + " from " +
                                      systemRecord(source).Name + " to Geographic ");
            if (rec.LoadState == model::LayerShapeLoaded)
                complete = LayerUTMToLatLong(layer, source, zone, south, window);
            else if (rec.LoadState == model::LayerImageLoaded)
                complete = ImageUTMToLatLong(layer, source, zone, south, window);
        } else {
            if (window)
                window->setStatusText("Converting Coordinates in Layer " + rec.Name + " from Geographic to " +
                                      systemRecord(target).Name);
            if (rec.LoadState == model::LayerShapeLoaded)
                complete = LayerLatLongToUTM(layer, target, zone, south, window);
            else if (rec.LoadState == model::LayerImageLoaded)
                complete = ImageLatLongToUTM(layer, target, zone, south, window);
        }
        if (complete) {
            // The layer's files still declare the old system; its next save writes the new one.
            if (rec.LoadState == model::LayerShapeLoaded)
                model::SetPendingPrj(layer, source == 0 ? model::UtmPrjText(target, zone, south, geogcs)
                                                        : model::GeographicPrjText(source, geogcs));
            model::RecalcLayerExtent(layer);
            followConvertedLayer(source == 0, source == 0 ? target : source, zone, south);
            view::MainForm().mnuFullExtend_Click();
        }
    } catch (...) {
        model::LayerTable[layer].Image.Pixels.clear();
        CoordsConvertFailed = true;
        view::LogMessage(" *** Coordinates System Converting has been canceled *** ");
        if (window) {
            window->setProgressVisible(false);
            window->setStatusText("");
        }
        model::SetLayerBusy(layer, false, "");
        return;
    }
    CoordsConvertStopped = !complete;
    if (window) window->setProgressVisible(false);
    model::SetLayerBusy(layer, false, "");
}

} // namespace coords
