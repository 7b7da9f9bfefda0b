// Where windows open and who is in front when a dialog closes: Layer Properties at a size that shows
// every tab and the whole font name, tool windows over the map rather than over the layer list and
// the toolbars, and the value choosers of Layer Properties giving the front back to it when they
// close. Screenshots of the windows are saved for review.
#include "layerprops/frmLyrPro.h"
#include "main_window_fixture.h"
#include "tables/frmUnique.h"
#include "tables/unique_request.h"
#include "view/frmColorRamps.h"
#include "view/layer_list.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>

namespace mainwindow_testing {
namespace {

class WindowPlacementTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start();
        addShapeLayer("lux/lux.shp");
        view::RebuildLayerList();
        form->LayerList->SetSelectedIndex(1);
        model::ActiveLayer = 1;
        form->show();
        activate(form.get());
    }
    void TearDown() override {
        tables::UniqueRequest = {};
        MainWindowFixture::TearDown();
    }
    static void activate(QWidget* w) {
        w->raise();
        w->activateWindow();
        QApplication::processEvents();
    }
    static QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
    layerprops::frmLyrPro* openProperties() {
        form->menuItem("mnuLayerProrperties")->trigger();
        QApplication::processEvents();
        return qobject_cast<layerprops::frmLyrPro*>(form->LyrProWindows.at(1));
    }
    static void screenshot(QWidget& w, const char* name) {
        QDir().mkpath("screenshots");
        const bool x11 = QGuiApplication::platformName() == "xcb";
        EXPECT_TRUE(w.grab().save(QString("screenshots/%1%2.png").arg(name, x11 ? "_xvfb" : "")));
    }
};

TEST_F(WindowPlacementTest, LayerPropertiesShowsEveryTabAndTheWholeFontNameBesideTheLayerList) {
    layerprops::frmLyrPro* w = openProperties();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    // Every tab lies inside the tab row: none is scrolled out of view.
    for (int k = 0; k < w->PropTab->count(); ++k) {
        SCOPED_TRACE(w->PropTab->tabText(k).toStdString());
        EXPECT_TRUE(w->PropTab->rect().contains(w->PropTab->tabRect(k))) << w->PropTab->width();
    }
    w->selectTab(5);
    w->LfontName->setText("Times New Roman");
    QApplication::processEvents();
    EXPECT_GE(w->LfontName->width(), w->LfontName->fontMetrics().horizontalAdvance(w->LfontName->text()) +
                                         w->LfontName->fontMetrics().averageCharWidth());
    // On the screen, below the toolbars, and clear of the layer list wherever the screen has room.
    const QRect screen = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft()));
    EXPECT_GE(frame.top(), onScreen(form->Frame).top());
    const QRect list = onScreen(form->LayerList);
    if (frame.width() <= screen.right() - list.right()) {
        EXPECT_FALSE(frame.intersects(list));
    }
    screenshot(*w, "layer_properties_label_page");
}

TEST_F(WindowPlacementTest, AToolWindowOpensOverTheMapAtTheSizeItsControlsAskFor) {
    QWidget* created = nullptr;
    form->toolWindowCreators["frmConvert"] = [&created](QWidget* owner) {
        auto* w = new QWidget(owner, Qt::Window);
        w->setObjectName("frmConvert");
        w->setMinimumSize(300, 200);
        return created = w;
    };
    form->ShowToolWindow("frmConvert", false);
    ASSERT_NE(created, nullptr);
    EXPECT_GE(created->width(), 300);
    EXPECT_GE(created->height(), 200);
    const QRect map = onScreen(form->Frame);
    EXPECT_TRUE(map.contains(created->geometry().topRight())) << created->geometry().x();
    EXPECT_FALSE(created->frameGeometry().intersects(onScreen(form->LayerList)));
    EXPECT_FALSE(created->frameGeometry().intersects(onScreen(form->LayerFrame)));

    // Moved by the user, it stays where it was put when it is shown again.
    created->hide();
    created->move(created->x() - 40, created->y() + 30);
    const QPoint put = created->pos();
    form->ShowToolWindow("frmConvert", false);
    EXPECT_EQ(created->pos(), put);
}

// The colour ramps and the unique values, opened from Layer Properties, give the front back to it.
TEST_F(WindowPlacementTest, ChoosersOfLayerPropertiesCloseBackToIt) {
    layerprops::frmLyrPro* w = openProperties();
    ASSERT_NE(w, nullptr);
    activate(w);
    ASSERT_EQ(QApplication::activeWindow(), w);
    {
        view::frmColorRamps ramps(w);
        ramps.show();
        activate(&ramps);
        screenshot(ramps, "color_ramps");
        ramps.reject();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), w);
    }
    activate(w);
    {
        tables::UniqueRequest = {1, 1};
        tables::frmUnique unique(w);
        unique.show();
        activate(&unique);
        screenshot(unique, "unique_values");
        unique.close();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), w);
    }
}

} // namespace
} // namespace mainwindow_testing
