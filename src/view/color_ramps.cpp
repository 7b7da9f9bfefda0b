/*
 * Computes eight tables of colours from steps in hue, saturation and luminance, then serves them
 * as single lookups, as palettes of a requested length and as preview pictures. The builders write
 * the shared ColorRamps table through HlsToRgb, and the elevation builder also fills the gaps
 * between its key colours with BlendColor. InitColorRamps has to run before the readers are
 * useful: on an empty ramp the lookups return 0 and the stretching leaves its output alone.
 * ColorToElevation goes the other way, comparing colours by their RgbToHls values. For a preview,
 * PrepareRampPicture must first create the surface that DrawColorRamps paints on.
 */
#include "view/color_ramps.h"

#include "platform/vb_runtime.h"
#include "view/gdi_wrappers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace view {

using platform::RoundHalfEven;

namespace {
int roundInt(double x) {
    return static_cast<int>(RoundHalfEven(x));
}
// The clamp matters even for ordinary colours: HlsToRgb brings a full channel to 255.5, which
// rounds to 256 and would otherwise spill into the next channel's byte.
std::int32_t rgb(int r, int g, int b) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}
} // namespace

int RedOf(std::int32_t c) {
    return c & 255;
}
int GreenOf(std::int32_t c) {
    return (c >> 8) & 255;
}
int BlueOf(std::int32_t c) {
    return (c >> 16) & 255;
}
int MaxInteger(int a, int b) {
    return a > b ? a : b;
}
int MinInteger(int a, int b) {
    return a < b ? a : b;
}

void LongToRgbTriple(model::RgbTriplet& triple, std::int32_t c) {
    triple.Red = static_cast<std::uint8_t>(RedOf(c));
    triple.Green = static_cast<std::uint8_t>(GreenOf(c));
    triple.Blue = static_cast<std::uint8_t>(BlueOf(c));
}

// Luminance and saturation are scaled to 0..240, and hue is measured from the strongest channel. A
// grey has no strongest channel, so it keeps saturation 0 and hue 160 and skips the divisions by
// mx - mn, which would be by zero.
void RgbToHls(HlsColor& hls, std::int32_t c) {
    const double r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = ((mx + mn) * 240 + 255) / 510;
    double s = 0, h = 160;
    if (mx != mn) {
        s = l <= 120 ? ((mx - mn) * 240 + 0.5) / (mx + mn) : ((mx - mn) * 240 + 0.5) / (510 - mx - mn);
        const double dr = ((mx - r) * 40 + 0.5) / (mx - mn);
        const double dg = ((mx - g) * 40 + 0.5) / (mx - mn);
        const double db = ((mx - b) * 40 + 0.5) / (mx - mn);
        if (r == mx)
            h = db - dg;
        else if (g == mx)
            h = 80 + dr - db;
        else
            h = 160 + dg - dr;
        // Red strongest with more blue than green gives a negative hue: magenta (255, 0, 255)
        // yields -40, which becomes 200.
        if (h < 0) h += 240;
    }
    hls.Hue = static_cast<std::int16_t>(roundInt(h));
    hls.Saturation = static_cast<std::int16_t>(roundInt(s));
    hls.Luminance = static_cast<std::int16_t>(roundInt(l));
}

// One channel's level as a trapezoid over the hue circle: rising from magic1 to magic2 over 0..40,
// flat to 120, falling back until 160, then magic1. The hue is wrapped only once, which covers the
// offsets of 80 that HlsToRgb adds to or takes from a hue in 0..240.
int HueToRgb(int magic1, int magic2, int hue) {
    if (hue < 0)
        hue += 240;
    else if (hue > 240)
        hue -= 240;
    if (hue < 40) return roundInt((static_cast<double>(magic2 - magic1) * hue + 20) / 40 + magic1);
    if (hue < 120) return magic2;
    if (hue >= 160) return magic1;
    return roundInt((static_cast<double>(160 - hue) * (magic2 - magic1) + 20) / 40 + magic1);
}

std::int32_t HlsToRgb(int hue, int saturation, int luminance) {
    const double h = hue, s = saturation, l = luminance;
    if (saturation == 0) {
        int g = roundInt(l * 255 / 240);
        return rgb(g, g, g);
    }
    // m2 is the strongest channel's level and m1 the weakest, placed evenly about the luminance.
    // For hue 0, saturation 240, luminance 120 they are 240 and 0, which gives pure red.
    int m2 = l <= 120 ? roundInt((l * (240 + s) + 120) / 240) : roundInt(l + s - (l * s + 120) / 240);
    int m1 = 2 * luminance - m2;
    int r = roundInt((HueToRgb(m1, m2, roundInt(h + 80)) * 255.0 + 120) / 240);
    int g = roundInt((HueToRgb(m1, m2, hue) * 255.0 + 120) / 240);
    int b = roundInt((HueToRgb(m1, m2, roundInt(h - 80)) * 255.0 + 120) / 240);
    return rgb(r, g, b);
}

