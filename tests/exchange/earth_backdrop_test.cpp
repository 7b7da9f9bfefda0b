// The Google Earth backdrop against the simulated viewer: where Google Earth's picture lands in the
// drawing picture (degrees and UTM), how many passes the view takes to settle, and the paths on which
// nothing is drawn.
#include "earth_fixture.h"

#include "exchange/earth_backdrop.h"
#include "model/utm.h"
#include "platform/gdi/gdi_qt.h"
#include "view/drawing_pass.h"
#include "view/view3d.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cmath>

namespace earth_test {
namespace {

// DrawPicture as a white image of the map's size.
class ImagePictures : public view::MapPictures {
public:
    ImagePictures(int width, int height) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        dc = platform::CreateDCForImage(&image);
    }
    ~ImagePictures() override { platform::DeleteDC(dc); }
    platform::HDC DrawPicHdc() override { return dc; }
    // The picture as drawn so far.
    const QImage& picture() {
        platform::imageOfDC(dc);
        return image;
    }
    QImage image;
    platform::HDC dc = 0;
};

class EarthBackdropTest : public EarthFixture {
protected:
    void SetUp() override {
        EarthFixture::SetUp();
        previous = view::setMapPictures(&pictures);
    }
    void TearDown() override {
        view::setMapPictures(previous);
        EarthFixture::TearDown();
    }

    // A window of 240 x 180 pixels with its top-left corner at (left, top) and the pixel size upp.
    void setMapWindow(double left, double top, double upp, double scale) {
        view::MapViewStateRecord& s = view::MapViewState;
        s.MapPixelSize = {Width, Height};
        s.UnitsPerPixel = upp;
        s.MapWindowExtent = {left, left + Width * upp, top, top - Height * upp};
        s.MapScale = scale;
    }
    void synchronise() {
        connect();
        platform::GESynced = true;
        form.calls.clear();
    }
    // The box of the pixels the backdrop drew (not white).
    QRect drawnBox() {
        const QImage& img = pictures.picture();
        QRect box;
        for (int r = 0; r < img.height(); ++r)
            for (int c = 0; c < img.width(); ++c)
                if (img.pixel(c, r) != qRgb(255, 255, 255)) box |= QRect(c, r, 1, 1);
        return box;
    }

