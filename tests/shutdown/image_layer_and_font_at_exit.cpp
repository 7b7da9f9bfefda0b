// Ends with an image layer's picture in the layer table, a label font selected into the canvas and
// the canvas (with its painter open) still held in module state, after a Qt application that is
// gone before static destruction, as in the program's own main. The program must exit 0.
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/gdi/gdi.h"
#include "view/drawing_layer.h"
#include "view/feature_drawing.h"
#include "view/image_layers.h"
#include "view/labels.h"
#include "view/map_view_state.h"
#include "view/view_model_host.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "image_layer_and_font_at_exit: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    QGuiApplication app(argc, argv);
    if (QFontDatabase::addApplicationFont(VEXIL_TEST_DATA_DIR "/fonts/DejaVuSans.ttf") < 0)
        return fail("no test font");
    const fs::path dir = fs::temp_directory_path() / ("vexil-image-at-exit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    view::InstallViewModelHost();

    // An 8 x 6 green image placed by its world file at 0..8 x 42..48 (one map unit per pixel).
    QImage green(8, 6, QImage::Format_RGB32);
    green.fill(qRgb(0, 160, 0));
    const std::string image = (dir / "photo.bmp").string();
    if (!green.save(QString::fromStdString(image), "BMP")) return fail("cannot write the image");
    std::ofstream(dir / "photo.bpw") << "1\n0\n0\n-1\n0.5\n47.5\n";
    model::AddLayerFromFile(image);
    if (model::LayerCount != 1 || model::LayerTable[1].LoadState != model::LayerImageLoaded ||
        !view::LayerImagePicture(1))
        return fail("the image layer did not load");

    // The map at one unit per pixel on a 64 x 48 canvas: the image, then a label over it.
    auto& s = view::MapViewState;
    s.DrawTarget = view::OutputImage;
    s.UnitsPerPixel = 1;
    s.MapWindowExtent = {0, 64, 48, 0};
    s.VisibleExtent = {0, 64, 48, 0};
    s.MapScale = 1000;
    view::CreateGrphCanvas(64, 48);
    view::DrawImageLayer(1);
    if (platform::GetPixel(view::GrphCanvasDC, 3, 3) != platform::RGB(0, 160, 0))
        return fail("no image drawn");
    view::SetLabelFont(0, 0, "DejaVu Sans", false, false, false, 0, -14);
    view::SelectGrphFont(view::LabelFont);
    view::GrphTextOut(20, 20, "Label", platform::RGB(0, 0, 0), platform::TRANSPARENT);
    if (!view::GrphInUse.Font || view::GrphFont == 0) return fail("no label font selected");
    bool inked = false;
    for (int y = 20; y < 40 && !inked; ++y)
        for (int x = 20; x < 64 && !inked; ++x)
            inked = platform::GetPixel(view::GrphCanvasDC, x, y) != platform::RGB(255, 255, 255);
    fs::remove_all(dir);
    // The font stays selected, the canvas and the layer keep their pictures: nothing is cleared.
    return inked ? 0 : fail("no label drawn");
}
