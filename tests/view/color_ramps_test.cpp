// Colour helpers, the ramp table, stretching ramps over classes and the ramp previews.
#include "platform/gdi/gdi_qt.h"
#include "view/color_ramps.h"

#include "reference_image.h"

#include <gtest/gtest.h>
#include <set>

using namespace view;

namespace {

// Colours are packed with red in the low byte, green in the middle and blue in the high byte, so
// pure red is 0x0000FF and pure blue 0xFF0000.
constexpr std::int32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Clears and rebuilds the ramp table before each of its tests, so that none depends on what an
// earlier one left there.
class ColorRampsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearColorRamps();
        InitColorRamps();
    }
};

TEST(ColorHelpersTest, ChannelsAndTriple) {
    // The three bytes differ, so a helper that picked the wrong channel would give a wrong number
    // here.
    EXPECT_EQ(RedOf(0x123456), 0x56);
    EXPECT_EQ(GreenOf(0x123456), 0x34);
    EXPECT_EQ(BlueOf(0x123456), 0x12);
    model::RgbTriplet t;
    LongToRgbTriple(t, 0x123456);
    EXPECT_EQ(t, (model::RgbTriplet{0x56, 0x34, 0x12}));
    EXPECT_EQ(MaxInteger(-3, 2), 2);
    EXPECT_EQ(MinInteger(-3, 2), -3);
}

TEST(ColorHelpersTest, HlsOfPrimariesAndGreysRoundTrip) {
    struct Case {
        std::int32_t colour;
        int hue, saturation, luminance;
    };
    // Hue, saturation and luminance run on scales of 240. A grey has no hue of its own and gets
    // 160, the number that blue has too, so the hue says nothing when the saturation is 0.
    const Case cases[] = {
        {kWhite, 160, 0, 240}, {kRed, 0, 240, 120},     {kGreen, 80, 240, 120}, {kBlue, 160, 240, 120},
        {0x000000, 160, 0, 0}, {0x808080, 160, 0, 121}, // (128 + 128) x 240 + 255, over 510: 120.94
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        HlsColor hls;
        RgbToHls(hls, c.colour);
        EXPECT_EQ(hls.Hue, c.hue);
        EXPECT_EQ(hls.Saturation, c.saturation);
        EXPECT_EQ(hls.Luminance, c.luminance);
        // The middle grey is left out of the way back: its luminance was rounded up to 121, and
        // 121 x 255 / 240 is 128.56, no longer exactly 128.
        if (c.colour != 0x808080) {
            EXPECT_EQ(HlsToRgb(hls.Hue, hls.Saturation, hls.Luminance), c.colour);
        }
    }
    // Pure red comes out of the conversion with a red of 256, limited to 255.
    EXPECT_EQ(HlsToRgb(0, 240, 120), kRed);
    EXPECT_EQ(HlsToRgb(80, 240, 120), kGreen);
    EXPECT_EQ(HlsToRgb(160, 240, 120), kBlue);
    EXPECT_EQ(HlsToRgb(40, 240, 120), 0x00FFFF); // yellow
}

TEST(ColorHelpersTest, HueToRgbBringsTheHueIntoRangeOnce) {
    // One turn of 240 is added or taken off: -200 + 240 = 40 and 280 - 240 = 40.
    EXPECT_EQ(HueToRgb(0, 240, -200), HueToRgb(0, 240, 40));
    EXPECT_EQ(HueToRgb(0, 240, 280), HueToRgb(0, 240, 40));
    // Hue 100 lies where the second argument comes back whole, hue 200 where the first does. Hue
    // 20 below is halfway up the slope between them.
    EXPECT_EQ(HueToRgb(10, 200, 100), 200);
    EXPECT_EQ(HueToRgb(10, 200, 200), 10);
    EXPECT_EQ(HueToRgb(0, 240, 20), 120); // (240 x 20 + 20) / 40 = 120.5, halves to even
}

TEST(ColorHelpersTest, BlendRoundsHalvesToEvenAndClampsTheWeight) {
    // Half of 255 is 127.5, which goes to the even 128, or 0x80, in each channel.
    EXPECT_EQ(BlendColor(0, kWhite, 0.5f), 0x808080);
    EXPECT_EQ(BlendColor(kRed, kBlue, 0), kRed);
    EXPECT_EQ(BlendColor(kRed, kBlue, -1), kRed);
    EXPECT_EQ(BlendColor(kRed, kBlue, 1), kBlue);
    EXPECT_EQ(BlendColor(kRed, kBlue, 2), kBlue);
    EXPECT_EQ(BlendColor(0x000001, 0x000002, 0.5f), 0x000002); // 1.5 to 2
    EXPECT_EQ(BlendColor(0x000002, 0x000003, 0.5f), 0x000002); // 2.5 to 2
}