// Weights at or beyond either end return that end's colour unchanged, so an accumulated t may
// overshoot 1.
std::int32_t BlendColor(std::int32_t c1, std::int32_t c2, float t) {
    if (t >= 1) return c2;
    if (t <= 0) return c1;
    const float u = 1 - t; // single precision, as the weight is a Single
    auto mix = [&](int a, int b) {
        return roundInt(static_cast<double>(u) * a + static_cast<double>(t) * b);
    };
    return rgb(mix(RedOf(c1), RedOf(c2)), mix(GreenOf(c1), GreenOf(c2)), mix(BlueOf(c1), BlueOf(c2)));
}

void BuildElevationRamp() {
    ColorRamp& ramp = ColorRamps[0];
    ramp.First = -1200;
    ramp.Last = 4000;
    ramp.Step = 20;
    ramp.Colors.redim(-1200, 4000);
    auto& c = ramp.Colors;
    // Key colours every 20 entries; indexes 0 and 1 are both keys (the two sides of zero).
    struct Segment {
        // A run of count keys from index start, each moving hue, saturation and luminance by dh,
        // ds and dl. The first run sets 1, 21, ... 401, with hue falling from 100 to 80 and
        // luminance from 90 to 10.
        int start, step, count, h0, dh, s0, ds, l0, dl;
    };
    static const Segment segments[] = {
        {1, 20, 21, 100, -1, 160, 4, 90, -4},    {421, 20, 40, 79, -1, 236, -4, 14, 4},
        {1221, 20, 40, 39, -1, 84, 4, 166, -4},  {2021, 20, 40, 239, -1, 236, -4, 14, 4},
        {2821, 20, 20, 199, -1, 84, 4, 166, -4}, {0, -20, 41, 120, 1, 80, 4, 170, -4},
        {-820, -20, 20, 161, 1, 236, -4, 14, 4},
    };
    for (const Segment& s : segments)
        for (int k = 0; k < s.count; ++k)
            c[s.start + s.step * k] = HlsToRgb(s.h0 + s.dh * k, s.s0 + s.ds * k, s.l0 + s.dl * k);
    // Fills the 19 entries between two keys, so both keys must already be set.
    auto blendFrom = [&](int i) {
        float t = 0;
        for (int j = 1; j <= 19; ++j) {
            t += 0.05f;
            c[i + j] = BlendColor(c[i], c[i + 20], t);
        }
    };
    // The negative side ends by blending -20 towards 0 and the positive side starts at 1, so no
    // blend crosses from 0 to 1.
    for (int i = -1200; i <= -20; i += 20)
        blendFrom(i);
    for (int i = 1; i <= 3181; i += 20)
        blendFrom(i);
    // Above the last key the colours fade to black.
    float t = 0;
    // t passes 1 after about 589 steps, so entries from roughly 3790 upwards are plain black.
    for (int i = 3202; i <= 4000; ++i) {
        t += 0.0017f;
        c[i] = BlendColor(c[3201], 0, t);
    }
    ramp.Last = 4000;
}

void BuildRainbowRamp() {
    ColorRamp& ramp = ColorRamps[1];
    ramp.First = 0;
    ramp.Last = 200;
    ramp.Step = 1;
    ramp.Colors.redim(0, 200);
    for (int i = 0; i <= 120; ++i)
        ramp.Colors[i] = HlsToRgb(120 - i, 240, 120);
    // Hue 0 is reached at entry 120; the walk goes on from 239 down to 160, running from red
    // through magenta to blue.
    for (int i = 121; i <= 200; ++i)
        ramp.Colors[i] = HlsToRgb(239 - (i - 121), 240, 120);
}

void BuildSingleHueRamps() {
    for (int k = 2; k <= 7; ++k) {
        ColorRamp& ramp = ColorRamps[static_cast<std::size_t>(k)];
        ramp.First = 0;
        ramp.Last = 160;
        ramp.Step = 1;
        ramp.Colors.redim(0, 160);
        // Ramps 2 to 7 get hues 0, 40, ... 200, and luminance falls from 200 to 40 along each.
        const int hue = (k - 2) * 40;
        for (int j = 0; j <= 160; ++j)
            ramp.Colors[j] = HlsToRgb(hue, 240, 200 - j);
    }
}

void ClearColorRamps() {
    for (ColorRamp& ramp : ColorRamps)
        ramp = ColorRamp{};
    ColorRampsOpen = false;
    ColorRampCancel = false;
    ColorRampIndex = 0;
}

void InitColorRamps() {
    BuildElevationRamp();
    BuildRainbowRamp();
    BuildSingleHueRamps();
}

std::int32_t ElevationColor(int h) {
    const ColorRamp& ramp = ColorRamps[0];
    if (ramp.Colors.empty()) return 0;
    return ramp.Colors[std::clamp(h, -1200, 4000)];
}

