// Ends with the canvas picture still held in module state: the canvas is made and drawn on, saved,
// freed and saved again, and main returns without clearing anything, so the picture gives its
// bitmap back during static destruction. The program must exit 0 (it used to end with SIGSEGV).
#include "platform/gdi/gdi.h"
#include "view/drawing_layer.h"
#include "view/image_codecs.h"
#include "view/map_view_state.h"

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "canvas_picture_at_exit: %s\n", what);
    return 1;
}

// The saved picture shows the blue fill of the rectangle and the white canvas around it.
bool showsTheDrawing(const std::string& path) {
    const QImage image(QString::fromStdString(path));
    return !image.isNull() && image.size() == QSize(40, 30) && image.pixel(10, 10) == qRgb(0, 0, 255) &&
           image.pixel(30, 25) == qRgb(255, 255, 255);
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vexil-canvas-at-exit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    view::MapViewState.DrawTarget = view::OutputImage;
    view::CreateGrphCanvas(40, 30);
    if (!view::GrphInUse.Canvas) return fail("no canvas");
    // A wide pen and a fill: drawn through the device's painter, which is still open at the save.
    view::SelectGrphPenBrush(platform::RGB(255, 0, 0), platform::RGB(0, 0, 255), platform::PS_SOLID, 3, 0);
    view::GrphRectangle(5, 5, 20, 20);
    const std::string saved = (dir / "saved.bmp").string(), afterFree = (dir / "after-free.bmp").string();
    if (!view::SavePicture(view::CanvasPicture, saved)) return fail("save failed");
    view::FreeGrphCanvas();
    if (!view::SavePicture(view::CanvasPicture, afterFree))
        return fail("save after freeing the canvas failed");
    const bool ok = showsTheDrawing(saved) && showsTheDrawing(afterFree);
    fs::remove_all(dir);
    if (!ok) return fail("the saved pictures do not show the drawing");
    return view::CanvasPicture.Handle() != 0 ? 0 : fail("the picture is no longer held");
}
