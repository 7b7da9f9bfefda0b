// The Move, Move Settings, Rotate-Scale Feature and Custom Scale windows, driven offscreen through
// their controls (found by name); each saves a screenshot for review under screenshots/.
#include "editing_fixture.h"

#include "editing/custom_scale.h"
#include "editing/frmMove.h"
#include "editing/frmMoveSettings.h"
#include "editing/frmRotateAngle.h"
#include "editing/frmScale.h"
#include "platform/scripted_dialogs.h"
#include "platform/vb_runtime.h"
#include "view/drawing_pass.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace editing;
using Pts = std::vector<std::pair<double, double>>;

namespace {

// The path is relative to the working directory of the test run. create_directories does nothing
// when the folder is already there, so each test can call this in any order.
void saveScreenshot(QWidget& w, const std::string& name) {
    std::filesystem::create_directories("screenshots");
    w.grab().save(QString::fromStdString("screenshots/" + name + ".png"));
}

// Delivers the focus loss straight to the box, so its handler has run by the time sendEvent
// returns. Offscreen there may be no active window for a real change of focus to come from.
void leave(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

// The search goes down through nested widgets and needs both the name and the type to match.
// EXPECT_NE records a miss under the name looked for but does not stop the test, so callers must
// pass names the window really has.
template <typename T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class MoveWindowsTest : public editing_test::EditingFixture {
protected:
    // The base fixture is set up first, then dialogs are routed to the scripted object owned by
    // this fixture, so no test waits on a real message box.
    void SetUp() override {
        EditingFixture::SetUp();
        platform::setDialogs(&script);
    }
    // Undoes in reverse order. The dialogs pointer and the decimal separator are process-wide: the
    // pointer must go before script is destroyed, and a comma set by one test would change how the
    // next one reads its numbers.
    void TearDown() override {
        platform::setDialogs(nullptr);
        platform::SetDecimalSeparator('.');
        EditingFixture::TearDown();
    }
    // /d/roads.shp: feature 1 of two parts (0,0)-(1,0) and (0,5)-(1,5); feature 2 (9,9)-(9,10).
    long roads() {
        const long l = addPathLayer(3, "/d/roads.shp");
        addFeatureParts(l, {{{0, 0}, {1, 0}}, {{0, 5}, {1, 5}}});
        addFeature(l, {{9, 9}, {9, 10}});
        return l;
    }
    // The Edit menu's hit and the canvas hover state the windows load.
    void target(long layer, long feature, long part, long vertex, double x, double y, int hover) {
        // Writes through a reference into global view state, which lasts until the next call. Call
        // it before building a window; one call can serve several windows in turn, as the test of
        // M and Z does.
        view::PickHit& h = view::MapViewState.EditMenuTarget;
        // The kind of hit follows from the hover code alone: 15 gives 2, every other value gives
        // 1.
        h.Kind = hover == 15 ? 2 : 1;
        h.Layer = static_cast<std::int32_t>(layer);
        h.ShapeType = static_cast<std::int32_t>(model::LayerTable[layer].Shape.WorkShapeType);
        h.Feature = static_cast<std::int32_t>(feature);
        h.Part = static_cast<std::int32_t>(part);
        h.Vertex = static_cast<std::int32_t>(vertex);
        h.X = x;
        h.Y = y;
        view::MapViewState.ViewRecord.ViewAction = static_cast<std::uint8_t>(hover);
    }
    platform::ScriptedDialogs script;
};

TEST_F(MoveWindowsTest, MoveDistanceOnASegmentRecordsTheLenLines) {
    const long l = roads();
    target(l, 1, 1, 0, 0.5, 5, 14);
    // MoveMode is read by the window, so it is set before construction: 1 gives the Move Distance
    // caption and boxes that start at zero, 2 gives Move to X,Y and boxes that start at the
    // target's coordinates.
    MoveMode = 1;
    frmMove w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Move Distance Feature 1 in roads.shp");
    EXPECT_TRUE(MoveFormOpen);
    EXPECT_FALSE(child<QLineEdit>(w, "Mtxt")->isVisible());
    EXPECT_EQ(child<QLineEdit>(w, "Xtxt")->selectedText(), "0");
    child<QLineEdit>(w, "Xtxt")->setText("10");
    saveScreenshot(w, "frmMove");
    child<QPushButton>(w, "Cmd1")->click();

    // The hit was on part 1, yet with the box for the scope unticked both parts shift by 10 in X,
    // and feature 2 stays where it was.
    EXPECT_EQ(points(l, 1, 0), (Pts{{10, 0}, {11, 0}}));
    EXPECT_EQ(points(l, 1, 1), (Pts{{10, 5}, {11, 5}}));
    EXPECT_EQ(points(l, 2, 0), (Pts{{9, 9}, {9, 10}}));
    ASSERT_EQ(stepCount(), 1);
    // The four numbers after the feature and part are the start and end positions; Undo is the
    // same line with the two pairs swapped, 10 0 to 0 0 against 0 0 to 10 0.
    EXPECT_EQ(newestStep()->UndoText, "MoveLen Vertex '/d/roads.shp' 1 1 10 0 0 0 0 0");
    EXPECT_EQ(newestStep()->RedoText, "MoveLen Vertex '/d/roads.shp' 1 1 0 0 10 0 0 0");
    EXPECT_FALSE(model::LayerTable[l].Shape.ExtentPending);
    // The move brings the header up to date itself: the largest X was 9, from feature 2, and is
    // now 1 + 10 = 11.
    EXPECT_EQ(model::LayerTable[l].Shape.ShpHeader.Xmax, 11);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(MoveFormOpen);
    EXPECT_EQ(mainForm.calls, (std::vector<std::string>{"Show()", "EditPicSetFocus()"}));
}

TEST_F(MoveWindowsTest, TickedAtThisVertexMovesThePartAndTheSettingsWindowFollows) {
    const long l = roads();
    // The settings window stays open during the whole move, so the test can see it follow a scope
    // that another window changes.
    frmMoveSettings settings;
    settings.show();
    EXPECT_TRUE(view::MoveSettingsOpen);
    auto* vertex = child<QRadioButton>(settings, "movSetOpt(0)");
    auto* part = child<QRadioButton>(settings, "movSetOpt(1)");
    EXPECT_TRUE(vertex->isChecked());
    EXPECT_TRUE(vertex->font().bold());
    saveScreenshot(settings, "frmMoveSettings");

    target(l, 1, 1, 0, 0.5, 5, 14);
    MoveMode = 2;
    frmMove w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Move to X,Y Feature 1 in roads.shp");
    EXPECT_EQ(child<QLineEdit>(w, "Xtxt")->text(), "0.5");
    child<QLineEdit>(w, "Ytxt")->setText("7");
    child<QCheckBox>(w, "ApplymoveSettings")->setChecked(true);
    QTest::keyClick(child<QCheckBox>(w, "ApplymoveSettings"), Qt::Key_Return); // Enter runs Move

    EXPECT_EQ(points(l, 1, 0), (Pts{{0, 0}, {1, 0}}));
    // Only the difference between the target and the typed position counts: (0.5, 5) to (0.5, 7)
    // is 0 in X and 2 in Y, so part 1 goes from Y 5 to 7 and part 0 stays.
    EXPECT_EQ(points(l, 1, 1), (Pts{{0, 7}, {1, 7}}));
    ASSERT_EQ(stepCount(), 1);
    EXPECT_EQ(newestStep()->RedoText, "MoveLen Vertex '/d/roads.shp' 1 1 0.5 5 0.5 7 2 1");
    EXPECT_EQ(newestStep()->UndoText, "MoveLen Vertex '/d/roads.shp' 1 1 0.5 7 0.5 5 2 1");
    EXPECT_EQ(view::MoveScopeSetting, 1);
    EXPECT_TRUE(part->isChecked());
    EXPECT_TRUE(part->font().bold());
    EXPECT_FALSE(vertex->font().bold());

    // Closing keeps the choice; a click takes effect at once.
    child<QRadioButton>(settings, "movSetOpt(2)")->click();
    EXPECT_EQ(view::MoveScopeSetting, 2);
    settings.close();
    EXPECT_FALSE(view::MoveSettingsOpen);
    view::SetMoveScope(4); // no window to tell
    settings.show();
    // The scope was set to 4 while the window was closed, so showing it again has to reload the
    // choice instead of keeping the button last clicked.
    EXPECT_TRUE(child<QRadioButton>(settings, "movSetOpt(4)")->font().bold());
}

TEST_F(MoveWindowsTest, UnchangedBoxesRecordNothingAndAMoveOfZAloneRecordsMAndZ) {
    const long l = addPathLayer(13, "/d/lines.shp");
    // Each vertex is X, Y, M, Z, so vertex 1, the target, has M 7 and Z 8, as the boxes show
    // below.
    addVFeature(l, {{{1, 2, 3, 4}, {5, 6, 7, 8}}});
    target(l, 1, 0, 1, 5, 6, 15);
    MoveMode = 2;
    {
        // The block destroys this first window before the second is built with another mode. Move
        // with untouched boxes still closes the window, but leaves no undo step.
        frmMove w;
        w.show();
        EXPECT_TRUE(child<QLineEdit>(w, "Ztxt")->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "Mtxt")->text(), "7");
        EXPECT_EQ(child<QLineEdit>(w, "Ztxt")->text(), "8");
        child<QPushButton>(w, "Cmd1")->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(stepCount(), 0);
    MoveMode = 1;
    frmMove w;
    w.show();
    EXPECT_EQ(child<QLineEdit>(w, "Ztxt")->text(), "0.0");
    child<QLineEdit>(w, "Ztxt")->setText("5");
    child<QPushButton>(w, "Cmd1")->click();
    // Z rose by 5; X and Y stay, and the step's lines carry M and Z, so Undo gives Z back.
    EXPECT_EQ(part(l, 1, 0).Z[1], 13);
    EXPECT_EQ(points(l, 1, 0)[1], (std::pair{5.0, 6.0}));
    ASSERT_EQ(stepCount(), 1);
    // The last two numbers are M and Z: M stays 7 in both lines, Z is 8 + 5 = 13 for Redo and 8
    // for Undo.
    EXPECT_EQ(newestStep()->RedoText, "MoveTo Vertex '/d/lines.shp' 1 0 1 5 6 0 0 7 13");
    EXPECT_EQ(newestStep()->UndoText, "MoveTo Vertex '/d/lines.shp' 1 0 1 5 6 0 0 7 8");
}

TEST_F(MoveWindowsTest, NumberBoxesKeepOnlyTheLocaleNumberCharacters) {
    roads();
    MoveMode = 1;
    frmMove w;
    w.show();
    auto* x = child<QLineEdit>(w, "Xtxt");
    struct Case {
        char separator;
        const char* typed;
        const char* kept;
    } cases[] = {{',', "1.5", "15"}, {',', "-2,5", "-2,5"}, {'.', "1.5", "1.5"}, {'.', "ab", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::SetDecimalSeparator(c.separator);
        x->setText(c.typed);
        // The filtering is checked after the box loses focus, with the separator already in force.
        leave(x);
        EXPECT_EQ(x->text().toStdString(), c.kept);
    }
}

TEST_F(MoveWindowsTest, RotateScaleWindowScalesAndRecordsReciprocalFactors) {
    const long l = roads();
    SetRotateAngle(30);
    // Factors are kept as ratios and shown as percentages, so 1.5 and 1 appear as 150 and 100.
    SetScaleFactors(1.5, 1);
    target(l, 2, 0, 0, 9, 9, 14);
    frmRotateAngle w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Rotate-Scale Feature 2 in roads.shp");
    EXPECT_EQ(child<QLineEdit>(w, "AngleText")->text(), "30");
    EXPECT_EQ(child<QLineEdit>(w, "XScaleText")->text(), "150");
    EXPECT_EQ(child<QLineEdit>(w, "YScaleText")->text(), "100");

    // The typed pivot counts only after Set Pivot Point.
    child<QLineEdit>(w, "XPivotText")->setText("9");
    child<QLineEdit>(w, "YPivotText")->setText("9");
    child<QPushButton>(w, "cmd3")->click();
    child<QLineEdit>(w, "XScaleText")->setText("100");
    child<QLineEdit>(w, "YScaleText")->setText("100");
    child<QPushButton>(w, "cmd2")->click();
    // 100 percent both ways changes nothing, so no step is recorded.
    EXPECT_EQ(stepCount(), 0);
    child<QLineEdit>(w, "XScaleText")->setText("200");
    child<QLineEdit>(w, "YScaleText")->setText("50");
    saveScreenshot(w, "frmRotateAngle");
    child<QPushButton>(w, "cmd2")->click();
    // Offsets from the pivot (9, 9) are multiplied: the first vertex is the pivot and stays, the
    // second has offset (0, 1), which becomes (0 * 2, 1 * 0.5), so it lands on (9, 9.5).
    EXPECT_EQ(points(l, 2, 0), (Pts{{9, 9}, {9, 9.5}}));
    ASSERT_EQ(stepCount(), 1);
    EXPECT_EQ(newestStep()->RedoText, "Scale Vertex '/d/roads.shp' 2 0 0 9 9 2 0.5 0 0");
    EXPECT_EQ(newestStep()->UndoText, "Scale Vertex '/d/roads.shp' 2 0 0 9 9 0.5 2 0 0");

    // Rotate by -90 about (9, 9): clockwise.
    child<QLineEdit>(w, "AngleText")->setText("-90");
    child<QPushButton>(w, "cmd1")->click();
    // The offset (0, 0.5) turns into (0.5, 0), giving (9.5, 9). The comparison allows a tolerance
    // because the sine and cosine of 90 degrees in radians are not exact in doubles.
    EXPECT_NEAR(points(l, 2, 0)[1].first, 9.5, 1e-12);
    EXPECT_NEAR(points(l, 2, 0)[1].second, 9, 1e-12);
    EXPECT_EQ(RotateScaleState.AngleDegrees, -90);

    // The canvas writes its values here while the window is open.
    w.SetAngleText(12.3456789012);
    w.SetScaleTexts(1.25, 0.5);
    EXPECT_EQ(child<QLineEdit>(w, "AngleText")->text(), "12.345678901");
    EXPECT_EQ(child<QLineEdit>(w, "XScaleText")->text(), "125."); // the picture writes its point
    EXPECT_EQ(child<QLineEdit>(w, "YScaleText")->text(), "50.");
    // A rename reaches the caption.
    model::LayerTable[l].Name = "streets.shp";
    RefRotateIfOpen();
    EXPECT_EQ(w.windowTitle(), "Rotate-Scale Feature 2 in streets.shp");
    child<QPushButton>(w, "Cmd5")->click();
    EXPECT_FALSE(RotateFormOpen);
}

// Custom Scale zooms through the drawing pass; the pictures are only recorded.
class ScalePictures : public view::MapPictures {
public:
    // The same 400 by 300 that the test puts into PixelsWide and PixelsHigh, so the drawing pass
    // and the view record agree on the canvas size.
    long EditPicWidth() override { return 400; }
    long EditPicHeight() override { return 300; }
};

TEST_F(MoveWindowsTest, CustomScaleTakesTheAbsoluteValueAndZoomPreviousUndoesIt) {
    ScalePictures pictures;
    view::InstallDrawingPass();
    view::setMapPictures(&pictures);
    const long l = roads();
    model::ShpFileHeader& h = model::LayerTable[l].Shape.ShpHeader;
    h.Xmin = 0, h.Ymin = 0, h.Xmax = 1000, h.Ymax = 1000;
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    view::ViewRecord& r = view::MapViewState.ViewRecord;
    r.PixelsWide = 400;
    r.PixelsHigh = 300;
    r.TargetXMin = 0, r.TargetXMax = 1000, r.TargetYMin = 0, r.TargetYMax = 1000;
    // Works out the window extent and the scale from the target box and pixel size, so it must run
    // before the two values below are taken.
    view::RedrawToWindow();
    // A copy, not a reference: the zoom overwrites the global extent, and the old values are
    // needed to check Zoom Previous.
    const view::MapWindowExtentRecord before = view::MapViewState.MapWindowExtent;
    const double scaleBefore = view::MapViewState.MapScale;

    frmScale w;
    w.show();
    EXPECT_TRUE(ScaleFormOpen);
    auto* box = child<QLineEdit>(w, "ScaleText");
    EXPECT_EQ(box->selectedText().toStdString(), platform::GeneralNumberText(scaleBefore));
    box->setText("-25000");
    saveScreenshot(w, "frmScale");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(view::MapViewState.MapScale, 25000);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(ScaleFormOpen);

    view::ZoomPrevious();
    EXPECT_EQ(view::MapViewState.MapScale, scaleBefore);
    EXPECT_DOUBLE_EQ(view::MapViewState.MapWindowExtent.Left, before.Left);
    EXPECT_DOUBLE_EQ(view::MapViewState.MapWindowExtent.Top, before.Top);

    // A denominator of 0 leaves the view.
    ZoomToCustomScale(0);
    EXPECT_EQ(view::MapViewState.MapScale, scaleBefore);
    // The pass holds a pointer to the local pictures object, so it is cleared before that object
    // goes out of scope.
    view::setMapPictures(nullptr);
}

} // namespace
