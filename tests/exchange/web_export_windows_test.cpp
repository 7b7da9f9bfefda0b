// The KML and web-map export windows, offscreen: their layer lists and enabling rules, extensions
// forced on typed paths, the Browse requests, busy refusals, Terminate during a run, and a close
// during a run that hides the window and unloads it after.
#include "web_export_fixture.h"

#include "exchange/FrmShpGmap.h"
#include "exchange/FrmShpKml.h"
#include "exchange/kml_writer.h"
#include "exchange/tool_window_flags.h"
#include "exchange/web_map_site.h"
#include "exchange/web_map_writer.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "platform/url_fetch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace exchange_test {
namespace {

namespace T = model::ShapeTypeCode;

// Drives the KML and web-map export windows without a screen, through their widgets and through
// what they ask of the services around them. The fixture swaps in scripted dialogs and an
// in-memory fetch service, so a Browse or a Terminate question is answered by a reply queued
// beforehand and templates come from a table. The exports run synchronously inside a click or a
// Cmd_Click call, so a test reaches into a running one through the DoEvents hook: it counts yields
// and acts on a chosen one. The windows unload themselves after a close, hence the tests hold
// plain pointers and do not delete them.
class WebExportWindowTest : public WebExportFixture {
protected:
    void SetUp() override {
        WebExportFixture::SetUp();
        // The fixture owns the scripted dialogs, so the earlier service is kept here for TearDown
        // to put back before they are destroyed.
        previous = platform::setDialogs(&dialogs);
        exchange::WebTemplateBase = "file:///webmap/";
        for (const char* name : {"VexilGIS.js", "VexilGIS.html", "VexilGISmap.html", "VexilGIS.css",
                                 "VexilGIS.txt", "leaflet.js", "leaflet.css"})
            fetch.documents[std::string("file:///webmap/") + name] = std::string("<!-- ") + name + " -->";
        // The trailing slash matters because a file name is joined straight onto this folder.
        model::CurrentDir = dir.path().string() + "/";
    }
    // The hook goes first: the tests' lambdas capture their locals by reference, and those are
    // gone by now, also when a failed ASSERT has left the test body early.
    void TearDown() override {
        platform::setDoEventsHook({});
        platform::setDialogs(previous);
        exchange::WebTemplateBase.clear();
        WebExportFixture::TearDown();
    }
    // The cast is needed because a plain long matches no single QVariant constructor. An absent
    // layer makes findData return -1, which leaves the combo with no selection rather than failing
    // here.
    void choose(QComboBox* combo, long data) {
        combo->setCurrentIndex(combo->findData(static_cast<qlonglong>(data)));
    }
    // The points lie at x = 0 to n - 1 on y = 0, so with the 20 used at most they pass as
    // longitude and latitude without a .prj. The layer is made visible because the site export
    // takes visible layers.
    long manyPoints(const std::string& name, int n) {
        const long l = typedLayer(T::Point, name);
        for (int i = 0; i < n; ++i)
            addFeature(l, {{double(i), 0}});
        model::LayerTable[l].Visible = true;
        return l;
    }
    // The buttons are looked up by object name, such as "Cmd(4)". A wrong number gives null, which
    // the callers would dereference.
    QPushButton* cmd(QWidget* w, int k) { return w->findChild<QPushButton*>(QString("Cmd(%1)").arg(k)); }

    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previous = nullptr;
    platform::FakeUrlFetch fetch;
    // Declared after fetch so that it is destroyed first and the service is uninstalled while the
    // object it points to still exists.
    platform::ScopedUrlFetch fetchGuard{fetch};
};

TEST_F(WebExportWindowTest, KmlWindowListsNoImagesForcesKmlAndRefusesABusyLayer) {
    const long pts = manyPoints("pts.shp", 2);
    typedLayer(T::RasterImage, "photo.jpg");
    const long mask = typedLayer(T::MaskLayer, "mask.shp");
    auto* w = new exchange::FrmShpKml(nullptr);
    EXPECT_TRUE(exchange::ShpKmlFormOpen);
    EXPECT_EQ(w->windowTitle(), "Convert Shape Layer to Google KML File");
    // Three rows are one that stands for no layer, pts and the mask; with the mask at index 2
    // there is no room for the image.
    ASSERT_EQ(w->FrmcmbLyr->count(), 3);
    EXPECT_EQ(w->FrmcmbLyr->itemData(2).toLongLong(), mask);
    EXPECT_EQ(w->ToKML->text(), " ");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->cmdCrt->isEnabled());

