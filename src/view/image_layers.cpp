#include "view/image_layers.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/image_footprint.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "model/tiff_reader.h"
#include "platform/vb_runtime.h"
#include "view/gdi_wrappers.h"
#include "view/image_codecs.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"
#include "view/world_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace view {

using model::LayerRecord;
using model::LayerTable;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Pixels to HIMETRIC (hundredths of a millimetre) at dpi dots per inch, as a picture object made
// from a bitmap reports its size.
double himetric(long pixels, double dpi) {
    return std::nearbyint(static_cast<double>(pixels) * 2540.0 / dpi);
}

long pictureWidthPx(long layer) {
    Picture* p = LayerImagePicture(layer);
    platform::BITMAP info;
    return p && p->Handle() && platform::GetObjectA(p->Handle(), info) ? info.bmWidth : 0;
}

long pictureHeightPx(long layer) {
    Picture* p = LayerImagePicture(layer);
    platform::BITMAP info;
    return p && p->Handle() && platform::GetObjectA(p->Handle(), info) ? info.bmHeight : 0;
}

// The stored placement is a real one: read from a world file or GeoTIFF tags (or rewritten by a
// coordinate conversion), not the zeros an image without any placement keeps.
bool hasStoredPlacement(const model::LayerImageState& img) {
    return img.HasWorldFile && std::isfinite(img.StoredLeft) && std::isfinite(img.StoredTop) &&
           std::isfinite(img.StoredRight) && std::isfinite(img.StoredBottom) &&
           img.StoredRight > img.StoredLeft && img.StoredTop > img.StoredBottom;
}

// The table beside an image is its own when it has the control-point layout.
bool isControlPointTable(long layer) {
    const model::LayerDbfState& t = LayerTable[layer].Table;
    static const char* const names[] = {"ID", "SRC_X", "SRC_Y", "DIS_X", "DIS_Y"};
    if (t.FieldCount < 5 || static_cast<int>(t.Fields.size()) <= 5) return false;
    for (int k = 1; k <= 5; ++k) {
        std::string name = t.Fields[static_cast<std::size_t>(k)].FieldName;
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (lower(name) != lower(names[k - 1])) return false;
    }
    return true;
}

void refuseFootprintFiles(long layer, const std::string& path, int code) {
    LayerTable[layer].LoadState = model::LayerNotLoaded;
    ImageIOOk = code != 0 ? code : 1;
    LogMessage(" *** The image " + model::GetFileTitle(path) +
               " cannot be loaded: " + model::GetFileTitle(model::ChangeFileExt(path, "shp")) +
               " or its table belongs to another data set *** ");
}

// Opens the table of the image's footprint files, or creates the control-point table when there is
// none; a table of another layout is never replaced.
void openControlPointTable(long layer, const std::string& path) {
    LayerRecord& rec = LayerTable[layer];
    const std::string dbf = model::findSiblingFile(path, "dbf");
    if (model::FileExists(dbf)) {
        model::OpenDbf(layer, dbf);
        if (model::DbfError != 0 || !isControlPointTable(layer)) {
            const int code = model::DbfError;
            model::CloseDbf(layer);
            refuseFootprintFiles(layer, path, code);
            return;
        }
    } else {
        model::CreateRectifyDbf(layer, model::ChangeFileExt(path, "shp"));
        if (model::DbfError == 0) model::CloseDbf(layer);
        if (model::DbfError == 0) model::OpenDbf(layer, model::ChangeFileExt(path, "dbf"));
        if (model::DbfError != 0) {
            rec.LoadState = model::LayerNotLoaded;
            ImageIOOk = model::DbfError;
            return;
        }
    }
    rec.LoadState = model::LayerImageLoaded;
}

} // namespace

void ClearImageLayers() {
    ImageIOOk = 0;
    ControlPoints = {};
    ControlPointCount = 0;
}

Picture* LayerImagePicture(long layer) {
    if (!model::IsLayerSlot(layer)) return nullptr;
    auto* p = dynamic_cast<ImageLayerPicture*>(LayerTable[layer].Image.Picture.get());
    return p ? &p->Image : nullptr;
}

double PictureHimetricWidth(long layer) {
    return himetric(pictureWidthPx(layer), screenMetrics().dpiX());
}

