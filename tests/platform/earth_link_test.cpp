/*
 * Covers the link to the earth viewer in three states: with nothing installed, with a simulated
 * viewer installed and reset, and with that simulation driven directly. The installed link, the
 * connection flags and the view bounds are global, so the fixture clears them around every test.
 */
#include "platform/earth/earth_link.h"

#include "../support/simulated_earth_viewer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

class EarthLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ClearEarthLinkState(); }
    void TearDown() override { ClearEarthLinkState(); }
};

TEST_F(EarthLinkTest, StandInIsNeverAvailableAndEveryCallFails) {
    GoogleEarthLink& link = GEApp();
    EXPECT_FALSE(link.available());
    EXPECT_FALSE(link.connect());
    // The outputs start with values of their own, yet only the return values are checked; callers
    // learn of a failure from those.
    long value = 7;
    GECameraRecord camera;
    GEViewBoundsRecord b{9, 9, 9, 9};
    std::intptr_t window = 0;
    std::vector<std::uint8_t> bits;
    BITMAPINFO info;
    EXPECT_FALSE(link.streamingProgress(value));
    EXPECT_FALSE(link.currentCamera(camera));
    EXPECT_FALSE(link.setCamera(camera, 999.0));
    EXPECT_FALSE(link.viewExtents(b));
    EXPECT_FALSE(link.majorVersion(value));
    EXPECT_FALSE(link.mainWindowHandle(window));
    EXPECT_FALSE(link.setRenderSize(800, 600));
    EXPECT_FALSE(link.saveScreenshot("/nowhere/x.jpg", 100));
    EXPECT_FALSE(link.renderView(bits, info));
}

TEST_F(EarthLinkTest, InstalledLinkAndReset) {
    testing_support::SimulatedEarthViewer earth;
    EXPECT_EQ(SetGEApp(&earth), nullptr);
    EXPECT_TRUE(GEApp().available());
    GEConnected = GESynced = true;
    GEViewBounds = {1, 2, 3, 4};
    EXPECT_EQ(SetGEApp(nullptr), &earth);
    EXPECT_FALSE(GEApp().available());
    SetGEApp(&earth);
    ClearEarthLinkState();
    EXPECT_FALSE(GEApp().available());
    EXPECT_FALSE(GEConnected || GESynced);
    EXPECT_EQ(GEViewBounds.East, 0);
}

// The simulated viewer that the link's tests stand on: its bounds, its progress and its switches.
TEST_F(EarthLinkTest, SimulatedViewerBoundsProgressAndSwitches) {
    testing_support::SimulatedEarthViewer earth;
    ASSERT_TRUE(earth.connect());
    ASSERT_TRUE(earth.setRenderSize(300, 200));
    earth.ProgressStep = 40;
    // The last field of the camera sets the north-south span at 111320 to a degree, so twice that
    // gives the 2 degrees expected below. The latitude of 60 has a cosine of one half, which
    // doubles the east-west span.
    ASSERT_TRUE(earth.setCamera({60, 10, 2 * 111320.0}, 999.0));
    GEViewBoundsRecord b;
    ASSERT_TRUE(earth.viewExtents(b));
    EXPECT_NEAR(b.North - b.South, 2.0, 1e-12);
    // 2 degrees x 300 / 200 / cos 60 degrees.
    EXPECT_NEAR(b.East - b.West, 6.0, 1e-9);
    EXPECT_NEAR((b.East + b.West) / 2, 10.0, 1e-12);
    long p = 0;
    // Each query advances by ProgressStep, giving 40 and 80; the third would be 120 but stops at
    // 100 and stays there.
    for (long expected : {40, 80, 100, 100}) {
        ASSERT_TRUE(earth.streamingProgress(p));
        EXPECT_EQ(p, expected);
    }
    earth.BoundsKeepChanging = true;
    GEViewBoundsRecord again;
    earth.viewExtents(again);
    EXPECT_NE(again.West, b.West);
    earth.Failing = true;
    EXPECT_FALSE(earth.streamingProgress(p));
    EXPECT_FALSE(earth.connect());
}