TEST_F(ColorRampsTest, TableShapes) {
    EXPECT_EQ(ColorRamps[0].First, -1200);
    EXPECT_EQ(ColorRamps[0].Last, 4000);
    EXPECT_EQ(ColorRamps[0].Step, 20);
    EXPECT_EQ(ColorRamps[1].Last, 200);
    for (int k = 2; k <= 7; ++k) {
        EXPECT_EQ(ColorRamps[k].Last, 160);
        // Light to dark: luminance 200 down to 40.
        HlsColor first, last;
        RgbToHls(first, ColorRamps[k].Colors[0]);
        RgbToHls(last, ColorRamps[k].Colors[160]);
        EXPECT_GT(first.Luminance, last.Luminance);
    }
    // The hue falls by one per entry: 120 at entry 0, 0 at entry 120, then on from 239 at entry
    // 121 down to 160 at entry 200.
    EXPECT_EQ(ColorRamps[1].Colors[0], HlsToRgb(120, 240, 120));
    EXPECT_EQ(ColorRamps[1].Colors[120], kRed);
    EXPECT_EQ(ColorRamps[1].Colors[121], HlsToRgb(239, 240, 120));
    EXPECT_EQ(ColorRamps[1].Colors[200], HlsToRgb(160, 240, 120));
    EXPECT_EQ(ColorRamps[4].Colors[80], HlsToRgb(80, 240, 120));
}

TEST_F(ColorRampsTest, ElevationColoursAtTheEndsAndKeys) {
    EXPECT_EQ(ElevationColor(-5000), ElevationColor(-1200));
    EXPECT_EQ(ElevationColor(-1200), HlsToRgb(161 + 19, 236 - 76, 14 + 76));
    EXPECT_EQ(ElevationColor(4000), 0);
    EXPECT_EQ(ElevationColor(9999), 0);
    // This gives hue 180, saturation 160 and luminance 90, just as -1200 does, so one colour
    // stands for two elevations and the way back from a colour is ambiguous.
    EXPECT_EQ(ElevationColor(3201), HlsToRgb(199 - 19, 84 + 76, 166 - 76));
    EXPECT_EQ(ElevationColor(0), HlsToRgb(120, 80, 170));
    EXPECT_EQ(ElevationColor(1), HlsToRgb(100, 160, 90));
    EXPECT_EQ(ElevationColor(421), HlsToRgb(79, 236, 14));
    // Between keys: the blend at t = 0.5 (ten single-precision steps of 0.05).
    float t = 0;
    // Adding 0.05f ten times need not give exactly 0.5, and a channel near a half could then round
    // the other way, so the weight is summed up here too.
    for (int i = 0; i < 10; ++i)
        t += 0.05f;
    EXPECT_EQ(ElevationColor(11), BlendColor(ElevationColor(1), ElevationColor(21), t));
    EXPECT_EQ(ElevationColor(3202), BlendColor(ElevationColor(3201), 0, 0.0017f));
}

TEST_F(ColorRampsTest, ColourToElevationFindsTheFirstEntryOfAKeyColour) {
    // Counts how many of the 5201 entries carry each colour. Only a colour with a count of 1 must
    // lead back to its own key.
    std::multiset<std::int32_t> all;
    for (int h = -1200; h <= 4000; ++h)
        all.insert(ElevationColor(h));
    // Keys: 1, 21, .. 3201 above zero; 0, -20, .. -1200 below.
    std::vector<int> keys;
    for (int h = 1; h <= 3201; h += 20)
        keys.push_back(h);
    for (int h = 0; h >= -1200; h -= 20)
        keys.push_back(h);
    // Neighbouring blends often round back to a key's colour; the search then answers the first entry
    // of that colour in its order (0 up to 4000, then 0 down to -1200), and a unique key itself.
    auto firstVisited = [](std::int32_t c) {
        for (int i = 0; i <= 4000; ++i)
            if (ElevationColor(i) == c) return i;
        for (int i = 0; i >= -1200; --i)
            if (ElevationColor(i) == c) return i;
        // Lies outside -1200..4000, so a colour that was not found can't pass for an elevation.
        return 99999;
    };
    for (int key : keys) {
        const std::int32_t c = ElevationColor(key);
        EXPECT_EQ(ColorToElevation(c), firstVisited(c)) << key;
        if (all.count(c) == 1) {
            EXPECT_EQ(ColorToElevation(c), key);
        }
    }
    // A colour that is on no entry gives the nearest entry in hue + saturation + luminance.
    const int near = ColorToElevation(ElevationColor(500) ^ 0x000001);
    HlsColor a, b;
    RgbToHls(a, ElevationColor(near));
    RgbToHls(b, ElevationColor(500) ^ 0x000001);
    // Only the distance in colour is bounded, not the elevation: another entry than 500 may be
    // just as near to the changed colour.
    EXPECT_LE(std::abs(a.Hue - b.Hue) + std::abs(a.Saturation - b.Saturation) +
                  std::abs(a.Luminance - b.Luminance),
              2);
}

