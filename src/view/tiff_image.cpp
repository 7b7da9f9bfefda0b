// Height images drawn by the system's own TIFF reader: every sample coloured with the elevation
// ramp, composed in one 24-bit buffer and written to the picture with one DIB transfer.
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/tiff_reader.h"
#include "view/color_ramps.h"
#include "view/gdi_wrappers.h"
#include "view/image_layers.h"

namespace view {

// Draws the layer's height image into its picture. TiffReadFailed is cleared first and set to 1 on
// each early return; a row read that fails later leaves the picture empty instead.
void LoadTiffImageLayer(long layer, const std::string& path) {
    model::TiffReadFailed = 0;
    if (!model::IsLayerSlot(layer) || !model::FileExists(path) || model::GetFileExt(path) != "tif") {
        model::TiffReadFailed = 1;
        return;
    }
    model::LayerImageState& img = model::LayerTable[layer].Image;
    img.Pixels.clear();
    model::BinaryReader file;
    // The order matters: the layout check reads TiffInfo, which is filled by parsing the header,
    // and an empty problem text lets the load go on.
    if (!file.open(path) || file.size() == 0 || !model::ParseTiffHeader(file) ||
        !model::TiffPixelLayoutProblem(model::TiffInfo, file.size()).empty()) {
        model::TiffReadFailed = 1;
        return;
    }
    // A picture object of the right type is kept and refilled; with none, or one of another type,
    // the layer gets a new one.
    auto picture = std::dynamic_pointer_cast<ImageLayerPicture>(img.Picture);
    if (!picture) {
        picture = std::make_shared<ImageLayerPicture>();
        img.Picture = picture;
    }
    const auto width = static_cast<std::int32_t>(model::TiffInfo.ImageWidth);
    const auto length = static_cast<std::int32_t>(model::TiffInfo.ImageLength);
    GdiNewPicture(picture->Image, width, length);
    if (!picture->Image.Handle()) {
        model::TiffReadFailed = 1;
        return;
    }
    platform::HDC memDC = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    GdiSelectIntoMemDC(picture->Image.Handle(), memDC, previous, info);
    SetLayerBitmapInfo(layer, info);
    DibBuffer pixels;
    Dib24Info header;
    DibInit24(pixels, info, header);
    const bool read = model::ReadTiffRows(file, [&](long r, const std::vector<long>& values) {
        // The buffer is bottom-up: file row r is buffer row length - 1 - r.
        std::uint8_t* row = pixels.bytes.data() + static_cast<std::size_t>(length - 1 - r) *
                                                      static_cast<std::size_t>(pixels.stride);
        for (std::size_t c = 0; c < values.size(); ++c) {
            model::RgbTriplet rgb;
            // The low 16 bits are taken as a signed height, so a sample of 65526 is coloured as
            // -10.
            LongToRgbTriple(rgb, ElevationColor(static_cast<std::int16_t>(values[c] & 0xFFFF)));
            // A 24-bit DIB stores blue first, three bytes a pixel: column 2 starts at byte 6.
            row[3 * c] = rgb.Blue;
            row[3 * c + 1] = rgb.Green;
            row[3 * c + 2] = rgb.Red;
        }
    });
    if (read) DibSetBits(memDC, pixels, header);
    // GDI cannot delete a bitmap that is still selected into a DC, so the release comes before the
    // reset.
    GdiReleaseMemDC(memDC, previous);
    if (!read) picture->Image.reset();
}

} // namespace view