    choose(w->FrmcmbLyr, pts);
    EXPECT_TRUE(w->cmdCrt->isEnabled());
    EXPECT_FALSE(w->Cmd[1]->isEnabled()) << "the path holds only a blank";

    // The reply has to be queued before the click, since the dialog is requested and answered
    // within it. Its .txt ending shows that a browsed path gets .kml as well.
    dialogs.reply(platform::DialogReply::saveFile(dir.file("chosen.txt")));
    QTest::mouseClick(w->Cmd[0], Qt::LeftButton);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].file.title, "Make New Google KML File");
    EXPECT_EQ(dialogs.calls()[0].file.filter, "kml files (*.kml)|*.kml|All files (*.*)|*.*");
    EXPECT_EQ(w->ToKML->text().toStdString(), dir.file("chosen.kml"));
    EXPECT_TRUE(w->Cmd[1]->isEnabled());

    // Text set directly in the box bypasses Browse, so here it is the run itself that has to turn
    // .txt into .kml before it writes.
    w->ToKML->setText(QString::fromStdString(dir.file("typed.txt")));
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_EQ(w->ToKML->text().toStdString(), dir.file("typed.kml"));
    EXPECT_EQ(exchange::KmlWrittenCount, 2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("typed.kml")));
    EXPECT_EQ(
        w->txtFunc->text().toStdString(),
        "2 Shape Feature(s) have been Converted Successfully from pts.shp to Google KML File typed.kml");

    model::SetLayerBusy(pts, true, "Something");
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_TRUE(logHas(" *** Convert Shape Layer to Google KML File has been canceled *** "));
    // The layer is released before the close, so that the checks below see a window with nothing
    // running.
    model::SetLayerBusy(pts, false, "");

    // An idle close stops nothing.
    w->close();
    EXPECT_FALSE(model::IsLayerStopRequested(pts));
    EXPECT_FALSE(exchange::ShpKmlFormOpen);
}