double PictureHimetricHeight(long layer) {
    return himetric(pictureHeightPx(layer), screenMetrics().dpiY());
}

void SetLayerBitmapInfo(long layer, const platform::BITMAP& info) {
    if (!model::IsLayerSlot(layer)) return;
    model::BitmapDesc& d = LayerTable[layer].Image.BitmapInfo;
    d.Type = info.bmType;
    d.Width = info.bmWidth;
    d.Height = info.bmHeight;
    d.WidthBytes = info.bmWidthBytes;
    d.Planes = info.bmPlanes;
    d.BitsPixel = info.bmBitsPixel;
    d.Bits = info.bmBits;
}

namespace {

void readBitmapInfo(long layer) {
    Picture* p = LayerImagePicture(layer);
    platform::BITMAP info;
    if (p && p->Handle() && platform::GetObjectA(p->Handle(), info)) SetLayerBitmapInfo(layer, info);
}

// The picture step of a load; false when the picture could not be read.
bool loadPicture(long layer, const std::string& path, ImageLayerPicture& picture) {
    if (model::GetFileExt(path) != "tif") {
        if (GdipStarted) LoadPictureGdip(picture.Image, path);
        if (!picture.Image.Handle()) picture.Image = LoadPicture(path);
        if (!picture.Image.Handle()) return false;
        readBitmapInfo(layer);
        return true;
    }
    model::ReadTiffInfo(path);
    const bool tagsRead = model::TiffReadFailed == 0;
    const bool ownReader = tagsRead && lower(model::TiffInfo.Software).find("idl") != std::string::npos;
    if (ownReader) {
        LoadTiffImageLayer(layer, path);
        if (model::TiffReadFailed != 0) return false;
    } else if (GdipStarted) {
        LoadPictureGdip(picture.Image, path);
        if (!picture.Image.Handle()) {
            LoadTiffImageLayer(layer, path);
            if (model::TiffReadFailed != 0) return false;
        } else {
            readBitmapInfo(layer);
        }
    }
    // The placement tags of this file only: a failed read leaves the previous file's tags.
    if (tagsRead && model::TiffInfo.HasTiePoint) SetImageFromGeoTiff(layer);
    return true;
}

} // namespace

void LoadImagePicture(long layer, const std::string& path) {
    ImageIOOk = 0;
    if (!model::IsLayerSlot(layer)) {
        ImageIOOk = 1;
        return;
    }
    LayerRecord& rec = LayerTable[layer];
    model::LayerImageState& img = rec.Image;
    img.HasWorldFile = false;
    img.BitmapInfo = model::BitmapDesc{};
    auto picture = std::make_shared<ImageLayerPicture>();
    img.Picture = picture;
    try {
        if (!loadPicture(layer, path, *picture)) throw std::runtime_error("picture");
        img.WidthPx = img.BitmapInfo.Width;
        img.HeightPx = img.BitmapInfo.Height;
        ReadImageWorldFile(layer, path);
        OpenImageShapeLayer(layer, path);
        rec.Path = path;
        if (rec.LoadState != model::LayerImageLoaded) {
            img.PictureLoaded = false;
            if (ImageIOOk == 0) ImageIOOk = 1;
            return;
        }
        UpdateImageFootprint(layer);
        if (img.HasWorldFile) {
            ResetImagePlacement(layer);
            // The footprint must follow the placement just taken, not the box the .shp header held.
            UpdateImageFootprint(layer);
        } else {
            RectifyImageLayer(layer);
        }
        img.PictureLoaded = true;
        img.PictureModified = false;
    } catch (const std::exception&) {
        ImageIOOk = 1;
        img.PictureLoaded = false;
    }
}

void SetImageFromGeoTiff(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerImageState& img = LayerTable[layer].Image;
    const model::TiffInfoRecord& t = model::TiffInfo;
    img.HasWorldFile = t.HasTiePoint;
    img.StoredLeft = t.TiePoint[3];
    img.StoredTop = t.TiePoint[4];
    img.StoredRight = img.StoredLeft + static_cast<double>(t.ImageWidth) * t.PixelScale[0];
    img.StoredBottom = img.StoredTop - static_cast<double>(t.ImageLength) * t.PixelScale[1];
}

