// The layer properties windows of the main window: opened from the Layers menu, the layer toolbar
// and a double click with the layer list's selection ticked, re-shown on the requested page with
// what the user typed, refreshed after visibility changes, and following their layer.
#include "layerprops/frmLyrPro.h"
#include "layerprops/tool_window_flags.h"
#include "main_window_fixture.h"
#include "model/layer_table.h"
#include "view/layer_list.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

class LayerPropertiesWindowTest : public MainWindowFixture {
protected:
    void startWithLayers() {
        start();
        for (const char* fixture :
             {"nc/nc.shp", "world/world.shp", "naturalearth_cities/naturalearth_cities.shp"})
            addShapeLayer(fixture);
        view::RebuildLayerList();
    }
    void select(std::initializer_list<int> items) {
        form->LayerList->clearSelection();
        for (int k : items)
            form->LayerList->SetSelectedIndex(k);
        model::ActiveLayer = form->LayerList->SelectedIndex();
    }
    layerprops::frmLyrPro* window(long layer) {
        return qobject_cast<layerprops::frmLyrPro*>(form->LyrProWindows.at(static_cast<std::size_t>(layer)));
    }
    static std::vector<int> ticked(const layerprops::frmLyrPro& w) {
        std::vector<int> out;
        for (int k = 0; k < w.DLayerNameList->count(); ++k)
            if (w.DLayerNameList->item(k)->isSelected()) out.push_back(k + 1);
        return out;
    }
};

TEST_F(LayerPropertiesWindowTest, TheLayersMenuOpensTheActiveLayersWindowWithTheSelectedLayersTicked) {
    startWithLayers();
    select({3, 1}); // layer 1 active
    ASSERT_TRUE(form->menuItem("mnuLayerProrperties")->isEnabled());
    form->menuItem("mnuLayerProrperties")->trigger();
    layerprops::frmLyrPro* w = window(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ticked(*w), (std::vector<int>{1, 3}));
    EXPECT_EQ(w->windowTitle().toStdString(), "nc.shp  : and Multi Layers Prorperties");
    EXPECT_EQ(layerprops::LyrProWindowCount, 1);

    // Asked again on another page: the same window, on that page, keeping what was typed.
    w->LfontName->setText("typed");
    form->LayerProrperties(1, 5, false);
    EXPECT_EQ(window(1), w);
    EXPECT_EQ(w->PropTab->currentIndex(), 4);
    EXPECT_EQ(w->LfontName->text(), "typed");
    EXPECT_EQ(ticked(*w), (std::vector<int>{1}));

    // Visibility changed elsewhere reaches the open window.
    LayerTable[1].Visible = false;
    form->RefAllPro();
    EXPECT_FALSE(w->DVisable->isChecked());

    w->close();
    EXPECT_EQ(layerprops::LyrProWindowCount, 0);
    EXPECT_FALSE(LayerTable[1].PropWindowOpen);
    // The page of the last visit opens next time, from the toolbar's button or a double click.
    select({2});
    form->LayerToolbar_ButtonClick("LayerProperties");
    ASSERT_NE(window(2), nullptr);
    select({3});
    form->LayerList_DblClick();
    ASSERT_NE(window(3), nullptr);
    EXPECT_EQ(layerprops::LyrProWindowCount, 2);
    window(2)->close();
    window(3)->close();
    select({1});
    form->menuItem("mnuLayerProrperties")->trigger();
    EXPECT_EQ(window(1)->PropTab->currentIndex(), 4);
}

TEST_F(LayerPropertiesWindowTest, AWindowFollowsItsLayerAndClosesWhenTheLayerGoes) {
    startWithLayers();
    form->LayerProrperties(2, 1, false);
    layerprops::frmLyrPro* w = window(2);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(model::SwapLayers(2, 3));
    EXPECT_EQ(w->LyrProLayer, 3);
    EXPECT_EQ(window(3), w);
    QPointer<layerprops::frmLyrPro> watched(w);
    ASSERT_TRUE(model::RemoveLayer(3));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(layerprops::LyrProWindowCount, 0);
    EXPECT_FALSE(LayerTable[2].PropWindowOpen);
}

} // namespace