TEST_F(WebExportWindowTest, KmlTerminateAsksAndACloseDuringTheRunHidesUntilItEnds) {
    const long l = manyPoints("many.shp", 20);
    auto* w = new exchange::FrmShpKml(nullptr);
    // QPointer turns null when the window is destroyed, which makes the unloading observable; w
    // itself would just dangle.
    const QPointer<QWidget> alive(w);
    w->show();
    choose(w->FrmcmbLyr, l);
    w->ToKML->setText(QString::fromStdString(dir.file("many.kml")));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    int yields = 0;
    bool terminateOnly = false;
    platform::setDoEventsHook([&] {
        // Equality with a running count makes this fire once per run, so one question is asked and
        // the one queued reply suffices. The click is made from inside the export, as a user's
        // click during a yield would be.
        if (++yields == 3) {
            terminateOnly = w->Cmd[2]->isEnabled() && !w->Cmd[1]->isEnabled() && !w->Cmd[0]->isEnabled();
            QTest::mouseClick(w->Cmd[2], Qt::LeftButton);
        }
    });
    w->Cmd_Click(1);
    EXPECT_TRUE(terminateOnly);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    // The export sets no function name of its own.
    EXPECT_EQ(dialogs.calls()[0].text, "  Would you like to Terminate  Function in layer many.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "many.shp : Convert Shape Layer to Google KML File Message Box ");
    EXPECT_EQ(exchange::KmlWrittenCount, 20) << "No leaves the export running";

    // The counter restarts because the new hook below counts the second run from its own first
    // yield.
    yields = 0;
    bool hiddenAtOnce = false;
    platform::setDoEventsHook([&] {
        if (++yields == 5) {
            w->close();
            // Both are read inside the hook, while the export is still on the stack: the window is
            // out of sight but still counts as open, so it has not been unloaded under the running
            // code.
            hiddenAtOnce = w->isHidden() && exchange::ShpKmlFormOpen;
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hiddenAtOnce);
    // The export yields once for each feature, so a close on the fifth yield leaves 5 of the 20
    // points written. The closing tag shows that a stopped run still finishes its document.
    EXPECT_EQ(exchange::KmlWrittenCount, 5);
    EXPECT_EQ(crlfLines(dir.file("many.kml")).back(), "</kml>");
    // Unloading comes after the run through the event loop, so events must be processed for a
    // while before the pointer can be null.
    QTest::qWait(300);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(exchange::ShpKmlFormOpen);
}

TEST_F(WebExportWindowTest, GmapWindowHalvesTheirRulesAndRuns) {
    const long pts = manyPoints("pts.shp", 2);
    const long photo = typedLayer(T::RasterImage, "photo.jpg");
    auto* w = new exchange::FrmShpGmap(nullptr);
    EXPECT_TRUE(exchange::ShpGmapFormOpen);
    // Unlike the KML list, this one takes images: the row without a layer, pts and the photo make
    // three.
    ASSERT_EQ(w->FrmcmbLyr->count(), 3);
    EXPECT_EQ(w->FrmcmbLyr->itemData(2).toLongLong(), photo);
    EXPECT_TRUE(w->IsWithMenu->isChecked());
    // Buttons 0 to 2 serve one layer and 3 to 5 the whole site, each trio being browse, run and
    // terminate. At the start neither half has what a run needs and nothing can be terminated, so
    // just the two browse buttons are on.
    for (int k : {1, 2, 4, 5})
        EXPECT_FALSE(cmd(w, k)->isEnabled()) << k;
    EXPECT_TRUE(cmd(w, 0)->isEnabled());
    EXPECT_TRUE(cmd(w, 3)->isEnabled());
    for (const char* name : {"ToGmap(0)", "ToGmap(1)", "IsWithTable(1)", "IsEncrypted(0)", "IsWithMenu"})
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;

    // The site half needs a page path and no layer.
    w->ToGmap[1]->setText("   ");
    EXPECT_FALSE(cmd(w, 4)->isEnabled());
    dialogs.reply(platform::DialogReply::saveFile(dir.file("index1.html")));
    QTest::mouseClick(cmd(w, 3), Qt::LeftButton);
    // This is the name the window proposed in its request, not the reply: index1.html in the
    // folder that SetUp made current.
    EXPECT_EQ(dialogs.calls()[0].file.fileName, dir.file("index1.html"));
    EXPECT_EQ(dialogs.calls()[0].file.title, "Convert All Shape Layers to GIS Web Site Application");
    EXPECT_TRUE(cmd(w, 4)->isEnabled());
    w->ToGmap[1]->setText(QString::fromStdString(dir.file("site.htm")));
    w->IsWithMenu->setChecked(false);
    QTest::mouseClick(cmd(w, 4), Qt::LeftButton);
    EXPECT_EQ(w->ToGmap[1]->text().toStdString(), dir.file("site.html"));
    // With the menu unticked the page comes from the map-only template, and .htm has become .html
    // in both the box and the file name.
    EXPECT_EQ(testing_support::readFileText(dir.file("site.html")), "<!-- VexilGISmap.html -->");
    EXPECT_TRUE(std::filesystem::exists(dir.file("pts.js")));
    EXPECT_TRUE(cmd(w, 4)->isEnabled());
    EXPECT_TRUE(w->IsWithMenu->isEnabled());

    // The single-layer half: a layer and a path; ".js" forced. The window keeps its width whatever
    // the length of the result line (it wraps), so it never runs past the screen's edge.
    choose(w->FrmcmbLyr, pts);
    // A chosen layer is not enough, as this half's path is still blank.
    EXPECT_FALSE(cmd(w, 1)->isEnabled());
    // The name is this long so that the result line quoting it cannot fit the window on one line;
    // the font check below confirms that it does not.
    const std::string one = "wells_and_springs_surveyed_along_the_northern_coast_in_the_spring_of_2026";
    w->ToGmap[0]->setText(QString::fromStdString(dir.file(one + ".txt")));
    EXPECT_TRUE(cmd(w, 1)->isEnabled());
    w->show();
    // The layout settles while events are processed, so the width is taken after that and compared
    // after another such pass.
    QApplication::processEvents();
    const int width = w->width();
    QTest::mouseClick(cmd(w, 1), Qt::LeftButton);
    EXPECT_EQ(w->ToGmap[0]->text().toStdString(), dir.file(one + ".js"));
    EXPECT_EQ(exchange::GmapWrittenCount, 2);
    QApplication::processEvents();
    EXPECT_GT(w->txtFunc->fontMetrics().horizontalAdvance(w->txtFunc->text()), width);
    EXPECT_EQ(w->width(), width);

    // Busy layers are refused by both halves.
    model::SetLayerBusy(pts, true, "Something");
    QTest::mouseClick(cmd(w, 1), Qt::LeftButton);
    EXPECT_TRUE(logHas(" *** Convert Shape Layers to Google Map Api File has been canceled *** "));
    QTest::mouseClick(cmd(w, 4), Qt::LeftButton);
    EXPECT_TRUE(
        logHas(" *** Convert All Layers to GIS Html Web Site Google Map Api File has been canceled *** "));
    model::SetLayerBusy(pts, false, "");
    w->close();
    EXPECT_FALSE(exchange::ShpGmapFormOpen);
}

TEST_F(WebExportWindowTest, SiteTerminateStopsTheLayerBeingWrittenAndACloseWaitsForTheSite) {
    manyPoints("first.shp", 10);
    const long second = manyPoints("second.shp", 10);
    auto* w = new exchange::FrmShpGmap(nullptr);
    const QPointer<QWidget> alive(w);
    w->show();
    w->ToGmap[1]->setText(QString::fromStdString(dir.file("index1.html")));
    // Yes makes this the counterpart of the KML test, where No let the run go on.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    int yields = 0;
    bool siteTerminateOnly = false;
    platform::setDoEventsHook([&] {
        if (++yields == 3) {
            siteTerminateOnly = cmd(w, 5)->isEnabled() && !cmd(w, 2)->isEnabled() && !cmd(w, 4)->isEnabled();
            QTest::mouseClick(cmd(w, 5), Qt::LeftButton);
        }
    });
    w->Cmd_Click(4);
    EXPECT_TRUE(siteTerminateOnly);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    // The question names first.shp rather than the site, because terminating the site works
    // through the layer being written at that moment.
    EXPECT_EQ(dialogs.calls()[0].title,
              "first.shp : Convert Shape Layer to Google Map Api File Message Box ");
    EXPECT_TRUE(std::filesystem::exists(dir.file("index1.html")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("first.js")));
    // The stop ends the whole site and not just one layer, yet the page and the script begun
    // before it are still completed.
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.js")));
    // Header, start, three points, the end and the common script.
    EXPECT_EQ(crlfLines(dir.file("first.js")).size(), 4u + 2u + 3u + 1u + 1u);

    yields = 0;
    bool hiddenAtOnce = false;
    platform::setDoEventsHook([&] {
        if (++yields == 12) {
            w->close();
            hiddenAtOnce = w->isHidden() && exchange::ShpGmapFormOpen;
        }
    });
    w->Cmd_Click(4);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_TRUE(std::filesystem::exists(dir.file("index1.html")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.js")));
    EXPECT_FALSE(model::IsLayerStopRequested(second));
    // As with the KML window, the unloading needs the event loop, after the hook that refers to w
    // has been taken out.
    QTest::qWait(300);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(exchange::ShpGmapFormOpen);
}

} // namespace
} // namespace exchange_test
