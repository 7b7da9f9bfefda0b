// A drawing written by python3-ezdxf, imported by the DXF reader and opened on the map as the user
// does after the import window: the canvas is saved for review (on an X server, by the Xvfb run of
// the screenshot tests, under its own name).
#include "canvas_fixture.h"

#include "exchange/dxf_reader.h"
#include "model/path_services.h"
#include "model/shape_types.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <sstream>

namespace mainwindow_testing {
namespace {

class DxfImportScreenshotTest : public CanvasFixture {};

TEST_F(DxfImportScreenshotTest, CanvasScreenshotOfAnImportedEzdxfDrawing) {
    int code = 0;
    const std::string made = testing_support::runCommand("/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) +
                                                             "/tests/exchange/dxf_oracle.py make " +
                                                             temp.path().string() + " 2>&1",
                                                         &code);
    ASSERT_EQ(code, 0) << made;
    // The R2000 drawing with Z: lines, polylines, circles, arcs, ellipses, a solid, a text and
    // nested, turned and scaled blocks.
    std::string dxf;
    std::istringstream names(made);
    for (std::string name; std::getline(names, name);)
        if (name.ends_with("r2000_z.dxf")) dxf = name;
    ASSERT_FALSE(dxf.empty()) << made;

    mainwindow::frmMap& f = start();
    exchange::ImportDxfToShape(dxf, model::ShapeTypeCode::PolyLine, nullptr);
    ASSERT_EQ(exchange::DxfImportFailed, 0) << view::MessageLogText();
    ASSERT_GT(exchange::DxfImportCount, 20);
    f.AddShape(model::ChangeFileExt(dxf, "shp"), false);
    ASSERT_EQ(model::LayerCount, 1) << view::MessageLogText();
    EXPECT_EQ(model::LayerTable[1].Shape.FeatureCount, exchange::DxfImportCount);

    f.show();
    QApplication::processEvents();
    // The drawing is on the canvas, not only in the layer table.
    const QImage& map = canvas()->image();
    ASSERT_FALSE(map.isNull());
    const QRgb background = map.pixel(0, 0);
    long drawn = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            drawn += map.pixel(x, y) != background;
    EXPECT_GT(drawn, 500);

    const QPixmap shot = f.grab();
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(shot.save(x11 ? "screenshots/dxf_import_xvfb.png" : "screenshots/dxf_import.png"));
}

} // namespace
} // namespace mainwindow_testing