    static constexpr int Width = 240, Height = 180;
    ImagePictures pictures{Width, Height};
    view::MapPictures* previous = nullptr;
    exchange::GoogleEarthBackdrop backdrop;
};

// On a map in degrees every pixel of the copied picture shows its own place on the map.
TEST_F(EarthBackdropTest, PixelsOnADegreeMapShowTheirOwnCoordinates) {
    // 2.4 x 1.8 degrees; Google Earth's view 0.9 degrees north-south (MapScale / 16 x 3.46 = 100188 m),
    // so that its 240 pixels and 256 colour steps cover less than 240 map pixels.
    const double upp = 0.01;
    setMapWindow(10, 51, upp, 100188.0 * 16 / 3.46);
    synchronise();
    backdrop.DrawGoogleEarthBackdrop();
    ASSERT_TRUE(platform::GEConnected);
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Enabled(False)", "Enabled(True)"}));
    // Google Earth flew to the map's centre.
    EXPECT_NEAR(earth.Camera.FocusPointLongitude, 11.2, 1e-12);
    EXPECT_NEAR(earth.Camera.FocusPointLatitude, 50.1, 1e-12);

    const QRect box = drawnBox();
    ASSERT_FALSE(box.isEmpty());
    const QImage& img = pictures.picture();
    int sampled = 0;
    for (int r = box.top() + 2; r < box.bottom() - 1; r += 7)
        for (int c = box.left() + 2; c < box.right() - 1; c += 11) {
            const QRgb p = img.pixel(c, r);
            double lon = 0, lat = 0;
            earth.decodeLonLat(qRed(p), qGreen(p), lon, lat);
            const double x = 10 + (c + 0.5) * upp, y = 51 - (r + 0.5) * upp;
            ASSERT_NEAR(lon, x, upp) << c << "," << r;
            ASSERT_NEAR(lat, y, upp) << c << "," << r;
            ++sampled;
        }
    EXPECT_GT(sampled, 50);
}

// On a UTM map the picture's corners land on the inset view bounds taken to metres.
TEST_F(EarthBackdropTest, CornersOnAUtmMapLandOnTheConvertedInsetBounds) {
    auto& m = view::MapViewState.MapProjectionSettings;
    m.MapUnit = 1;
    m.MapCrs = model::WGS84System;
    m.MapZone = 32;
    m.MapHemisphere = 0;
    // 240 x 180 pixels of 1000 m around (500000, 5500000), about 9 E 49.6 N.
    const double upp = 1000;
    setMapWindow(380000, 5590000, upp, 100000.0 * 16 / 3.46);
    synchronise();
    backdrop.DrawGoogleEarthBackdrop();
    ASSERT_TRUE(platform::GEConnected);

    const platform::GEViewBoundsRecord& b = platform::GEViewBounds;
    const double ew = 0.0455 * (b.East - b.West), ns = 0.0455 * (b.North - b.South);
    const model::UTMPair topLeft =
        model::LatLonToUTM(b.North - ns, b.West + ew, 32, false, model::WGS84System);
    const model::UTMPair bottomRight =
        model::LatLonToUTM(b.South + ns, b.East - ew, 32, false, model::WGS84System);
    const QRect box = drawnBox();
    EXPECT_NEAR(box.left(), (topLeft.x - 380000) / upp, 1);
    EXPECT_NEAR(box.top(), (5590000 - topLeft.y) / upp, 1);
    EXPECT_NEAR(box.right() + 1, (bottomRight.x - 380000) / upp, 1);
    EXPECT_NEAR(box.bottom() + 1, (5590000 - bottomRight.y) / upp, 1);
}

TEST_F(EarthBackdropTest, PassesEndWhenTheViewSettlesOrKeepsChanging) {
    setMapWindow(10, 51, 0.01, 772000);
    synchronise();
    earth.ProgressStep = 40;
    backdrop.DrawGoogleEarthBackdrop();
    // The first pass compares with nothing; fifteen passes in a row without change follow.
    EXPECT_EQ(backdrop.LastPasses, 1 + exchange::BackdropStablePasses);

    earth.BoundsKeepChanging = true;
    const auto start = std::chrono::steady_clock::now();
    backdrop.DrawGoogleEarthBackdrop();
    EXPECT_EQ(backdrop.LastPasses, exchange::BackdropChangingPasses);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(platform::GEConnected);
    EXPECT_EQ(form.calls.back(), "Enabled(True)");
}

TEST_F(EarthBackdropTest, NothingHappensIn3DOrWithoutAConnection) {
    setMapWindow(10, 51, 0.01, 772000);
    platform::GESynced = true;
    backdrop.DrawGoogleEarthBackdrop();
    synchronise();
    view::View3DState.View3DOn = -1;
    backdrop.DrawGoogleEarthBackdrop();
    EXPECT_TRUE(form.calls.empty());
    EXPECT_EQ(earth.SetCameraCalls + earth.RenderCalls, 0);
    EXPECT_TRUE(drawnBox().isEmpty());
    EXPECT_TRUE(platform::GEConnected);
}

// A Google Earth that stops answering drops the link: no backdrop, the Synchronize item unticked, the
// window enabled again. The drawing pass draws the map on without it.
TEST_F(EarthBackdropTest, FailureDropsTheLinkAndDrawsNothing) {
    setMapWindow(10, 51, 0.01, 772000);
    synchronise();
    earth.Failing = true;
    backdrop.DrawGoogleEarthBackdrop();
    EXPECT_FALSE(platform::GEConnected || platform::GESynced);
    EXPECT_FALSE(earth.Connected);
    EXPECT_EQ(form.calls,
              (std::vector<std::string>{"Enabled(False)", "Enabled(True)", "SyncChecked(False)"}));
    EXPECT_TRUE(drawnBox().isEmpty());
    EXPECT_EQ(view::MessageLogText().find("***"), std::string::npos);
}

} // namespace
} // namespace earth_test
