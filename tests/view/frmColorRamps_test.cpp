// The colour-ramp window driven through its controls.
#include "model/layer_table.h"
#include "platform/gdi/gdi_qt.h"
#include "view/color_ramps.h"
#include "view/frmColorRamps.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace view;

namespace {

// Records what the window asks of the main window.
class RecordingMainForm : public MainFormServices {
public:
    void Show() override { ++shown; }
    void EditPicSetFocus() override { ++canvasFocus; }
    int shown = 0, canvasFocus = 0;
};

// The form reports to whatever MapViewState.MainForm points at, so the fixture puts its recorder
// there and the tests count the calls.
class frmColorRampsTest : public ::testing::Test {
protected:
    // Each test starts with no layer loaded and freshly built ramps, since both live in globals
    // that outlast a window.
    void SetUp() override {
        ClearColorRamps();
        InitColorRamps();
        model::ClearLayerTable();
        model::ResizeLayerTable();
        MapViewState.MainForm = &mainForm;
    }
    void TearDown() override {
        // The global points into this fixture, so it must go back to the default form before the
        // fixture and its mainForm are destroyed.
        MapViewState.MainForm = &defaultMainForm();
        model::ClearLayerTable();
        model::ResizeLayerTable();
    }
    // Looks the button up by object name: 0 is OK and 1 is Cancel. The result is null if no child
    // has that name.
    QPushButton* button(frmColorRamps& w, int i) {
        return w.findChild<QPushButton*>(QString("ColorCMD(%1)").arg(i));
    }
    QRadioButton* option(frmColorRamps& w, int i) {
        return w.findChild<QRadioButton*>(QString("ColorSetOpt(%1)").arg(i));
    }
    RecordingMainForm mainForm;
};

TEST_F(frmColorRampsTest, OkWithoutAChoiceMeansNoRamp) {
    frmColorRamps w;
    EXPECT_EQ(w.windowTitle(), "Color Ramps");
    ColorRampIndex = 5; // left over from an earlier opening
    ColorRampCancel = false;
    // The stale values are set after the window is built and gone after show(), so the reset
    // belongs to showing, not to construction.
    w.show();
    EXPECT_TRUE(ColorRampsOpen);
    EXPECT_TRUE(ColorRampCancel);
    EXPECT_EQ(ColorRampIndex, 0);
    ASSERT_NE(button(w, 0), nullptr);
    EXPECT_EQ(button(w, 0)->text(), "OK");
    button(w, 0)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(ColorRampsOpen);
    EXPECT_FALSE(ColorRampCancel);
    EXPECT_EQ(ColorRampIndex, 0);
    EXPECT_EQ(mainForm.shown, 1);
    EXPECT_EQ(mainForm.canvasFocus, 0); // no layer: the canvas does not take the focus
}

TEST_F(frmColorRampsTest, CancelKeepsTheChoiceButSetsTheCancelFlag) {
    frmColorRamps w;
    w.show();
    // A click on an option writes ColorRampIndex at once, before OK. After a cancel the index
    // alone therefore does not tell whether the choice was accepted; ColorRampCancel does.
    option(w, 3)->click();
    EXPECT_EQ(ColorRampIndex, 3);
    EXPECT_EQ(button(w, 1)->text(), "Cancel");
    button(w, 1)->click();
    EXPECT_FALSE(ColorRampsOpen);
    EXPECT_TRUE(ColorRampCancel);
    EXPECT_EQ(ColorRampIndex, 3);
}

TEST_F(frmColorRampsTest, ClosingByTheTitleBarCountsAsCancel) {
    frmColorRamps w;
    w.show();
    option(w, 6)->click();
    w.close();
    EXPECT_FALSE(ColorRampsOpen);
    EXPECT_TRUE(ColorRampCancel);
    EXPECT_EQ(ColorRampIndex, 6);
    // Opening again starts afresh.
    w.show();
    EXPECT_EQ(ColorRampIndex, 0);
    EXPECT_TRUE(ColorRampCancel);
    EXPECT_TRUE(option(w, 0)->isChecked());
    option(w, 7)->click();
    button(w, 0)->click();
    EXPECT_EQ(ColorRampIndex, 7);
    EXPECT_FALSE(ColorRampCancel);
    // One call for the close by the title bar and one for OK: both ways out bring the main window
    // back.
    EXPECT_EQ(mainForm.shown, 2);
}

TEST_F(frmColorRampsTest, CanvasTakesTheFocusWhenALayerIsLoaded) {
    model::ClearLayerTable();
    // The count goes between the clear, which would reset it, and the resize, which makes room for
    // that many layers.
    model::LayerCount = 1;
    model::ResizeLayerTable();
    frmColorRamps w;
    w.show();
    button(w, 1)->click();
    EXPECT_EQ(mainForm.shown, 1);
    EXPECT_EQ(mainForm.canvasFocus, 1);
}

TEST_F(frmColorRampsTest, OptionsShowTheSevenRampsLightToDark) {
    frmColorRamps w;
    w.show();
    EXPECT_EQ(option(w, 0)->text(), "Apply No Color Ramp");
    EXPECT_TRUE(option(w, 0)->icon().isNull());
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        const QImage icon = option(w, r)->icon().pixmap(QSize(160, 30)).toImage();
        // Must stop the test on a wrong size, because columns up to 150 are read below.
        ASSERT_EQ(icon.size(), QSize(160, 30));
        // The first column shows the ramp's first colour; the single-hue ramps darken to the right.
        const auto& ramp = ColorRamps[r];
        const std::int32_t first = ramp.Colors[ramp.First];
        // Red sits in the low byte: 0x00C86432 gives red 50, green 100, blue 200.
        EXPECT_EQ(icon.pixel(0, 15), qRgb(first & 255, (first >> 8) & 255, (first >> 16) & 255));
        if (r >= 2) {
            EXPECT_GT(qGray(icon.pixel(10, 15)), qGray(icon.pixel(150, 15)));
        }
    }
    EXPECT_EQ(w.findChild<QWidget*>("ctrl1")->property("text").toString(),
              "Apply Color Ramp on all Thematic Added Values");
    EXPECT_NE(w.findChild<QWidget*>("Frame1"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("ColorRampPic"), nullptr);
}

} // namespace