void ReadImageWorldFile(long layer, const std::string& path) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerImageState& img = LayerTable[layer].Image;
    ReadWorldFile(path, img.StoredLeft, img.StoredTop, img.StoredRight, img.StoredBottom, img.WidthPx,
                  static_cast<double>(img.HeightPx), img.HasWorldFile);
}

bool SaveImageWorldFile(long layer, const std::string& path) {
    if (!model::IsLayerSlot(layer)) return false;
    LayerRecord& rec = LayerTable[layer];
    if (rec.Shape.WorkShapeType != model::ShapeTypeCode::RasterImage) return false;
    const model::ShpFileHeader& h = rec.Shape.ShpHeader;
    if (!WriteWorldFile(path, h.Xmin, h.Ymax, h.Xmax, h.Ymin, rec.Image.WidthPx,
                        static_cast<double>(rec.Image.HeightPx)))
        return false;
    rec.Image.HasWorldFile = true;
    return true;
}

std::string SaveImageLayerPicture(long layer, const std::string& path) {
    ImageIOOk = 0;
    if (!model::IsLayerSlot(layer) ||
        LayerTable[layer].Shape.ShpHeader.ShapeType != model::ShapeTypeCode::RasterImage) {
        ImageIOOk = 1;
        return path;
    }
    Picture* picture = LayerImagePicture(layer);
    if (!picture || !picture->Handle()) {
        ImageIOOk = 1;
        return path;
    }
    const std::string ext = model::GetFileExt(path);
    if (ext == "gif" || ext == "jpg" || ext == "png" || ext == "tif") {
        SavePictureGdip(*picture, path, 100, 24, 6);
        // An encoder failure is a failed save, not a silent one.
        if (GdipSaveFailed != 0) ImageIOOk = 1;
        return path;
    }
    const std::string bmp = model::ChangeFileExt(path, "bmp");
    if (!SavePicture(*picture, bmp)) ImageIOOk = 1;
    return bmp;
}

void SaveImageLayerAs(long layer, const std::string& path) {
    const std::string written = SaveImageLayerPicture(layer, path);
    if (ImageIOOk == 0 && !SaveImageWorldFile(layer, written)) ImageIOOk = 1;
}

void ResetImagePlacement(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    model::ShpFileHeader& h = rec.Shape.ShpHeader;
    const model::LayerImageState& img = rec.Image;
    if (hasStoredPlacement(img)) {
        h.Xmin = img.StoredLeft;
        h.Ymax = img.StoredTop;
        h.Xmax = img.StoredRight;
        h.Ymin = img.StoredBottom;
    } else {
        h.Xmin = 0;
        h.Ymax = 0;
        h.Xmax = PictureHimetricWidth(layer);
        h.Ymin = -PictureHimetricHeight(layer);
    }
    rec.Image.Rectified = false;
}

void PlaceImageByOffset(long layer, double sx, double sy, double dx, double dy) {
    if (!model::IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    model::ShpFileHeader& h = rec.Shape.ShpHeader;
    h.Xmin = dx - sx;
    h.Ymax = dy - sy;
    h.Xmax = PictureHimetricWidth(layer) + h.Xmin;
    h.Ymin = h.Ymax - PictureHimetricHeight(layer);
    rec.Image.Rectified = true;
}

void ScaleImageExtent(long layer, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!model::IsLayerSlot(layer)) return;
    model::ShpFileHeader& h = LayerTable[layer].Shape.ShpHeader;
    if (x2 != x1) {
        const double r = std::fabs(x3 - x1) / std::fabs(x2 - x1);
        if (x2 <= x1) {
            h.Xmax = x1 + (h.Xmax - x1) * r;
            h.Xmin = x3 - (x2 - h.Xmin) * r;
        } else {
            h.Xmin = x1 - (x1 - h.Xmin) * r;
            h.Xmax = x3 + (h.Xmax - x2) * r;
        }
    }
    if (y2 == y1) return;
    const double s = std::fabs(y3 - y1) / std::fabs(y2 - y1);
    if (y2 >= y1) {
        h.Ymin = y1 - (y1 - h.Ymin) * s;
        h.Ymax = y3 + (h.Ymax - y2) * s;
    } else {
        h.Ymax = y1 + (h.Ymax - y1) * s;
        h.Ymin = y3 - (y2 - h.Ymin) * s;
    }
}