int ColorToElevation(std::int32_t c) {
    const ColorRamp& ramp = ColorRamps[0];
    if (ramp.Colors.empty()) return 0;
    HlsColor target;
    RgbToHls(target, c);
    // Starts above any possible distance, so the first entry visited is accepted.
    int best = 65536, bestIndex = 0;
    auto visit = [&](int i) {
        const std::int32_t colour = ramp.Colors[i];
        if (colour == c) return true;
        HlsColor hls;
        RgbToHls(hls, colour);
        // Hue differences are not wrapped round the circle; on equal distance the later entry wins.
        int d = std::abs(hls.Hue - target.Hue) + std::abs(hls.Saturation - target.Saturation) +
                std::abs(hls.Luminance - target.Luminance);
        if (d <= best) {
            best = d;
            bestIndex = i;
        }
        return false;
    };
    // An exact match ends the search at once, so a colour held by several entries gives the one
    // nearest zero on the positive side before any negative one is tried.
    for (int i = 0; i <= 4000; ++i)
        if (visit(i)) return i;
    for (int i = 0; i >= -1200; --i)
        if (visit(i)) return i;
    return bestIndex;
}

void StretchRampColors(std::vector<long>& colours, int k) {
    if (k < 0 || k > 7 || ColorRamps[static_cast<std::size_t>(k)].Colors.empty()) return;
    const ColorRamp& ramp = ColorRamps[static_cast<std::size_t>(k)];
    const long n = static_cast<long>(colours.size()) - 1;
    if (n < 1) return;
    const int span = ramp.Last - ramp.First;
    // a is the stride through colours and b the stride through the ramp, both at least 1. With a
    // span of 160, n = 40 gives a = 1 and b = 4, while n = 320 gives a = 2 and b = 1 and leaves
    // every second entry to be blended.
    float a = static_cast<float>(n) / static_cast<float>(span);
    float b = static_cast<float>(span) / static_cast<float>(n);
    if (a < 1) a = 1;
    if (b < 1) b = 1;
    auto at = [&](long i) -> long& { return colours[static_cast<std::size_t>(i)]; };
    auto blendGap = [&](long prev, long next) {
        for (long j = prev + 1; j <= next - 1; ++j)
            at(j) = BlendColor(static_cast<std::int32_t>(at(prev)), static_cast<std::int32_t>(at(next)),
                               static_cast<float>(j - prev) / static_cast<float>(next - prev));
    };
    // Writing starts at entry 1, so the first blendGap call has an empty range and entry 0 is
    // neither read nor changed.
    float p = 1, q = ramp.First;
    long prev = 0;
    while (static_cast<long>(p) <= n) {
        const long target = static_cast<long>(p);
        at(target) = ramp.Colors[static_cast<long>(q)];
        blendGap(prev, target);
        prev = target;
        p += a;
        q = std::min(q + b, static_cast<float>(ramp.Last));
    }
    // The strides need not land on the end, so the last entry is set separately, overwriting any
    // sample already there; for n = 40 it changes from ramp entry 156 to 160.
    at(n) = ramp.Colors[static_cast<long>(q)];
    blendGap(prev, n);
}

// This body runs before the Image member is destroyed, so the device context is released while its
// bitmap still exists.
RampPicture::~RampPicture() {
    if (hdc) GdiReleaseMemDC(hdc, OldBitmap);
}

void PrepareRampPicture(RampPicture& picture, std::int32_t width, std::int32_t height) {
    if (picture.hdc) GdiReleaseMemDC(picture.hdc, picture.OldBitmap);
    // Zeroed so that an early return below leaves no released handle for the destructor or
    // DrawColorRamps to use.
    picture.hdc = 0;
    GdiNewPicture(picture.Image, width, height);
    picture.ScaleWidth = picture.ScaleHeight = 0;
    if (!picture.Image.Handle()) return;
    platform::BITMAP info;
    GdiSelectIntoMemDC(picture.Image.Handle(), picture.hdc, picture.OldBitmap, info);
    picture.ScaleWidth = info.bmWidth;
    picture.ScaleHeight = info.bmHeight;
    GdiClearRect(picture.hdc, 0, 0, width, height, 0xFFFFFF);
}

void DrawColorRamps(int k, RampPicture& picture) {
    if (k < 0 || k > 7 || !picture.hdc) return;
    const ColorRamp& ramp = ColorRamps[static_cast<std::size_t>(k)];
    GdiClearRect(picture.hdc, 0, 0, picture.ScaleWidth, picture.ScaleHeight, 0xFFFFFF);
    // A ramp not yet built has First equal to Last, so returning here also avoids a zero divisor
    // below.
    if (ramp.Colors.empty()) return;
    const double w = picture.ScaleWidth;
    const double perEntry = w / (ramp.Last - ramp.First);
    // Narrow pictures give less than a pixel per entry; the elevation ramp on 400 pixels has about
    // 0.08, so many entries share a column and the later ones paint over the earlier.
    const int drawWidth = std::max(roundInt(perEntry), 1);
    double x = 0;
    for (int i = ramp.First; i <= ramp.Last; ++i) {
        platform::HPEN pen = 0, previous = 0;
        GdiSelectPen(picture.hdc, pen, previous, platform::PS_SOLID, drawWidth, ramp.Colors[i]);
        const int column = roundInt(x);
        GdiLine(picture.hdc, column, 0, column, picture.ScaleHeight);
        GdiRestoreObject(picture.hdc, pen, previous);
        x += perEntry;
    }
}

} // namespace view
