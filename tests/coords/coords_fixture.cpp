/*
 * Builds image layers for the coordinate tests and reads their pixels back. A picture is saved
 * with a world file beside it and then loaded as an ordinary layer, so placement and decoding go
 * through the real code. Reading back copies the layer's bitmap through a memory device context
 * into plain RGB values.
 */
#include "coords_fixture.h"

#include "model/layer_lifecycle.h"
#include "model/world_file.h"

namespace coords_testing {

long CoordsFixture::addImageLayer(const std::string& name, int width, int height, double left, double top,
                                  double right, double bottom, const std::function<Rgb(int, int)>& colour) {
    view::Picture picture = testing_support::makeTestPicture(width, height, colour);
    const std::string path = temp.file(name);
    EXPECT_TRUE(view::SavePicture(picture, path));
    EXPECT_TRUE(model::WriteWorldFile(path, left, top, right, bottom, width, height));
    model::AddLayerFromFile(path);
    EXPECT_EQ(model::LayerLoadResult, 0) << path;
    EXPECT_EQ(model::LayerTable[model::LayerCount].LoadState, model::LayerImageLoaded);
    return model::LayerCount;
}

std::vector<Rgb> CoordsFixture::layerPixels(long layer, int& width, int& height) {
    const view::Picture* picture = view::LayerImagePicture(layer);
    std::vector<Rgb> out;
    // A layer without a picture gives an empty result and leaves width and height untouched.
    if (!picture) return out;
    platform::HDC dc = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    view::GdiSelectIntoMemDC(picture->Handle(), dc, previous, info);
    view::DibBuffer pixels;
    view::Dib24Info header;
    view::DibGetBits(dc, picture->Handle(), pixels, info, header);
    view::GdiReleaseMemDC(dc, previous);
    width = info.bmWidth;
    height = info.bmHeight;
    // The buffer holds rows bottom-up and bytes as blue, green, red, so both orders are reversed
    // here.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            out.push_back({pixels(3 * c + 2, height - 1 - r), pixels(3 * c + 1, height - 1 - r),
                           pixels(3 * c, height - 1 - r)});
    return out;
}

} // namespace coords_testing
