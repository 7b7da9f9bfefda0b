/*
 * Turns the image settings into a pixel size and saves the map at that size. SaveMapImage draws on
 * an off-screen canvas by pointing the shared drawing output at it, then writes the image and its
 * world file. The canvas must exist before the output is switched, and the window extent must be
 * read before the screen returns. ScreenAgain undoes the switch on each way out after that point.
 */
#include "view/save_image.h"

#include "model/number_services.h"
#include "model/path_services.h"
#include "model/world_file.h"
#include "platform/vb_runtime.h"
#include "view/drawing_layer.h"
#include "view/drawing_pass.h"
#include "view/image_codecs.h"
#include "view/labels.h"
#include "view/map_view_state.h"

#include <algorithm>
#include <cmath>

namespace view {

namespace {

// Portrait width and height in pixels of A0..A6 at 96 dots per inch, as the paper table gives them.
constexpr long PaperPixels[7][2] = {{3179, 4493}, {2245, 3179}, {1588, 2245}, {1123, 1588},
                                    {794, 1123},  {559, 794},   {397, 559}};

// JPEG quality and the TIFF colour depth and compression code handed to the encoders.
constexpr int ImageColourDepth = 24;
constexpr int ImageCompression = 6;

long rounded(double v) {
    return static_cast<long>(std::nearbyint(v));
}

// The screen gets its window back when the saving ends, also by an exception.
struct ScreenAgain {
    ~ScreenAgain() {
        // The output leaves the canvas before the canvas is freed, so it does not go on pointing
        // at something already released.
        SetOutputTarget(OutputScreen, MapViewState.MapScale, 0, 0);
        FreeGrphCanvas();
    }
};

} // namespace

void InitSaveImageSettings() {
    SaveImageSettings = SaveImageSettingsRecord{};
}

SaveImageSize GetSaveImageSize() {
    const SaveImageSettingsRecord& s = SaveImageSettings;
    SaveImageSize size;
    // Held to 0..255 so that the narrowing to one byte cannot wrap.
    size.Quality = static_cast<std::uint8_t>(std::clamp(rounded(s.Quality), 0L, 255L));
    size.Orientation = s.Orientation;
    size.PaperSize = s.PaperSize;
    size.EdgeCoordinates = s.EdgeCoordinates;
    // Width and Height are still 0 here, which SaveMapImage takes as nothing to save.
    if (s.Orientation != 1 && s.Orientation != 2) return size;
    // PaperSize is unsigned, so this one test keeps the table index within 0..6; each larger value
    // means the custom size.
    if (s.PaperSize <= 6) {
        size.Width = PaperPixels[s.PaperSize][0];
        size.Height = PaperPixels[s.PaperSize][1];
        // A4 landscape, for example, turns 794 x 1123 into 1123 x 794.
        if (s.Orientation == 2) std::swap(size.Width, size.Height);
    } else {
        size.Width = rounded(s.CustomWidth);
        size.Height = rounded(s.CustomHeight);
    }
    return size;
}

std::string SaveImageSizeText() {
    const SaveImageSize size = GetSaveImageSize();
    return "Width  = " + std::to_string(size.Width) + " Pixels\r\nHeight = " + std::to_string(size.Height) +
           " Pixels";
}

// Out-of-range entries are moved to the nearest limit rather than refused: 5 gives 10 and 250
// gives 100.
double QualityFromText(const std::string& text) {
    return std::clamp(platform::ParseLocaleNumberLenient(model::KeepNumberChars(text)), 10.0, 100.0);
}

double CustomSideFromText(const std::string& text) {
    return std::max(platform::ParseLocaleNumberLenient(model::KeepNumberChars(text)), 100.0);
}

std::string SavedImageName(const std::string& chosen) {
    const std::string ext = model::GetFileExt(chosen);
    // Only these exact extensions pass; "map.jpeg" is not among them and is saved as "map.bmp".
    if (ext == "gif" || ext == "jpg" || ext == "png" || ext == "tif") return chosen;
    return model::ChangeFileExt(chosen, "bmp");
}

void DrawMapTitleLines(const std::string& title) {
    DrawRotatedText(10, 10, title, 0, MapTextSize, true, false, MapTextFont, 0);
    DrawRotatedText(10, 30, "Scale      = 1 : " + platform::FormatNumber(MapViewState.MapScale, "#,0"), 0,
                    MapTextSize, true, false, MapTextFont, 0);
}

std::string SaveMapImage(const std::string& path, const std::string& title) {
    const SaveImageSize size = GetSaveImageSize();
    if (size.Width <= 0 || size.Height <= 0) return {};
    CreateGrphCanvas(static_cast<std::int32_t>(size.Width), static_cast<std::int32_t>(size.Height));
    if (!GrphInUse.Canvas) return {};
    // Created only once the canvas exists, so the two early returns above leave the output alone.
    ScreenAgain screenAgain;
    SetOutputTarget(OutputImage, SaveImageSettings.ImageMapScale, static_cast<double>(size.Width),
                    static_cast<double>(size.Height));
    DrawMapTitleLines(title);
    if (size.EdgeCoordinates) DrawEdgeCoordinates(0, MapTextSize, true, false, MapTextFont);

    const std::string name = SavedImageName(path);
    // Bitmaps are written by SavePicture, which reports failure by its result; the other formats
    // go through the encoder, whose outcome is read from GdipSaveFailed.
    if (model::GetFileExt(name) != "bmp") {
        SavePictureGdip(CanvasPicture, name,
                        static_cast<std::int32_t>(std::nearbyint(SaveImageSettings.Quality)),
                        ImageColourDepth, ImageCompression);
        if (GdipSaveFailed != 0) return {};
    } else if (!SavePicture(CanvasPicture, name)) {
        return {};
    }
    // The window of the image, not of the screen: read while the output is still the image.
    const MapWindowExtentRecord& w = MapViewState.MapWindowExtent;
    // The image is on disk by now, so an empty result from this step does not mean that no image
    // was written.
    if (!model::WriteWorldFile(name, w.Left, w.Top, w.Right, w.Bottom, size.Width,
                               static_cast<double>(size.Height)))
        return {};
    // The caller gets the name really used, whose extension may differ from the one in path.
    return name;
}

} // namespace view