void UpdateImageFootprint(long layer) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerShpState& s = LayerTable[layer].Shape;
    if (s.Features.empty() || s.Features[0].Parts.empty() || s.Features[0].Parts[0].Points.size() < 5)
        model::NewImageFootprint(layer);
    const model::ShpFileHeader& h = s.ShpHeader;
    auto& ring = s.Features[0].Parts[0].Points;
    ring[0] = {h.Xmin, h.Ymax};
    ring[1] = {h.Xmax, h.Ymax};
    ring[2] = {h.Xmax, h.Ymin};
    ring[3] = {h.Xmin, h.Ymin};
    ring[4] = {h.Xmin, h.Ymax};
    model::RecalcFeatureExtent(layer, 0);
}

void OpenImageShapeLayer(long layer, const std::string& path) {
    if (!model::IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    rec.LoadState = model::LayerNotLoaded;
    const std::string shp = model::findSiblingFile(path, "shp");
    if (model::FileExists(shp)) {
        model::OpenShapeLayer(layer, shp);
        rec.Path = path;
        if (model::ShpIOError != 0 || rec.Shape.ShpHeader.ShapeType != model::ShapeTypeCode::RasterImage) {
            // Another data set's shapefile of this name: left exactly as it is.
            refuseFootprintFiles(layer, path, model::ShpIOError);
            return;
        }
        openControlPointTable(layer, path);
        return;
    }
    // Without a .shp, a stray .shx or .dbf of that name belongs to something else: creating the
    // footprint files would replace them.
    if (model::FileExists(model::findSiblingFile(path, "shx")) ||
        model::FileExists(model::findSiblingFile(path, "dbf"))) {
        refuseFootprintFiles(layer, path, 1);
        return;
    }
    const long temp = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(temp)) {
        rec.LoadState = model::LayerNotLoaded;
        ImageIOOk = 1;
        return;
    }
    {
        model::LayerBusyGuard busy(temp, "Make New Image Shape File");
        const std::string newShp = model::ChangeFileExt(path, "shp");
        model::CreateShapeFile(temp, newShp, model::ShapeTypeCode::RasterImage);
        const int shpError = model::ShpIOError;
        if (shpError == 0) model::CreateRectifyDbf(temp, newShp);
        model::CloseShapeFiles(temp);
        model::CloseDbf(temp);
        busy.release();
        model::ClearLayerRecord(temp);
        if (shpError != 0) {
            rec.LoadState = model::LayerNotLoaded;
            ImageIOOk = shpError;
            return;
        }
    }
    model::OpenShapeLayer(layer, model::ChangeFileExt(path, "shp"));
    rec.Path = path;
    if (model::ShpIOError != 0) {
        rec.LoadState = model::LayerNotLoaded;
        ImageIOOk = model::ShpIOError;
        return;
    }
    if (rec.Shape.ShpHeader.ShapeType != model::ShapeTypeCode::RasterImage) return;
    rec.LoadState = model::LayerShapeLoaded;
    model::SaveShapeLayer(layer, model::ChangeFileExt(path, "shp"));
    openControlPointTable(layer, path);
}

void ReadControlPoints(long layer) {
    ControlPointCount = 0;
    if (!model::IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    if (rec.Table.FieldCount < 5) return;
    const long last =
        std::min<long>(rec.Shape.FeatureCount, static_cast<long>(rec.Shape.Features.size()) - 1);
    for (long r = 1; r <= last && ControlPointCount < 2; ++r) {
        if (rec.Shape.Features[static_cast<std::size_t>(r)].ShapeType == 0) continue;
        // A feature without its table row has no control point (the buffer would keep another row).
        if (r - 1 >= rec.Table.RecordCount) continue;
        model::ReadDbfRecord(layer, r - 1);
        ControlPoint& p = ControlPoints[static_cast<std::size_t>(ControlPointCount)];
        p.SrcX = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(layer, 2));
        p.SrcY = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(layer, 3));
        p.DisX = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(layer, 4));
        p.DisY = platform::ParseLocaleNumberLenient(model::GetDbfFieldText(layer, 5));
        ++ControlPointCount;
    }
}

