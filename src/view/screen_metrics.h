#pragma once
// The screen's measures that the map needs: twips per pixel on each axis (the map scale relates
// picture pixels to metres through them) and pixels per metre (the zoom limit). They come from one
// object installed at start-up; tests install fixed 96 dots per inch (15 twips per pixel).
namespace view {

// One inch is 1440 twips and 0.0254 metres; one metre is 56700 twips.
inline constexpr double TwipsPerInch = 1440.0;
inline constexpr double TwipsPerMetre = 56700.0;
inline constexpr double MetresPerInch = 0.0254;

class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    // Logical dots per inch on each axis (always > 0).
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    // The screen's size in pixels (the main window lays itself out from it).
    virtual long screenWidth() const { return 1920; }
    virtual long screenHeight() const { return 1080; }

    double TwipsPerPixelX() const { return TwipsPerInch / dpiX(); }
    double TwipsPerPixelY() const { return TwipsPerInch / dpiY(); }
    // Horizontal pixels in one metre of screen.
    double PixelsPerMetre() const { return dpiX() / MetresPerInch; }
};

// Fixed measures; 96 dots per inch on a 1920 x 1080 screen unless told otherwise.
class FixedScreenMetrics final : public ScreenMetrics {
public:
    explicit FixedScreenMetrics(double dpiX = 96.0, double dpiY = 96.0, long width = 1920,
                                long height = 1080);
    double dpiX() const override { return dpiX_; }
    double dpiY() const override { return dpiY_; }
    long screenWidth() const override { return width_; }
    long screenHeight() const override { return height_; }

private:
    double dpiX_;
    double dpiY_;
    long width_;
    long height_;
};

// The installed measures (never null: fixed 96 dots per inch until one is installed).
const ScreenMetrics& screenMetrics();
// Installs metrics (nullptr restores the 96-dpi default); returns the previous one. Not owned.
const ScreenMetrics* setScreenMetrics(const ScreenMetrics* metrics);

} // namespace view
