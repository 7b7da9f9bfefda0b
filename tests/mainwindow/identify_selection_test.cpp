// The Identify and HyperLink tools clicked on the canvas, the Selection and Layers menu commands
// on selected features, and the Combine Parts window opened from the NetWork menu. The picked
// county is checked against shapely's containment test on the same file.
#include "canvas_fixture.h"

#include "analysis/frmIdentify.h"
#include "analysis/tool_window_flags.h"
#include "editing/frmCombine.h"
#include "editing/tool_window_flags.h"
#include "mainwindow/layer_save_as.h"
#include "model/geometry_edit.h"
#include "model/layer_lifecycle.h"
#include "model/project_file.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/shell.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace mainwindow_testing {
namespace {

class IdentifySelectionTest : public CanvasFixture {
protected:
    void TearDown() override {
        analysis::IdentifyLink = {};
        CanvasFixture::TearDown();
    }
    // The 1-based record and NAME of the county containing the map point, by shapely.
    std::string countyAt(view::PointXY p) {
        std::ostringstream s;
        s.precision(17);
        s << "/usr/bin/python3 -c \"import sys, shapefile; from shapely.geometry import shape, Point; "
             "r = shapefile.Reader(sys.argv[1]); p = Point(float(sys.argv[2]), float(sys.argv[3])); "
             "print([str(k + 1) + ' ' + r.record(k)['NAME'] for k, g in enumerate(r.shapes()) "
             "if shape(g).contains(p)][0])\" '"
          << model::LayerTable[1].Path << "' " << p.X << " " << p.Y;
        return testing_support::runCommand(s.str());
    }
    std::string identifyCaption() {
        auto* w = qobject_cast<analysis::frmIdentify*>(form->ToolWindowInstances["frmIdentify"].data());
        return w && w->isVisible() ? w->windowTitle().toStdString() : std::string();
    }
};

TEST_F(IdentifySelectionTest, IdentifyAndHyperLinkToolsTakeTheCountyUnderThePointer) {
    startWithLayer().show();
    const QPoint at(canvas()->width() / 2, canvas()->height() / 2);
    const std::string county = countyAt(mapAt(at));
    const std::string record = county.substr(0, county.find(' '));
    const std::string name = county.substr(county.find(' ') + 1, county.size() - county.find(' ') - 2);

    clickToolbar(8);
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    EXPECT_TRUE(analysis::IdentifyLink.Open);
    EXPECT_EQ(identifyCaption(), "RecNo " + record + " in nc.shp");

    platform::RecordingShell shell;
    platform::ScopedShell installed(shell);
    model::LayerRecord& r = model::LayerTable[1];
    r.HyperlinkOn = true;
    r.HyperlinkField = 5; // NAME
    clickToolbar(9);
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    // A value that names no address is a local document, handed over as its absolute path.
    EXPECT_EQ(shell.openedDocuments(),
              (std::vector<std::string>{(std::filesystem::current_path() / name).string()}));

    // A busy layer is not identified.
    model::LayerTable[1].Busy = true;
    clickToolbar(8);
    analysis::IdentifyLink.Record = 0;
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    EXPECT_EQ(analysis::IdentifyLink.Record, 0);
    model::LayerTable[1].Busy = false;
}

// A project names a program for each of its layers. Whichever layer shares the file of another, and
// wherever Save Layer As puts it, the program a project named starts only after a Yes.
TEST_F(IdentifySelectionTest, AProgramFromAProjectAsksWhateverPathItsLayerHas) {
    mainwindow::frmMap& f = startWithLayer();
    // The same file twice (a crafted project lists it so): the second layer names a harmless program.
    model::AddLayerFromFile(model::LayerTable[1].Path);
    ASSERT_EQ(model::LayerCount, 2);
    for (long i : {1L, 2L}) {
        model::LayerRecord& r = model::LayerTable[i];
        r.HyperlinkOn = true;
        r.HyperlinkField = 5; // NAME
        r.HyperlinkMode = 1;
        r.HyperlinkProgram = i == 1 ? "python3" : "/bin/true";
    }
    const std::string project = extra.file("stranger.qvx");
    model::SaveProject(project);
    f.OpenProjectInMap(project);
    ASSERT_EQ(model::LayerCount, 2);
    f.show();

    platform::RecordingShell shell;
    platform::ScopedShell installed(shell);
    const QPoint at(canvas()->width() / 2, canvas()->height() / 2);
    auto click = [&] {
        clickToolbar(9);
        press(Qt::LeftButton, at);
        release(Qt::LeftButton, at);
    };
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    click();
    EXPECT_TRUE(shell.calls().empty());
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_NE(dialogs.calls()[0].text.find("Program: python3\r\n"), std::string::npos)
        << dialogs.calls()[0].text;

    // Saved under another name, the layer still carries what the project chose.
    const std::string copy = extra.file("copy.shp");
    mainwindow::SaveLayerAsFile(1, copy);
    ASSERT_EQ(model::LayerTable[1].Path, copy);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    click();
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

TEST_F(IdentifySelectionTest, IdentifyToolCanvasScreenshot) {
    mainwindow::frmMap& f = startWithLayer();
    f.show();
    const QPoint at(canvas()->width() / 2, canvas()->height() / 2);
    clickToolbar(8);
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    QWidget* w = form->ToolWindowInstances["frmIdentify"].data();
    ASSERT_NE(w, nullptr);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/frmIdentify_county.png"));
}

TEST_F(IdentifySelectionTest, SelectionMenuCommandsActOnVisibleLayersAndRefuseWhileOneIsBusy) {
    mainwindow::frmMap& f = startWithLayer();
    model::SelectFeature(1, 5);
    f.menuItem("mnuDeleteSelectedFeatures")->trigger();
    EXPECT_TRUE(model::IsFeatureDeleted(1, 5));
    EXPECT_NE(view::MessageLogText().find("Delete Selected Features in all Visible layers"),
              std::string::npos);

    f.menuItem("mnuInvertSelection")->trigger();
    EXPECT_EQ(model::CountSelectedFeatures(1), 100);
    model::LayerTable[1].Busy = true;
    f.menuItem("mnuClearSelection")->trigger();
    EXPECT_NE(view::MessageLogText().find(
                  " *** Clear Selected Features in all Visible layers has been canceled *** "),
              std::string::npos);
    EXPECT_EQ(model::CountSelectedFeatures(1), 100);
    model::LayerTable[1].Busy = false;
    f.LayerToolbarButtons[12]->trigger();
    EXPECT_EQ(model::CountSelectedFeatures(1), 0);

    // Remove Deleted Features packs the selected layer: 99 counties remain.
    ASSERT_TRUE(f.LayerListSelected(1));
    f.menuItem("mnuRemoveDeletedFeatures")->trigger();
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, 99);
    EXPECT_NE(view::MessageLogText().find("Remove Deleted Features in Layer nc.shp"), std::string::npos);

    f.menuItem("mnuValidatLayerboundaries")->trigger();
    EXPECT_NE(view::MessageLogText().find("Validate Layer boundaries to nc.shp"), std::string::npos);
}

TEST_F(IdentifySelectionTest, CombineWindowCanvasScreenshot) {
    mainwindow::frmMap& f = startWithLayer();
    model::LayerTable[addBareLayer("points.shp")].Shape.WorkShapeType = 1;
    model::LayerTable[addBareLayer("lines.shp")].Shape.WorkShapeType = 13;
    f.show();
    f.menuItem("mnuCombinePartsIntoOnePart")->trigger();
    auto* w = dynamic_cast<editing::frmCombine*>(f.ToolWindowInstances["frmCombine"].data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(editing::CombineFormOpen);
    EXPECT_EQ(w->windowTitle(), QString("Combine Parts Into One Part"));
    // "None", then the polygon and polyline layers with their layer index as item data.
    ASSERT_EQ(w->FrmcmbLyr->count(), 3);
    EXPECT_EQ(w->FrmcmbLyr->itemText(1), QString("nc.shp"));
    EXPECT_EQ(w->FrmcmbLyr->itemData(1).toLongLong(), 1);
    EXPECT_EQ(w->FrmcmbLyr->itemText(2), QString("lines.shp"));
    EXPECT_EQ(w->FrmcmbLyr->itemData(2).toLongLong(), 3);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/frmCombine.png"));

    w->FrmcmbLyr->setCurrentIndex(1);
    ASSERT_TRUE(w->Cmd[1]->isEnabled());
    w->Cmd[1]->click();
    EXPECT_EQ(w->txtFunc->text(), QString("0 Features have been Combined Successfully in Layer nc.shp"));
    EXPECT_FALSE(model::LayerTable[1].Busy);
    w->close();
}

} // namespace
} // namespace mainwindow_testing