void RectifyImageLayer(long layer) {
    if (!model::IsLayerSlot(layer) || LayerTable[layer].LoadState != model::LayerImageLoaded) return;
    model::LayerBusyGuard busy(layer, "Rectify Image Layer");
    ReadControlPoints(layer);
    if (ControlPointCount == 0) {
        ResetImagePlacement(layer);
    } else {
        const ControlPoint& p = ControlPoints[0];
        PlaceImageByOffset(layer, p.SrcX, p.SrcY, p.DisX, p.DisY);
        if (ControlPointCount >= 2) {
            const ControlPoint& q = ControlPoints[1];
            // Where Q lies after the translation, and where it belongs.
            ScaleImageExtent(layer, p.DisX, p.DisY, q.SrcX + p.DisX - p.SrcX, q.SrcY + p.DisY - p.SrcY,
                             q.DisX, q.DisY);
        }
    }
    UpdateImageFootprint(layer);
    UpdateRectifyMenus(layer);
    SaveImageWorldFile(layer, LayerTable[layer].Path);
}

void UnRectifyImageLayer(long layer) {
    if (!model::IsLayerSlot(layer) || LayerTable[layer].LoadState != model::LayerImageLoaded) return;
    model::LayerBusyGuard busy(layer, "UnRectify Image Layer");
    ResetImagePlacement(layer);
    UpdateImageFootprint(layer);
    UpdateRectifyMenus(layer);
}

void AutoBalanceImage(long layer) {
    Picture* picture = LayerImagePicture(layer);
    if (!picture || !picture->Handle()) return;
    platform::HDC memDC = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    GdiSelectIntoMemDC(picture->Handle(), memDC, previous, info);
    SetLayerBitmapInfo(layer, info);
    DibBuffer pixels;
    Dib24Info header;
    DibGetBits(memDC, picture->Handle(), pixels, info, header);
    const std::size_t width = static_cast<std::size_t>(std::max(info.bmWidth, 0));
    const std::size_t rows = static_cast<std::size_t>(std::max(pixels.rows, 0));
    const std::size_t stride = static_cast<std::size_t>(std::max(pixels.stride, 0));
    if (pixels.bytes.size() >= rows * stride && width > 0 && rows > 0) {
        // Only the image's own pixels count: the row padding is not a pixel.
        std::array<double, 256> hist{};
        double n = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* p = pixels.bytes.data() + r * stride;
            for (std::size_t c = 0; c < width; ++c, p += 3) {
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[0] = p[1] = p[2] = 255;
                const int grey = static_cast<int>(std::nearbyint((p[0] + p[1] + p[2]) / 3.0));
                hist[static_cast<std::size_t>(grey)] += 1;
                n += 1;
            }
        }
        std::array<std::uint8_t, 256> map{};
        double sum = 0;
        for (std::size_t k = 0; k < 256; ++k) {
            sum += hist[k];
            map[k] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(sum / n * 255.0), 0.0, 255.0));
        }
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* p = pixels.bytes.data() + r * stride;
            for (std::size_t b = 0; b < width * 3; ++b)
                p[b] = map[p[b]];
        }
        DibSetBits(memDC, pixels, header);
    }
    GdiReleaseMemDC(memDC, previous);
}

void MoveImageCorner(long layer, long feature, long part, long vertex, double x, double y, int axisFlags) {
    if (!model::IsLayerSlot(layer)) return;
    model::LayerShpState& s = LayerTable[layer].Shape;
    if (s.WorkShapeType != model::ShapeTypeCode::RasterImage) return;
    if (feature < 0 || feature > s.FeatureCount || feature >= static_cast<long>(s.Features.size())) return;
    model::ShpFeature& f = s.Features[static_cast<std::size_t>(feature)];
    if (part < 0 || part >= static_cast<long>(f.Parts.size())) return;
    auto& points = f.Parts[static_cast<std::size_t>(part)].Points;
    if (vertex < 0 || vertex >= static_cast<long>(points.size())) return;
    if (axisFlags & 1) points[static_cast<std::size_t>(vertex)].X = x;
    if (axisFlags & 2) points[static_cast<std::size_t>(vertex)].Y = y;
    // A moved control point no longer fits the rectification it came from.
    LayerTable[layer].Image.Rectified = false;
    UpdateRectifyMenus(layer);
    model::RecalcFeatureExtent(layer, feature);
    model::RecalcLayerExtent(layer);
}

} // namespace view
