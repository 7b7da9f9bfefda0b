// Moving the control points of an image layer: vertex 0 (source) and vertex 1 (destination) are
// written into the layer's table, which places them again from its text; checked with pyshp on the
// saved files.
#include "../support/test_support.h"
#include "editing_fixture.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "view/view_model_host.h"

#include <gtest/gtest.h>

using namespace editing;
using testing_support::runCommand;

namespace {

class ImageControlPointTest : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        view::InstallViewModelHost();
    }
};

TEST_F(ImageControlPointTest, VerticesZeroAndOneGoIntoTheTableTwoDoesNot) {
    ASSERT_TRUE(testing_support::haveTool("python3"));
    const std::string path = dir.file("scan.shp");
    const long layer = addPathLayer(model::ShapeTypeCode::RasterImage, path);
    model::LayerTable[layer].LoadState = model::LayerImageLoaded;
    model::LayerTable[layer].Image.Rectified = true;
    model::ActiveLayer = layer;
    // One control point (1, 2) -> (3, 4) with a third, unmirrored vertex.
    addFeatureParts(layer, {{{1, 2}, {3, 4}, {5, 6}}});
    model::CreateRectifyDbf(layer, path);
    ASSERT_EQ(model::DbfError, 0);
    model::ReadDbfRecord(layer, 0);
    for (int k = 2; k <= 5; ++k)
        model::SetFieldValue(layer, k, std::to_string(k - 1));
    model::CommitDbfRecord(layer, 0);
    model::LayerTable[layer].TableWindowOpen = true;

    struct Step {
        long vertex;
        double x, y;
    } steps[] = {{0, 10.25, -20.5}, {1, 300000.125, 4000000.75}, {2, 50, 60}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.vertex);
        mainForm.calls.clear();
        MoveVertexTo(layer, 1, 0, s.vertex, s.x, s.y, 3, 0, 0);
        // The table window is rebuilt for every vertex, also when nothing was written.
        EXPECT_EQ(mainForm.calls, std::vector<std::string>{"RefTableNo(" + std::to_string(layer) + ")"});
    }
    EXPECT_FALSE(model::LayerTable[layer].Image.Rectified);
    EXPECT_EQ(mainForm.rectifyChecked, 0);
    EXPECT_EQ(mainForm.unRectifyChecked, 1);

    // The layer has no picture here, so Save Layer, which also writes the picture, would be called
    // off; saving what changed writes the moved control points and their rows.
    ASSERT_TRUE(model::SaveLayerIfModified(layer));
    ASSERT_EQ(model::ShpIOError, 0);
    const std::string script =
        "import shapefile\n"
        "r = shapefile.Reader('" +
        path +
        "')\n"
        "rec = r.record(0)\n"
        "print(' '.join(repr(float(rec[k])) for k in ('SRC_X','SRC_Y','DIS_X','DIS_Y')))\n"
        // pyshp knows no type 99: its record has the polyline layout.
        "import struct\n"
        "b = open('" +
        path +
        "', 'rb').read()\n"
        "parts, n = struct.unpack('<ii', b[144:152])\n"
        "at = 152 + 4 * parts\n"
        "print(' '.join(repr(v) for v in struct.unpack('<%dd' % (2 * n), b[at:at + 16 * n])))\n";
    testing_support::writeFileText(dir.file("read.py"), script);
    int code = 0;
    const std::string out = runCommand("/usr/bin/python3 " + dir.file("read.py"), &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out, "10.25 -20.5 300000.125 4000000.75\n"
                   "10.25 -20.5 300000.125 4000000.75 50.0 60.0\n");
}

} // namespace