TEST_F(ColorRampsTest, RainbowOverFiveClassesSamplesItsEnds) {
    std::vector<long> classes(6, -7);
    StretchRampColors(classes, 1);
    EXPECT_EQ(classes[0], -7); // entry 0 is never written
    // Five classes over 200 give a step of 40, but the last class takes the end of the ramp, entry
    // 200, and not 160.
    const int at[] = {0, 40, 80, 120, 200};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(classes[i + 1], ColorRamps[1].Colors[at[i]]) << i + 1;
}

TEST_F(ColorRampsTest, SingleHueOverFourHundredClassesSpreadsAndBlends) {
    // Entry 0 is unused, so 400 classes need 401 entries. No packed colour is -1, so a class that
    // was skipped shows up.
    std::vector<long> classes(401, -1);
    StretchRampColors(classes, 6);
    const auto& ramp = ColorRamps[6].Colors;
    for (int i = 1; i <= 400; ++i)
        EXPECT_NE(classes[i], -1) << i;
    EXPECT_EQ(classes[400], ramp[160]); // the darkest colour
    EXPECT_EQ(classes[1], ramp[0]);
    // a = 400 / 160 = 2.5: classes 1, 3, 6, 8, 11 ... take ramp colours 0, 1, 2, 3, 4; between them blends.
    EXPECT_EQ(classes[3], ramp[1]);
    EXPECT_EQ(classes[6], ramp[2]);
    // Class 2 lies halfway between classes 1 and 3. Class 4 is the first of three steps from class
    // 3 to class 6, hence the weight of one third.
    EXPECT_EQ(classes[2], BlendColor(ramp[0], ramp[1], 0.5f));
    EXPECT_EQ(classes[4], BlendColor(ramp[1], ramp[2], 1.0f / 3));
}

TEST_F(ColorRampsTest, StretchIgnoresTooFewClassesAndUnknownRamps) {
    // A single entry is only the unused entry 0, so there is no class to colour in either vector.
    std::vector<long> one(1, 5), none;
    StretchRampColors(one, 1);
    StretchRampColors(none, 1);
    EXPECT_EQ(one[0], 5);
    std::vector<long> three(3, 5);
    StretchRampColors(three, 8);
    EXPECT_EQ(three, (std::vector<long>{5, 5, 5}));
}

TEST_F(ColorRampsTest, PreviewPicturesMatchReference) {
    // The seven previews of the colour-ramp window, one under the other.
    QImage sheet(160, 7 * 30, QImage::Format_RGB32);
    RampPicture picture;
    PrepareRampPicture(picture, 160, 30);
    ASSERT_EQ(picture.ScaleWidth, 160);
    for (int r = 1; r <= 7; ++r) {
        // All ramps are drawn into the same picture, so each one has to be copied to the sheet
        // before the next replaces it.
        DrawColorRamps(r, picture);
        const QImage* image = platform::imageOfDC(picture.hdc);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 160; ++x)
                sheet.setPixel(x, (r - 1) * 30 + y, image->pixel(x, y));
    }
    testing_support::expectMatchesReference(sheet, "color_ramp_previews", 0, 0);
    // Ramp 8 does not exist: nothing is drawn, not even the clearing.
    DrawColorRamps(8, picture);
    // The picture still holds ramp 7 from the loop. A white corner would mean that the call had
    // cleared it.
    EXPECT_NE(platform::imageOfDC(picture.hdc)->pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
