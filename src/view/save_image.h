#pragma once
// Saving the map as an image: the settings that the Save Images Setup window (frmSavImg) chooses for
// the rest of the run, the picture size they give, and the drawing of the map on an off-screen canvas
// of that size, written as an image with the world file that places it on the map.
#include <cstdint>
#include <string>

namespace view {

// PaperSize values 0..6 are A0..A6; 7 is the custom size.
inline constexpr int PaperCustom = 7;

struct SaveImageSettingsRecord {
    double Quality = 80;              // JPEG quality, 10..100
    std::uint8_t Orientation = 1;     // 1 portrait, 2 landscape
    std::uint8_t PaperSize = 4;       // A4
    bool Cancelled = false;           // true from the window's opening until OK
    double ImageMapScale = 0;         // the scale denominator typed in the window
    double CustomWidth = 794;         // pixels, at least 100
    double CustomHeight = 1123;       // pixels, at least 100
    std::uint8_t EdgeCoordinates = 1; // 1: the map edges carry their coordinates
};
inline SaveImageSettingsRecord SaveImageSettings;

struct SaveImageSize {
    std::uint8_t Quality = 0;
    std::uint8_t Orientation = 0;
    int PaperSize = 0;
    long Width = 0; // pixels
    long Height = 0;
    std::uint8_t EdgeCoordinates = 0;
};

// The start-up settings: quality 80, A4 portrait, custom 794 x 1123, edge coordinates on.
void InitSaveImageSettings();
// The picture size of the current settings: the paper table at 96 dots per inch (landscape swaps
// the sides of A0..A6, never of the custom size); an orientation other than 1 or 2 gives 0 x 0.
SaveImageSize GetSaveImageSize();
// The size text of the setup window: "Width  = w Pixels" CR LF "Height = h Pixels".
std::string SaveImageSizeText();

// The typed quality: number characters only, read in the locale, held to 10..100.
double QualityFromText(const std::string& text);
// A typed custom side: number characters only, read in the locale, at least 100.
double CustomSideFromText(const std::string& text);

// The name an image is saved under: the chosen name for gif, jpg, png and tif (any letter case),
// otherwise the name with the extension "bmp" (a Windows bitmap).
std::string SavedImageName(const std::string& chosen);

// Draws the map on a canvas of GetSaveImageSize() at the scale ImageMapScale about the screen's
// centre, with title at (10, 10), the scale line at (10, 30) and, when asked for, the edge
// coordinates; writes it to SavedImageName(path) and its world file beside it. The screen gets back
// exactly its window whatever happens. Returns the name written, or "" when nothing could be
// created or written (the canvas, the image or its world file).
std::string SaveMapImage(const std::string& path, const std::string& title);

// The font, size and colour of the title and scale lines of printed and saved maps.
inline constexpr const char* MapTextFont = "Times New Roman";
inline constexpr std::uint8_t MapTextSize = 12;
// Title at (10, 10) and "Scale      = 1 : " with the map scale at (10, 30) on the drawing target.
void DrawMapTitleLines(const std::string& title);

} // namespace view
