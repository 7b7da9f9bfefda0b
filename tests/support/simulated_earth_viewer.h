#pragma once
// An in-process Google Earth for the tests: a camera, a render size and the view bounds that follow
// from them, streaming progress that starts again at every flight, switches for a view whose bounds
// never settle and for an application that was closed, and a rendered picture whose colours tell
// where each pixel lies.
//
// Bounds: the north-south span is Range / 111320 degrees, the east-west span that times
// width / height / cos(latitude), both centred on the focus point.
//
// The picture, like Google Earth's window, shows less than the reported bounds: PictureInset of the
// span is cut off on each side. Inside that area red is the column's place from west (0) to east
// (255) and green the row's place from north (0) to south (255), at the pixel's centre; blue is 255
// on the pixels a whole degree of latitude or longitude runs through (the graticule), else 0.
// decodeLonLat turns a colour back into degrees with the bounds of the last render.
#include "platform/earth/earth_link.h"

#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace testing_support {

class SimulatedEarthViewer final : public platform::GoogleEarthLink {
public:
    // ---- Settings of the simulation ----
    platform::GECameraRecord Camera{20.5, 30.5, 111320};
    long Width = 400, Height = 300;
    long Version = 5;
    // Progress added at every read after a flight (100: the view is complete at the first read).
    long ProgressStep = 100;
    // Every read of the extents moves the view a little (a view that never settles).
    bool BoundsKeepChanging = false;
    // Every call fails, as when Google Earth has been closed.
    bool Failing = false;
    double PictureInset = 0.0455;

    // ---- What the program did ----
    bool Connected = false;
    int ConnectCalls = 0, ReleaseCalls = 0, SetCameraCalls = 0, ExtentReads = 0, ProgressReads = 0;
    int RenderCalls = 0, SizeCalls = 0;
    double LastSpeed = 0;
    std::string LastScreenshot;
    long LastQuality = 0;
    platform::GEViewBoundsRecord LastRenderBounds;

    // The bounds of the current camera and size.
    platform::GEViewBoundsRecord bounds() const {
        const double ns = Camera.Range / 111320.0;
        const double ew = ns * static_cast<double>(Width) / static_cast<double>(Height) /
                          std::cos(Camera.FocusPointLatitude * 3.14159265358979323846 / 180.0);
        const double drift = BoundsKeepChanging ? 1e-7 * ExtentReads : 0.0;
        return {Camera.FocusPointLongitude + ew / 2 + drift, Camera.FocusPointLatitude + ns / 2 + drift,
                Camera.FocusPointLatitude - ns / 2 + drift, Camera.FocusPointLongitude - ew / 2 + drift};
    }

    // Longitude and latitude of a rendered colour (red, green) with the bounds of the last render.
    void decodeLonLat(int red, int green, double& lon, double& lat) const {
        const platform::GEViewBoundsRecord b = inner(LastRenderBounds);
        lon = b.West + red / 255.0 * (b.East - b.West);
        lat = b.North - green / 255.0 * (b.North - b.South);
    }

    QImage picture() {
        const platform::GEViewBoundsRecord b = inner(bounds());
        LastRenderBounds = bounds();
        QImage image(static_cast<int>(Width), static_cast<int>(Height), QImage::Format_RGB32);
        const double dx = (b.East - b.West) / static_cast<double>(Width);
        const double dy = (b.North - b.South) / static_cast<double>(Height);
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                const double lon0 = b.West + c * dx, lat0 = b.North - r * dy;
                const bool grid =
                    std::floor(lon0) != std::floor(lon0 + dx) || std::floor(lat0) != std::floor(lat0 - dy);
                const int red = static_cast<int>(std::lround(255.0 * (c + 0.5) / image.width()));
                const int green = static_cast<int>(std::lround(255.0 * (r + 0.5) / image.height()));
                image.setPixel(c, r, qRgb(red, green, grid ? 255 : 0));
            }
        return image;
    }

    // ---- The link ----
    bool available() const override { return true; }
    bool connect() override {
        ++ConnectCalls;
        if (Failing) return false;
        Connected = true;
        return true;
    }
    void release() override {
        ++ReleaseCalls;
        Connected = false;
    }
    bool streamingProgress(long& percent) override {
        if (!live()) return false;
        ++ProgressReads;
        progress_ = std::min<long>(100, progress_ + ProgressStep);
        percent = progress_;
        return true;
    }
    bool currentCamera(platform::GECameraRecord& camera) override {
        if (!live()) return false;
        camera = Camera;
        return true;
    }
    bool setCamera(const platform::GECameraRecord& camera, double speed) override {
        if (!live()) return false;
        ++SetCameraCalls;
        Camera = camera;
        LastSpeed = speed;
        progress_ = 0;
        return true;
    }
    bool viewExtents(platform::GEViewBoundsRecord& b) override {
        if (!live()) return false;
        ++ExtentReads;
        b = bounds();
        return true;
    }
    bool majorVersion(long& version) override {
        if (!live()) return false;
        version = Version;
        return true;
    }
    bool mainWindowHandle(std::intptr_t& handle) override {
        if (!live()) return false;
        handle = 4242;
        return true;
    }
    bool setRenderSize(long width, long height) override {
        if (!live() || width <= 0 || height <= 0) return false;
        ++SizeCalls;
        Width = width;
        Height = height;
        return true;
    }
    bool saveScreenshot(const std::string& path, long quality) override {
        if (!live()) return false;
        LastScreenshot = path;
        LastQuality = quality;
        QSaveFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly)) return false;
        if (!picture().save(&file, "JPG", static_cast<int>(quality))) return false;
        return file.commit();
    }
    bool renderView(std::vector<std::uint8_t>& bits, platform::BITMAPINFO& info) override {
        if (!live()) return false;
        ++RenderCalls;
        const QImage image = picture();
        const int stride = (3 * image.width() + 3) / 4 * 4;
        info = {};
        info.bmiHeader.biWidth = image.width();
        info.bmiHeader.biHeight = -image.height(); // rows top-down
        info.bmiHeader.biSizeImage = static_cast<std::uint32_t>(stride * image.height());
        bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height()), 0);
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                const QRgb p = image.pixel(c, r);
                std::uint8_t* px = &bits[static_cast<std::size_t>(r * stride + 3 * c)];
                px[0] = static_cast<std::uint8_t>(qBlue(p));
                px[1] = static_cast<std::uint8_t>(qGreen(p));
                px[2] = static_cast<std::uint8_t>(qRed(p));
            }
        return true;
    }

private:
    bool live() const { return Connected && !Failing; }
    platform::GEViewBoundsRecord inner(const platform::GEViewBoundsRecord& b) const {
        const double ew = (b.East - b.West) * PictureInset, ns = (b.North - b.South) * PictureInset;
        return {b.East - ew, b.North - ns, b.South + ns, b.West + ew};
    }
    long progress_ = 100;
};

} // namespace testing_support
