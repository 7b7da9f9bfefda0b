// The bundled sample project opens from the command line with its two layers, also from a copy of
// its folder elsewhere (the layers are stored by file name); a screenshot of that first start is
// saved for review.
#include "main_window_fixture.h"

#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <set>

using mainwindow_testing::MainWindowFixture;

namespace {

class SampleProjectTest : public MainWindowFixture {
protected:
    void expectSampleOpen(const std::string& folder) {
        ASSERT_EQ(model::LayerCount, 2) << view::MessageLogText();
        const platform::ListView& list = *form->LayerList;
        ASSERT_EQ(list.ItemCount(), 2);
        EXPECT_EQ(list.Text(1), "capitals.shp");
        EXPECT_EQ(list.Text(2), "countries.shp");
        EXPECT_EQ(model::LayerTable[1].Path, folder + "/capitals.shp");
        EXPECT_EQ(model::LayerTable[2].Path, folder + "/countries.shp");
        EXPECT_EQ(model::LayerTable[1].LoadState, model::LayerShapeLoaded);
        EXPECT_EQ(model::LayerTable[2].LoadState, model::LayerShapeLoaded);
        EXPECT_EQ(model::ActiveLayer, 1);
        EXPECT_TRUE(form->EditPic->isEnabled());
        EXPECT_NE(view::MessageLogText().find("Open Project  sample.qvx"), std::string::npos);
    }
};

TEST_F(SampleProjectTest, OpensFromTheCommandLineWhereverTheFolderLies) {
    const std::string examples = std::string(VEXIL_SOURCE_DIR) + "/examples";
    start({examples + "/sample.qvx"});
    expectSampleOpen(examples);
    form.reset();
    model::ClearLayerTable();

    const std::filesystem::path copy = temp.path() / "moved";
    std::filesystem::create_directory(copy);
    for (const auto& entry : std::filesystem::directory_iterator(examples))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
    start({(copy / "sample.qvx").string()});
    expectSampleOpen(copy.string());
}

// The window as ./run.sh first shows it: countries and capitals on the canvas, the list filled. On an
// X server (the Xvfb run of this test) under its own name.
TEST_F(SampleProjectTest, CanvasScreenshotOfTheSampleAtFirstStart) {
    const std::string examples = std::string(VEXIL_SOURCE_DIR) + "/examples";
    start({examples + "/sample.qvx"});
    expectSampleOpen(examples);
    form->show();
    QApplication::processEvents();
    // The map is drawn: the canvas holds the background, the countries' fill and outlines and the
    // capitals' symbols, far more than two colours.
    const QImage canvas = form->EditPic->image();
    std::set<QRgb> colours;
    for (int y = 0; y < canvas.height(); y += 4)
        for (int x = 0; x < canvas.width(); x += 4)
            colours.insert(canvas.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
    const QPixmap shot = form->grab();
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(
        shot.save(x11 ? "screenshots/sample_first_start_xvfb.png" : "screenshots/sample_first_start.png"));
}

} // namespace
