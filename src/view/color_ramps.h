#pragma once
// The eight colour ramps (0 elevations from -1200 to 4000, 1 a rainbow, 2..7 light to dark in one hue
// each) and the colour helpers they are made of: channels, RGB to and from hue/luminance/saturation on
// a 0..240 scale, and linear blending. Colours are Longs with red in the low byte.
#include "model/layer_record.h"
#include "model/offset_array.h"
#include "platform/gdi/gdi.h"
#include "view/picture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace view {

// Hue 0 red, 40 yellow, 80 green, 120 cyan, 160 blue, 200 magenta (160 for a grey); all 0..240.
struct HlsColor {
    std::int16_t Hue = 0;
    std::int16_t Saturation = 0;
    std::int16_t Luminance = 0;
};

struct ColorRamp {
    std::int16_t First = 0;
    std::int16_t Last = 0;
    std::int16_t Step = 0;
    model::OffsetArray<std::int32_t> Colors; // First..Last
};

// Built once at start-up by InitColorRamps and never changed afterwards.
inline std::array<ColorRamp, 8> ColorRamps;

// The choice of the colour-ramp window: open while it is shown; cancelled unless closed with OK; the
// option chosen (0 no ramp, 1..7 the ramp of that number).
inline bool ColorRampsOpen = false;
inline bool ColorRampCancel = false;
inline int ColorRampIndex = 0;

// Empties the ramp table and resets the window's choice (start-up state).
void ClearColorRamps();

int RedOf(std::int32_t c);
int GreenOf(std::int32_t c);
int BlueOf(std::int32_t c);
int MaxInteger(int a, int b);
int MinInteger(int a, int b);
// The three low bytes of c, red first (the TIFF reader places pixels with it).
void LongToRgbTriple(model::RgbTriplet& triple, std::int32_t c);

void RgbToHls(HlsColor& hls, std::int32_t c);
// Note the argument order: hue, saturation, luminance.
std::int32_t HlsToRgb(int hue, int saturation, int luminance);
int HueToRgb(int magic1, int magic2, int hue);
std::int32_t BlendColor(std::int32_t c1, std::int32_t c2, float t);

void InitColorRamps();
void BuildElevationRamp();
void BuildRainbowRamp();
void BuildSingleHueRamps();

// Colour of the elevation ramp at h, h limited to -1200..4000.
std::int32_t ElevationColor(int h);
// The elevation whose ramp colour is c, or else the nearest one in hue + saturation + luminance.
int ColorToElevation(std::int32_t c);
// Fills entries 1..upper bound of colours from ramp k: fewer entries than the ramp sample it evenly
// and end on its last colour, more entries spread it out with blends between. Entry 0 is kept.
void StretchRampColors(std::vector<long>& colours, int k);

// A picture box's drawing surface for the ramp previews: its persistent image selected into a memory
// device context, in pixels.
struct RampPicture {
    Picture Image;
    platform::HDC hdc = 0;
    platform::HGDIOBJ OldBitmap = 0;
    std::int32_t ScaleWidth = 0;
    std::int32_t ScaleHeight = 0;
    RampPicture() = default;
    RampPicture(const RampPicture&) = delete;
    RampPicture& operator=(const RampPicture&) = delete;
    ~RampPicture();
};

// White back colour, the given size, cleared.
void PrepareRampPicture(RampPicture& picture, std::int32_t width, std::int32_t height);
// Clears the picture and draws ramp k as vertical lines across its width; nothing for k above 7.
void DrawColorRamps(int k, RampPicture& picture);

} // namespace view
