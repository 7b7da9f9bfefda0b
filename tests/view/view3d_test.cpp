#include "view/view3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace view;

class View3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearView3DState();
        Init3DCenter(400, 300, 0);
    }
};

TEST_F(View3DTest, FlatViewIsTheIdentity) {
    Set3DAngles(0, 0, 0);
    EXPECT_EQ(View3DState.View3DOn, 0);
    for (auto [x, y] : {std::pair{0, 0}, {400, 300}, {-17, 1234}, {799, 599}}) {
        std::int32_t fx = x, fy = y;
        Rotate3DPoint(fx, fy);
        EXPECT_EQ(fx, x);
        EXPECT_EQ(fy, y);
        Unrotate3DPoint(fx, fy);
        EXPECT_EQ(fx, x);
        EXPECT_EQ(fy, y);
    }
}

TEST_F(View3DTest, AnyAngleSwitchesTheViewOn) {
    Set3DAngles(0, 0.1, 0);
    EXPECT_EQ(View3DState.View3DOn, -1);
    Set3DAngles(0, 0, 0.1);
    EXPECT_EQ(View3DState.View3DOn, -1);
    Init3DCenter(10, 20, 30);
    EXPECT_EQ(View3DState.View3DOn, 0);
    EXPECT_EQ(View3DState.AngleZ, 0);
    EXPECT_EQ(View3DState.CentreY, 20);
}

TEST_F(View3DTest, HorizontalTiltShortensRows) {
    Set3DAngles(0.5, 0, 0);
    std::int32_t x = 400, y = 400; // 100 pixels below the centre
    Rotate3DPoint(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300 + 88); // 100 cos 0.5 = 87.76
}

TEST_F(View3DTest, UnitImagesFollowTheClosedForm) {
    const double ax = 0.3, ay = -0.2;
    Set3DAngles(ax, ay, 0);
    EXPECT_NEAR(View3DState.UnitXx, std::cos(ay), 1e-4);
    EXPECT_NEAR(View3DState.UnitYy, std::cos(ax), 1e-4);
    EXPECT_NEAR(View3DState.UnitXYy, std::cos(ax), 1e-4);
    EXPECT_NEAR(View3DState.UnitXYx, std::cos(ay) + std::sin(ax) * std::sin(ay), 1e-4);
    // The forward transform: x' = cx + u cos ay + v sin ax sin ay, y' = cy + v cos ax.
    float x = 400 + 120, y = 300 - 70;
    Rotate3DPointSingle(x, y);
    EXPECT_NEAR(x, 400 + 120 * std::cos(ay) - 70 * std::sin(ax) * std::sin(ay), 1e-3);
    EXPECT_NEAR(y, 300 - 70 * std::cos(ax), 1e-3);
}

// Forward then inverse gives the pixel back within one pixel, over a grid of angles of both signs
// and pixels over the whole picture. Beyond about 0.6 radians the forward rounding of half a pixel
// is stretched by 1 / cos of the angle and more, so one pixel no longer holds.
TEST_F(View3DTest, InverseReturnsThePixelWithinOnePixel) {
    int worst = 0;
    for (int i = -6; i <= 6; ++i) {
        for (int j = -6; j <= 6; ++j) {
            Set3DAngles(i / 10.0, j / 10.0, 0);
            for (std::int32_t px = 0; px <= 800; px += 40) {
                for (std::int32_t py = 0; py <= 600; py += 30) {
                    std::int32_t x = px, y = py;
                    Rotate3DPoint(x, y);
                    Unrotate3DPoint(x, y);
                    const int err = std::max(std::abs(x - px), std::abs(y - py));
                    worst = std::max(worst, err);
                    if (err > 1)
                        ADD_FAILURE() << "angles " << i / 10.0 << ", " << j / 10.0 << " pixel " << px << ","
                                      << py << " came back as " << x << "," << y;
                }
            }
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(View3DTest, RightAngleTiltHasNoInverse) {
    Set3DAngles(std::acos(0.0), 0, 0);
    std::int32_t x = 123, y = 456;
    Unrotate3DPoint(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
}
