/*
 * Loads, saves and contrast-balances the pictures of image layers. The picture object lives in the
 * layer's LayerTable entry, and LayerImagePicture is the way the other functions reach it, with
 * null standing for no usable picture. Loading stores a new object in the layer first, then tries
 * the codecs or the TIFF reader and copies the bitmap's description into the layer. Saving reports
 * through model::ImageIOOk, where 0 is success and 1 is failure, and returns the path written,
 * which can differ from the one asked for.
 */
#include "view/image_layers.h"

#include "model/layer_set_save.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/layer_set_save.h"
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
    // At 96 dpi, 96 pixels give 2540, one inch, and 100 pixels give 2645.83, rounded to 2646.
    return std::nearbyint(static_cast<double>(pixels) * 2540.0 / dpi);
}

long pictureWidthPx(long layer) {
    Picture* p = LayerImagePicture(layer);
    platform::BITMAP info;
    // A layer without a picture or bitmap counts as 0 pixels wide, so its HIMETRIC width is 0 as
    // well.
    return p && p->Handle() && platform::GetObjectA(p->Handle(), info) ? info.bmWidth : 0;
}

long pictureHeightPx(long layer) {
    Picture* p = LayerImagePicture(layer);
    platform::BITMAP info;
    return p && p->Handle() && platform::GetObjectA(p->Handle(), info) ? info.bmHeight : 0;
}

} // namespace

Picture* LayerImagePicture(long layer) {
    if (!model::IsLayerSlot(layer)) return nullptr;
    // The table holds the picture by a general type, so the cast gives null both for an empty
    // entry and for an object of another class. The result points into the layer's own object and
    // must not be kept once the layer's picture is replaced.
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
        // The plain loader is the second try, used when GDI+ was not started here or left no
        // bitmap.
        if (GdipStarted) LoadPictureGdip(picture.Image, path);
        if (!picture.Image.Handle()) picture.Image = LoadPicture(path);
        if (!picture.Image.Handle()) return false;
        readBitmapInfo(layer);
        return true;
    }
    model::ReadTiffInfo(path);
    const bool tagsRead = model::TiffReadFailed == 0;
    // Files whose Software tag contains "idl", in any letter case, go straight to
    // LoadTiffImageLayer. If the tags could not be read, this stays false and the file still gets
    // its try through the codecs.
    const bool ownReader = tagsRead && lower(model::TiffInfo.Software).find("idl") != std::string::npos;
    if (ownReader) {
        LoadTiffImageLayer(layer, path);
        if (model::TiffReadFailed != 0) return false;
    } else if (GdipStarted) {
        LoadPictureGdip(picture.Image, path);
        // A TIFF that the codecs cannot open falls back to LoadTiffImageLayer, whose outcome is
        // read from TiffReadFailed.
        if (!picture.Image.Handle()) {
            LoadTiffImageLayer(layer, path);
            if (model::TiffReadFailed != 0) return false;
        } else {
            readBitmapInfo(layer);
        }
    }
    return true;
}

} // namespace

bool LoadLayerPicture(long layer, const std::string& path) {
    if (!model::IsLayerSlot(layer)) return false;
    auto picture = std::make_shared<ImageLayerPicture>();
    // Stored before loading because readBitmapInfo finds the picture through the layer number. The
    // former picture is therefore dropped from the layer even when the load then fails.
    LayerTable[layer].Image.Picture = picture;
    return loadPicture(layer, path, *picture);
}

std::string SaveImageLayerPicture(long layer, const std::string& path) {
    model::ImageIOOk = 0;
    if (!model::IsLayerSlot(layer) ||
        LayerTable[layer].Shape.ShpHeader.ShapeType != model::ShapeTypeCode::RasterImage) {
        model::ImageIOOk = 1;
        return path;
    }
    Picture* picture = LayerImagePicture(layer);
    if (!picture || !picture->Handle()) {
        model::ImageIOOk = 1;
        return path;
    }
    const std::string ext = model::GetFileExt(path);
    if (ext == "gif" || ext == "jpg" || ext == "png" || ext == "tif") {
        // The 100 is used only for jpg, and 24 and 6 only for tif; gif and png ignore the three
        // numbers.
        SavePictureGdip(*picture, path, 100, 24, 6);
        // An encoder failure is a failed save, not a silent one.
        if (GdipSaveFailed != 0) model::ImageIOOk = 1;
        return path;
    }
    // Other extensions are saved as a Windows bitmap under a changed name: photo.jpeg is not in
    // the list above, so it becomes photo.bmp. Callers must go on with the returned path.
    const std::string bmp = model::ChangeFileExt(path, "bmp");
    if (!SavePicture(*picture, bmp)) model::ImageIOOk = 1;
    return bmp;
}

std::string SaveImageLayerAs(long layer, const std::string& path) {
    std::string written;
    model::ImageIOOk = model::SaveImageLayerFilesAs(layer, path, written) ? 0 : 1;
    return written;
}

// Spreads the picture's brightness by histogram equalization: counts the grey level of each pixel,
// turns the running share of pixels into a 256-entry map and sends the colour bytes through it.
// The picture's bitmap is selected into the memory context, so drawing the pixels back changes the
// picture itself.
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
                // Pure black becomes white in the buffer before it is counted, so it adds to level
                // 255 and not to level 0. The map sends 255 to 255, so these pixels end up white.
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
            // With four pixels of grey 10, 10, 50 and 200, level 10 maps to 2/4 x 255 = 127.5,
            // rounded to 128, level 50 to 191 and level 200 to 255. The map never falls as k
            // rises, and n is above 0 because width and rows are.
            map[k] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(sum / n * 255.0), 0.0, 255.0));
        }
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* p = pixels.bytes.data() + r * stride;
            // Blue, green and red are mapped separately, each by its own value and not by the
            // pixel's grey, so hues can shift. Stopping at width x 3 leaves the padding bytes
            // alone.
            for (std::size_t b = 0; b < width * 3; ++b)
                p[b] = map[p[b]];
        }
        DibSetBits(memDC, pixels, header);
    }
    // Runs even when the pixels were skipped, so the bitmap is deselected and the context deleted
    // on both paths.
    GdiReleaseMemDC(memDC, previous);
}

} // namespace view
