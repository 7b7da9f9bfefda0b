// The picture size of the save-image settings, and the Save Images Setup window driven through its
// controls.
#include "model/layer_table.h"
#include "view/frmSavImg.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/save_image.h"
#include "view/tool_window_flags.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace view;

namespace {

// Overrides Show alone and inherits the other services unchanged, so the number of Show calls is
// all these tests learn from the main window.
class RecordingMainForm : public MainFormServices {
public:
    void Show() override { ++shown; }
    int shown = 0;
};

class SaveImageSettingsTest : public ::testing::Test {
protected:
    // The settings, the open flag and the view state are globals that outlive a test, so each test
    // sets them to known values first.
    void SetUp() override {
        InitSaveImageSettings();
        SavImgFormOpen = false;
        MapViewState.MainForm = &mainForm;
        MapViewState.MapScale = 25000;
    }
    void TearDown() override {
        // mainForm is a member of the fixture and dies with it; without this line the global
        // pointer would dangle after the test.
        MapViewState.MainForm = &defaultMainForm();
        MapViewState.MapScale = 0;
    }
    // Looks a control up by type and object name, so renaming one in the window breaks the tests.
    // EXPECT_NE is used because the ASSERT macros need a function that returns void.
    template <class W> W* control(frmSavImg& w, const char* name) {
        W* c = w.findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    RecordingMainForm mainForm;
};

TEST_F(SaveImageSettingsTest, PaperOrientationAndCustomGiveThePictureSize) {
    struct Case {
        // paper is the index in the size list: 3 is A3, 4 is A4, 7 the custom size. orientation is
        // 1 for portrait and 2 for landscape.
        int paper, orientation;
        double customW, customH;
        long width, height;
    };
    const Case cases[] = {
        {4, 1, 794, 1123, 794, 1123},    // start-up: A4 portrait
        {4, 2, 794, 1123, 1123, 794},    // landscape swaps
        {0, 2, 794, 1123, 4493, 3179},   // A0 landscape
        {6, 1, 794, 1123, 397, 559},     // A6
        {7, 2, 1000, 700, 1000, 700},    // a custom size is never swapped
        {7, 1, 999.6, 100.4, 1000, 100}, // and is rounded
        {4, 0, 794, 1123, 0, 0},         // no orientation, no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << "/" << c.orientation);
        SaveImageSettings.PaperSize = static_cast<std::uint8_t>(c.paper);
        SaveImageSettings.Orientation = static_cast<std::uint8_t>(c.orientation);
        SaveImageSettings.CustomWidth = c.customW;
        SaveImageSettings.CustomHeight = c.customH;
        const SaveImageSize size = GetSaveImageSize();
        EXPECT_EQ(size.Width, c.width);
        EXPECT_EQ(size.Height, c.height);
    }
    // The last case left the orientation at 0, so the defaults are restored before they are
    // checked.
    InitSaveImageSettings();
    EXPECT_EQ(GetSaveImageSize().Quality, 80);
    EXPECT_EQ(GetSaveImageSize().EdgeCoordinates, 1);
}

TEST_F(SaveImageSettingsTest, TypedQualityIsHeldTo10To100AndTheBoxKeepsTheText) {
    frmSavImg w;
    w.show();
    QLineEdit* quality = control<QLineEdit>(w, "JpgQuality");
    EXPECT_EQ(quality->text(), "80");
    // The whole text is selected once the window shows, so the first key typed replaces it.
    EXPECT_EQ(quality->selectedText(), "80");
    // Text that is no number ends at the lower bound, like a number that is too small. The box is
    // left as typed; writing 10 back after "5" would get in the way of someone typing "55".
    const std::pair<const char*, double> cases[] = {{"5", 10}, {"150", 100}, {"abc", 10}, {"55", 55}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        quality->setText(typed);
        EXPECT_EQ(SaveImageSettings.Quality, stored);
        EXPECT_EQ(quality->text(), typed);
    }
}

TEST_F(SaveImageSettingsTest, CustomWidthBelow100IsStoredAs100AndShownSo) {
    frmSavImg w;
    w.show();
    QComboBox* size = control<QComboBox>(w, "cmdSize");
    EXPECT_EQ(size->currentText(), "A4");
    QLabel* label = control<QLabel>(w, "lblSetting");
    EXPECT_EQ(label->text(), "Width  = 794 Pixels\r\nHeight = 1123 Pixels");
    EXPECT_FALSE(control<QWidget>(w, "CustomFrame")->isEnabled());

    size->setCurrentIndex(7);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it by hand.
    emit size->activated(7);
    EXPECT_TRUE(control<QWidget>(w, "CustomFrame")->isEnabled());
    EXPECT_FALSE(control<QWidget>(w, "OrientFrame")->isEnabled());
    control<QLineEdit>(w, "CustW")->setText("50");
    EXPECT_EQ(SaveImageSettings.CustomWidth, 100);
    // The label shows the stored width 100, while the height still has its default of 1123 until
    // CustH is edited.
    EXPECT_EQ(label->text(), "Width  = 100 Pixels\r\nHeight = 1123 Pixels");
    control<QLineEdit>(w, "CustH")->setText("640");
    EXPECT_EQ(label->text(), "Width  = 100 Pixels\r\nHeight = 640 Pixels");
}

TEST_F(SaveImageSettingsTest, CancelPutsBackPaperAndOrientationButKeepsTheCustomSize) {
    frmSavImg w;
    w.show();
    EXPECT_TRUE(SavImgFormOpen);
    // Showing the window already counts as cancelled; the flag is cleared by OK, so each other way
    // out leaves it set.
    EXPECT_TRUE(SaveImageSettings.Cancelled);
    QComboBox* size = control<QComboBox>(w, "cmdSize");
    size->setCurrentIndex(3);
    emit size->activated(3);
    control<QRadioButton>(w, "cmdOrient(2)")->click();
    // A3 upright is 1588 pixels high, and landscape turns that side into the width.
    EXPECT_EQ(GetSaveImageSize().Width, 1588); // A3 landscape
    control<QLineEdit>(w, "CustW")->setText("2000");
    control<QPushButton>(w, "cmdOK(1)")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(SavImgFormOpen);
    EXPECT_TRUE(SaveImageSettings.Cancelled);
    EXPECT_EQ(SaveImageSettings.PaperSize, 4);
    EXPECT_EQ(SaveImageSettings.Orientation, 1);
    EXPECT_EQ(SaveImageSettings.CustomWidth, 2000);
    // The main window is shown again exactly once as this one closes.
    EXPECT_EQ(mainForm.shown, 1);
}

TEST_F(SaveImageSettingsTest, OkTakesTheScaleAndTheTitleBarLeavesCancelledSet) {
    frmSavImg w;
    w.show();
    QLineEdit* scale = control<QLineEdit>(w, "SavImgScaleText");
    EXPECT_EQ(scale->text(), "25000");
    scale->setText("12500");
    control<QPushButton>(w, "cmdOK(0)")->click();
    EXPECT_FALSE(SaveImageSettings.Cancelled);
    EXPECT_EQ(SaveImageSettings.ImageMapScale, 12500);

    w.show();
    // OK had cleared the flag, so this proves that showing the window sets it again; closing by
    // the title bar then has nothing to change.
    EXPECT_TRUE(SaveImageSettings.Cancelled);
    w.close();
    EXPECT_TRUE(SaveImageSettings.Cancelled);
    EXPECT_FALSE(SavImgFormOpen);
}

} // namespace
