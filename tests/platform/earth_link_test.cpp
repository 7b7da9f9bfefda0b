#include "platform/earth/earth_link.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ConnectedEarth : public GoogleEarthLink {
public:
    bool isConnected() const override { return true; }
    long streamingPercentage() const override { return 100; }
    std::intptr_t mainWindowHandle() const override { return 42; }
    bool setRenderSize(long, long) override { return true; }
    bool flyTo(double, double, double range) override { return range > 0; }
    double cameraRange() const override { return 500; }
    bool viewBounds(GEViewBoundsRecord& b) const override {
        b = {1, 2, 3, 4};
        return true;
    }
};

} // namespace

class EarthLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ClearEarthLinkState(); }
    void TearDown() override { ClearEarthLinkState(); }
};

TEST_F(EarthLinkTest, StandInIsNotConnected) {
    EXPECT_FALSE(GEApp().isConnected());
    EXPECT_EQ(GEApp().mainWindowHandle(), 0);
    EXPECT_FALSE(GEApp().flyTo(48, 11, 1000));
    EXPECT_FALSE(GEApp().setRenderSize(800, 600));
    GEViewBoundsRecord b{9, 9, 9, 9};
    EXPECT_FALSE(GEApp().viewBounds(b));
    EXPECT_FALSE(GEConnected);
    EXPECT_FALSE(GESynced);
}

TEST_F(EarthLinkTest, InstalledLinkAndReset) {
    ConnectedEarth earth;
    EXPECT_EQ(SetGEApp(&earth), nullptr);
    EXPECT_TRUE(GEApp().isConnected());
    GEConnected = GESynced = true;
    GEViewBounds = {1, 2, 3, 4};
    EXPECT_EQ(SetGEApp(nullptr), &earth);
    EXPECT_FALSE(GEApp().isConnected());
    SetGEApp(&earth);
    ClearEarthLinkState();
    EXPECT_FALSE(GEApp().isConnected());
    EXPECT_FALSE(GEConnected || GESynced);
    EXPECT_EQ(GEViewBounds.East, 0);
}
