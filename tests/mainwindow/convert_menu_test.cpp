// The Convert Shape Type and Grouping window opened from the Tools menu, and the Selection menu's
// cut, copy, combine and separate commands, on the North Carolina counties.
#include "canvas_fixture.h"

#include "editing/convert_layer.h"
#include "editing/frmConvert.h"
#include "editing/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/controls/menu_array.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <set>

namespace mainwindow_testing {
namespace {

class ConvertMenuTest : public CanvasFixture {
protected:
    editing::frmConvert* openConvert(mainwindow::frmMap& f) {
        f.mnuTools_Click();
        f.menuItem("mnuConvertShape")->trigger();
        return dynamic_cast<editing::frmConvert*>(f.ToolWindowInstances["frmConvert"].data());
    }
    bool logged(const std::string& line) { return view::MessageLogText().find(line) != std::string::npos; }
    long count(long layer) { return model::LayerTable[layer].Shape.FeatureCount; }
};

TEST_F(ConvertMenuTest, CanvasScreenshotOfTheConvertWindowWithItsRulesBrowseAndARun) {
    mainwindow::frmMap& f = startWithLayer();
    f.show();
    editing::frmConvert* w = openConvert(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(editing::ConvertFormOpen);
    EXPECT_EQ(w->windowTitle(), QString("Convert Shape Type and Grouping"));

    // A fresh window opens on the layer selected in the layer list: no type, no path yet.
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_EQ(w->FrmcmbLyr->currentIndex(), 1);
    EXPECT_FALSE(w->GroupByField->isEnabled() || w->SumNum->isEnabled());
    // With no layer chosen, the field list holds "None" only.
    w->FrmcmbLyr->setCurrentIndex(0);
    ASSERT_EQ(w->GroupByField->count(), 1);
    EXPECT_EQ(w->GroupByField->itemText(0), QString("None"));
    EXPECT_FALSE(w->GroupBy->isEnabled() || w->GroupByField->isEnabled() || w->SumNum->isEnabled());
    w->FrmcmbLyr->setCurrentIndex(1);
    EXPECT_EQ(w->Lbl[6]->text(), QString("Polygon"));
    EXPECT_EQ(w->GroupByField->itemText(0), QString("AREA"));
    EXPECT_EQ(w->GroupByField->itemData(2).toInt(), 3);
    EXPECT_TRUE(w->GroupBy->isEnabled());
    EXPECT_FALSE(w->GroupByField->isEnabled());
    w->toTypLyr->setCurrentIndex(2);
    EXPECT_FALSE(w->Cmd[1]->isEnabled());

    // Browse proposes the first NewShape name that is free in the current folder.
    model::CurrentDir = temp.path().string();
    testing_support::writeFileText(temp.path() / "NewShape1.shp", "");
    dialogs.reply(platform::DialogReply::saveFile(temp.file("lines.txt")));
    w->Cmd[0]->click();
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_EQ(dialogs.calls().back().file.title, "Make New Shape Layer");
    EXPECT_EQ(model::GetFileTitle(dialogs.calls().back().file.fileName), "NewShape2.shp");
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), temp.file("lines.shp"));
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    dialogs.reply(platform::DialogReply::cancelled(platform::DialogKind::SaveFile));
    w->Cmd[0]->click();
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), temp.file("lines.shp"));
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/frmConvert.png"));

    // An emptied path disables the type and the run.
    w->ToShpLyr->setText("  ");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->toTypLyr->isEnabled());

    // Grouped by the first field: one line per distinct AREA; a typed extension becomes shp.
    w->ToShpLyr->setText(QString::fromStdString(temp.file("grouped.dat")));
    w->GroupBy->click();
    EXPECT_TRUE(w->GroupByField->isEnabled() && w->SumNum->isEnabled());
    std::set<std::string> areas;
    for (long r = 0; r < model::LayerTable[1].Table.RecordCount; ++r) {
        model::ReadDbfRecord(1, r);
        areas.insert(model::GetDbfFieldText(1, 1));
    }
    w->Cmd[1]->click();
    EXPECT_EQ(w->ToShpLyr->text().toStdString(), temp.file("grouped.shp"));
    EXPECT_TRUE(model::FileExists(temp.file("grouped.shp")));
    EXPECT_EQ(w->txtFunc->text().toStdString(),
              std::to_string(areas.size()) +
                  " Features have been Converted Successfully to Layer grouped.shp");
    EXPECT_EQ(model::LayerCount, 1);
    EXPECT_TRUE(w->Cmd[1]->isEnabled() && w->Cmd[0]->isEnabled() && w->ToShpLyr->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_TRUE(w->GroupByField->isEnabled());

    // Onto the layer's own file: refused, and the controls come back at once.
    w->ToShpLyr->setText(QString::fromStdString(model::LayerTable[1].Path));
    w->Cmd[1]->click();
    EXPECT_TRUE(logged(editing::ConvertCanceledNotice));
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    w->close();
}

TEST_F(ConvertMenuTest, SelectionMenuCutsCopiesCombinesAndSeparates) {
    mainwindow::frmMap& f = startWithLayer();
    const long lines = addShapeLayer("alltypes/polyline.shp");
    for (long r : {1L, 2L})
        model::SelectFeature(1, r);

    // Into a layer of the list: the selected counties become polylines and leave the counties.
    f.mnuSelection_Click();
    ASSERT_NE(f.mnuCutLayerList->item(static_cast<int>(lines)), nullptr);
    f.mnuCutLayerList->item(static_cast<int>(lines))->trigger();
    EXPECT_EQ(count(lines), 4);
    EXPECT_TRUE(model::IsFeatureDeleted(1, 1) && model::IsFeatureDeleted(1, 2));
    EXPECT_TRUE(logged("Cut Selected Features in all Visible layers to layer polyline.shp"));

    // Through a new layer file: the copy is written, not added to the map.
    model::SelectFeature(1, 3);
    dialogs.reply(platform::DialogReply::saveFile(temp.file("copied.shp")));
    f.menuItem("mnuCopyToNewLayerPolyline")->trigger();
    EXPECT_TRUE(logged("Copy Selected Features in all Visible layers to New Polyline Layer copied.shp"));
    EXPECT_EQ(testing_support::runCommand("ogrinfo -ro -al -so " + temp.file("copied.shp") +
                                          " | grep 'Feature Count'"),
              "Feature Count: 1\n");

    // Combine and separate append to the counties; the selected one stays.
    const long before = count(1);
    f.menuItem("mnuCombineSelectedFeaturesIntoParts")->trigger();
    EXPECT_EQ(count(1), before + 1);
    EXPECT_TRUE(logged("Combine Selected Features into One New Feature as Several Parts"));
    const long parts = model::LayerTable[1].Shape.Features[3].NumParts;
    f.menuItem("mnuSeparateSelectedFeaturesPartsIntoNewFeatures")->trigger();
    EXPECT_EQ(count(1), before + 1 + parts);
    EXPECT_TRUE(model::IsFeatureSelected(1, 3));
    f.menuItem("mnuCombinePartsOfSelectedFeaturesIntoOnePart")->trigger();
    EXPECT_TRUE(logged("Combine Parts of Selected Features into One Part"));

    // While a layer is busy the new-layer item refuses with its own word.
    model::SetLayerBusy(lines, true, "Find");
    f.menuItem("mnuCutToNewLayerPolygon")->trigger();
    EXPECT_TRUE(logged(" *** Cutting Selected Features to New Polygone Layer has been canceled *** "));
    model::SetLayerBusy(lines, false, "");
}

} // namespace
} // namespace mainwindow_testing
