// The snap window opened from the NetWork menu: one layer snapped onto its own selected features,
// and Terminate handing "Snap" back while the engine is still on its current source feature.
#include "main_window_fixture.h"

#include "editing/frmSnap.h"
#include "editing/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/extents.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

namespace mainwindow_testing {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Works on small polyline layers built in memory, so that each expected coordinate can be worked
// out by hand. Features and layers are numbered from 1.
class SnapWindowTest : public MainWindowFixture {
protected:
    long lineLayer(const std::string& name) {
        const long l = addBareLayer(name);
        model::LayerTable[l].Shape.WorkShapeType = model::ShapeTypeCode::PolyLine;
        model::AllocFeatures(l, 0);
        return l;
    }
    // The new feature's number is the layer's feature count read back right after the add, so the
    // first line of a layer is feature 1. All its vertices go to part 0, the part that points()
    // reads.
    long line(long layer, const Points& pts, bool selected = false) {
        model::AddNewFeature(layer);
        const long f = model::LayerTable[layer].Shape.FeatureCount;
        model::AddPart(layer, f);
        for (const auto& [x, y] : pts)
            model::AppendVertex(layer, f, 0, x, y, 0, 0);
        // Has to follow the last vertex, because the extent is worked out from the points.
        model::RecalcFeatureExtent(layer, f);
        if (selected) model::SelectFeature(layer, f);
        return f;
    }
    Points points(long layer, long f) {
        Points out;
        for (const model::ShpPoint& p : model::LayerTable[layer].Shape.Features[f].Parts[0].Points)
            out.emplace_back(p.X, p.Y);
        return out;
    }
    editing::frmSnap* openSnap(mainwindow::frmMap& f) {
        f.menuItem("mnuSnapVertexes")->trigger();
        // The cast gives null when no such window came up, so the tests assert on the result
        // before using it.
        return dynamic_cast<editing::frmSnap*>(f.ToolWindowInstances["frmSnap"].data());
    }
    static void choose(QComboBox* combo, long layer) {
        // Looks the entry up by the layer number stored as its data, since entry 0 is None and not
        // a layer. A layer missing from the list gives -1, which leaves the combo with no choice.
        combo->setCurrentIndex(combo->findData(qlonglong(layer)));
    }
};

// With a tolerance of 0.5 the selected line along y = 0 draws in (2, 0.2) and (5, -0.3), which lie
// 0.2 and 0.3 away, while (8, 9) is 9 away and stays. That makes the 2 in the result message.
TEST_F(SnapWindowTest, OneLayerSnapsOntoItsOwnSelectedFeaturesCanvasScreenshot) {
    mainwindow::frmMap& f = start();
    const long wells = addBareLayer("wells.shp");
    model::LayerTable[wells].Shape.WorkShapeType = model::ShapeTypeCode::Point;
    const long roads = lineLayer("roads.shp");
    line(roads, {{0, 0}, {10, 0}}, true);
    const long crossing = line(roads, {{2, 0.2}, {5, -0.3}, {8, 9}});
    f.show();
    editing::frmSnap* w = openSnap(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(editing::SnapFormOpen);
    EXPECT_EQ(w->windowTitle(), QString("Snap Vertexes To"));
    // Every layer in both combos, point layers too.
    ASSERT_EQ(w->FrmcmbLyr->count(), 3);
    ASSERT_EQ(w->tocmbLyr->count(), 3);
    EXPECT_EQ(w->tocmbLyr->itemText(1), QString("wells.shp"));
    EXPECT_EQ(w->cmdVert->currentText(), QString("Vertexes at Begin and End"));
    EXPECT_EQ(w->cmdRel->currentData().toInt(), 1);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());

    choose(w->FrmcmbLyr, roads);
    EXPECT_FALSE(w->Cmd[1]->isEnabled()) << "the target layer is still None";
    choose(w->tocmbLyr, roads);
    ASSERT_TRUE(w->Cmd[1]->isEnabled());
    // The default entry names only the begin and end vertexes. The one at x = 5 is neither, so its
    // move depends on this change.
    w->cmdVert->setCurrentIndex(1);
    w->Tolerance->setText("0.5");
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/frmSnap.png"));

    // The run happens inside the click, so the result can be read on the next line.
    w->Cmd[1]->click();
    EXPECT_EQ(w->txtFunc->text(), QString("2 Vertexes have been Snaped Successfully in Layer roads.shp"));
    EXPECT_EQ(points(roads, crossing), (Points{{2, 0}, {5, 0}, {8, 9}}));
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_TRUE(w->cmdRel->isEnabled());
    EXPECT_FALSE(model::IsLayerBusy(roads));
    w->close();
}

// The engine's first yield plays the user: the hook presses Terminate while the Snap click is
// still on the call stack.
TEST_F(SnapWindowTest, ConfirmedTerminateEnablesSnapAtOnce) {
    mainwindow::frmMap& f = start();
    const long target = lineLayer("rivers.shp");
    line(target, {{0, 0}, {100, 0}}, true);
    const long roads = lineLayer("roads.shp");
    // Each line begins 0.2 above the target and ends 5 above it, so just its first vertex is
    // within 0.5. Five features leave work undone when the run is stopped at the first.
    for (int k = 1; k <= 5; ++k)
        line(roads, {{k * 10.0, 0.2}, {k * 10.0, 5}});
    editing::frmSnap* w = openSnap(f);
    ASSERT_NE(w, nullptr);
    choose(w->FrmcmbLyr, roads);
    choose(w->tocmbLyr, target);
    w->Tolerance->setText("0.5");

    // Queued before the run, because the question comes up inside the nested Terminate click.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    bool snapEnabledAfterTerminate = false, terminated = false;
    platform::setDoEventsHook([&] {
        // The hook can be called again at later yields, so the mark is set before Terminate is
        // pressed and the press happens once.
        if (terminated) return;
        terminated = true;
        EXPECT_FALSE(w->Cmd[1]->isEnabled()) << "locked while the engine runs";
        w->Cmd[2]->click();
        // Read here and not after the run, when Snap would be enabled anyway.
        snapEnabledAfterTerminate = w->Cmd[1]->isEnabled();
    });
    w->Cmd[1]->click();
    // The hook holds references to local variables of this test and must be gone before they are.
    platform::setDoEventsHook({});
    EXPECT_TRUE(snapEnabledAfterTerminate);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    EXPECT_EQ(points(roads, 1), (Points{{10, 0}, {10, 5}}));
    EXPECT_EQ(points(roads, 2), (Points{{20, 0.2}, {20, 5}})) << "the run ends after the current feature";
    EXPECT_EQ(w->txtFunc->text(), QString("1 Vertexes have been Snaped Successfully in Layer roads.shp"));
    EXPECT_NE(view::MessageLogText().find(
                  " *** Function Snap Vertexes to in Layer roads.shp has been terminated *** "),
              std::string::npos);
    EXPECT_FALSE(model::IsLayerBusy(roads) || model::IsLayerBusy(target));
    w->close();
}

} // namespace
} // namespace mainwindow_testing
