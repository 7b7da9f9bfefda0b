// Image layers: world files against GDAL, placement by GeoTIFF tags, world file and control points,
// the footprint files beside an image (never replacing another data set's), Auto Balance, and what
// a save of an image layer writes.
#include "../support/full_disk.h"
#include "../support/test_pictures.h"
#include "../support/test_support.h"
#include "geotiff_fixtures.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/image_placement.h"
#include "model/layer_lifecycle.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/tiff_reader.h"
#include "model/world_file.h"
#include "view/color_ramps.h"
#include "view/drawing_objects.h"
#include "view/gdi_wrappers.h"
#include "view/image_codecs.h"
#include "view/image_layers.h"
#include "view/view_model_host.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

using namespace view_testing;
using testing_support::readFileBytes;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

using Rgb = testing_support::PixelRgb;
using testing_support::makeTestPicture;

// The picture's pixels, colour(c, r) as Rgb, row 0 at the top.
std::vector<Rgb> readPicture(const view::Picture& picture, int& width, int& height) {
    platform::HDC dc = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    view::GdiSelectIntoMemDC(picture.Handle(), dc, previous, info);
    view::DibBuffer pixels;
    view::Dib24Info header;
    view::DibGetBits(dc, picture.Handle(), pixels, info, header);
    view::GdiReleaseMemDC(dc, previous);
    width = info.bmWidth;
    height = info.bmHeight;
    std::vector<Rgb> out;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            out.push_back({pixels(3 * c + 2, height - 1 - r), pixels(3 * c + 1, height - 1 - r),
                           pixels(3 * c, height - 1 - r)});
    return out;
}

// gdalinfo's origin and pixel size of an image (PAM files off, so only the image and its world file
// count).
struct GdalPlacement {
    double originX = 0, originY = 0, pixelX = 0, pixelY = 0;
    int width = 0, height = 0;
};

GdalPlacement gdalPlacement(const std::string& path) {
    EXPECT_TRUE(testing_support::haveTool("gdalinfo"));
    const std::string text = runCommand("gdalinfo --config GDAL_PAM_ENABLED NO '" + path + "' 2>/dev/null");
    GdalPlacement g;
    auto numbersAfter = [&](const std::string& key, double& a, double& b) {
        const auto at = text.find(key);
        EXPECT_NE(at, std::string::npos) << key << " in\n" << text;
        if (at == std::string::npos) return;
        std::sscanf(text.c_str() + at + key.size(), "(%lf,%lf)", &a, &b);
    };
    numbersAfter("Origin = ", g.originX, g.originY);
    numbersAfter("Pixel Size = ", g.pixelX, g.pixelY);
    const auto size = text.find("Size is ");
    if (size != std::string::npos) std::sscanf(text.c_str() + size, "Size is %d, %d", &g.width, &g.height);
    return g;
}

class ImageLayerTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        model::ClearShapeLayerFiles();
        model::ClearDbfModule();
        model::ClearTiffReader();
        model::ClearImagePlacement();
        view::ClearImageCodecs();
        view::GdipStart();
        view::InitColorRamps();
        view::InstallViewModelHost();
    }
    void TearDown() override {
        for (long i = 1; i <= model::LayerCount; ++i) {
            model::CloseDbf(i);
            model::CloseShapeFiles(i);
        }
        model::ClearModelHost();
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        view::ClearImageCodecs();
        // No picture may outlive the test in the global layer table.
        view::ClearPicturesAndDrawingObjects();
        for (long i = 1; i <= model::LayerCount; ++i)
            model::LayerTable[i] = model::LayerRecord{};
        ViewFixture::TearDown();
    }

    long newSlot() {
        model::LayerCount += 1;
        model::ResizeLayerTable();
        model::LayerTable[model::LayerCount] = model::LayerRecord{};
        return model::LayerCount;
    }
    // A new slot holding the 10 x 5 bitmap scan.bmp, red growing to the right (ImageIOOk says
    // whether it loaded).
    long redScanLayer() {
        const std::string image = dir.file("scan.bmp");
        view::SavePicture(makeTestPicture(10, 5, [](int c, int) { return Rgb{c * 20, 0, 0}; }), image);
        const long layer = newSlot();
        model::LoadImagePicture(layer, image);
        return layer;
    }

    // A control point as the table window stores one: a feature and its table row.
    void addControlPoint(long layer, double sx, double sy, double dx, double dy) {
        model::AddNewFeature(layer);
        const long f = model::LayerTable[layer].Shape.FeatureCount;
        model::AppendBlankRecord(layer, f - 1);
        model::SetFieldValue(layer, 1, std::to_string(f));
        model::SetFieldValue(layer, 2, std::to_string(sx));
        model::SetFieldValue(layer, 3, std::to_string(sy));
        model::SetFieldValue(layer, 4, std::to_string(dx));
        model::SetFieldValue(layer, 5, std::to_string(dy));
        model::CommitDbfRecord(layer, f - 1);
    }

    const model::ShpFileHeader& box(long layer) { return model::LayerTable[layer].Shape.ShpHeader; }

    TempDir dir;
};

// ---- World files -------------------------------------------------------------------------------

// Runs under "." and "," as the decimal separator: world files always use ".".
class WorldFileLocaleTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WorldFileLocaleTest, LineSixIsTheCentreOfTheTopLeftPixel) {
    const std::string image = dir.file("photo.jpg");
    // A longer earlier file must leave no tail.
    testing_support::writeFileText(dir.file("photo.jgw"), std::string(500, 'x'));
    ASSERT_TRUE(model::WriteWorldFile(image, 1000, 0, 0, 500, 1000, 500));
    EXPECT_EQ(testing_support::readFileText(dir.file("photo.jgw")),
              "1.0000000000000\r\n0\r\n0\r\n-1.0000000000000\r\n0.5000000000000\r\n499.5000000000000\r\n");
    double left = -1, top = -1, right = -1, bottom = -1;
    bool found = false;
    model::ReadWorldFile(image, left, top, right, bottom, 1000, 500, found);
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(left, 0);
    EXPECT_DOUBLE_EQ(top, 500);
    EXPECT_DOUBLE_EQ(right, 1000);
    EXPECT_DOUBLE_EQ(bottom, 0);
}

TEST_F(WorldFileLocaleTest, SignsAreIgnoredAndShortOrMissingFilesChangeNothing) {
    const std::string image = dir.file("a.png");
    struct Case {
        const char* text;
        bool found;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {"-2\n0\n0\n4\n11\n99\n", true, 10, 101, 30, 61},         // negative A, positive E
        {"2\r\n0\r\n0\r\n-4\r\n11\r\n99", true, 10, 101, 30, 61}, // no final line end
        {"2\r0\r0\r-4\r11\r99\r", true, 10, 101, 30, 61},         // CR alone ends a line too
        {"2\n0\n0\n-4\n11\n", false, 7, 7, 7, 7},                 // five lines
        {"0\n0\n0\n-4\n11\n99\n", false, 7, 7, 7, 7},             // no pixel width
        {"", false, 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing_support::writeFileText(dir.file("a.pgw"), c.text);
        double left = 7, top = 7, right = 7, bottom = 7;
        bool found = false;
        model::ReadWorldFile(image, left, top, right, bottom, 10, 10, found);
        EXPECT_EQ(found, c.found);
        EXPECT_DOUBLE_EQ(left, c.left);
        EXPECT_DOUBLE_EQ(top, c.top);
        EXPECT_DOUBLE_EQ(right, c.right);
        EXPECT_DOUBLE_EQ(bottom, c.bottom);
    }
    std::filesystem::remove(dir.file("a.pgw"));
    double v = 7;
    bool found = false;
    model::ReadWorldFile(image, v, v, v, v, 10, 10, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(v, 7);
}

TEST_F(WorldFileLocaleTest, GdalReadsOurWorldFileAndWeReadGdals) {
    // No placement in the image itself: only the world file places it.
    const std::string image =
        makeGeoTiff(dir, "plain.tif", std::string(kUncompressedInt16) + " -co PROFILE=BASELINE -co TFW=YES");
    std::filesystem::remove(image + ".aux.xml");
    const GdalPlacement gdal = gdalPlacement(image);
    ASSERT_EQ(gdal.width, 95);
    ASSERT_EQ(gdal.height, 90);
    double left = 0, top = 0, right = 0, bottom = 0;
    bool found = false;
    model::ReadWorldFile(image, left, top, right, bottom, 95, 90, found);
    ASSERT_TRUE(found);
    EXPECT_NEAR(left, gdal.originX, 1e-12);
    EXPECT_NEAR(top, gdal.originY, 1e-12);
    EXPECT_NEAR(right, gdal.originX + 95 * gdal.pixelX, 1e-12);
    EXPECT_NEAR(bottom, gdal.originY + 90 * gdal.pixelY, 1e-12);

    // Ours, in UTM metres, read back by GDAL.
    ASSERT_TRUE(
        model::WriteWorldFile(image, 500000, 5600000, 500000 + 95 * 30.5, 5600000 - 90 * 25.25, 95, 90));
    const GdalPlacement back = gdalPlacement(image);
    EXPECT_NEAR(back.originX, 500000, 1e-9);
    EXPECT_NEAR(back.originY, 5600000, 1e-9);
    EXPECT_NEAR(back.pixelX, 30.5, 1e-12);
    EXPECT_NEAR(back.pixelY, -25.25, 1e-12);
}

// ---- Loading and placing -----------------------------------------------------------------------

TEST_F(ImageLayerTest, GeoTiffIsPlacedWhereGdalPlacesIt) {
    // Software "IDL": drawn by the own reader with the elevation colours.
    const std::string image = makeGeoTiff(
        dir, "lux.tif", std::string(kUncompressedInt16) + " -co BLOCKYSIZE=7 -mo TIFFTAG_SOFTWARE=IDL");
    std::filesystem::remove(image + ".aux.xml");
    const GdalPlacement gdal = gdalPlacement(image);
    const long layer = newSlot();
    model::LoadImagePicture(layer, image);
    ASSERT_EQ(model::ImageIOOk, 0);
    const model::LayerRecord& rec = model::LayerTable[layer];
    EXPECT_EQ(rec.LoadState, model::LayerImageLoaded);
    EXPECT_TRUE(rec.Image.PictureLoaded);
    EXPECT_TRUE(rec.Image.HasWorldFile);
    EXPECT_EQ(rec.Image.WidthPx, 95);
    EXPECT_EQ(rec.Image.HeightPx, 90);
    EXPECT_NEAR(box(layer).Xmin, gdal.originX, 1e-12);
    EXPECT_NEAR(box(layer).Ymax, gdal.originY, 1e-12);
    EXPECT_NEAR(box(layer).Xmax, gdal.originX + 95 * gdal.pixelX, 1e-12);
    EXPECT_NEAR(box(layer).Ymin, gdal.originY + 90 * gdal.pixelY, 1e-12);
    // The footprint ring, clockwise from the top-left corner.
    const auto& ring = rec.Shape.Features[0].Parts[0].Points;
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring[0].X, box(layer).Xmin);
    EXPECT_EQ(ring[0].Y, box(layer).Ymax);
    EXPECT_EQ(ring[2].X, box(layer).Xmax);
    EXPECT_EQ(ring[2].Y, box(layer).Ymin);
    EXPECT_EQ(ring[4].X, ring[0].X);
    EXPECT_EQ(rec.Shape.Features[0].Xmax, box(layer).Xmax);
    // The footprint files were made beside the image, and GDAL reads them.
    EXPECT_TRUE(std::filesystem::exists(dir.file("lux.shp")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("lux.shx")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("lux.dbf")));
    EXPECT_NE(runCommand("ogrinfo -so -al '" + dir.file("lux.dbf") + "' 2>&1").find("DIS_Y"),
              std::string::npos);
    // Rectified by a control point, then unrectified: back on the placement the tags gave.
    const double left = box(layer).Xmin, top = box(layer).Ymax;
    addControlPoint(layer, 0, 0, 100, 200);
    model::RectifyImageLayer(layer);
    EXPECT_DOUBLE_EQ(box(layer).Xmin, 100);
    model::UnRectifyImageLayer(layer);
    EXPECT_DOUBLE_EQ(box(layer).Xmin, left);
    EXPECT_DOUBLE_EQ(box(layer).Ymax, top);
    model::CloseDbf(layer);
    std::filesystem::remove(dir.file("lux.tfw"));
    // A second load finds the image's own files and keeps them.
    const auto shpBytes = readFileBytes(dir.file("lux.shp"));
    model::LoadImagePicture(layer, image);
    EXPECT_EQ(model::ImageIOOk, 0);
    EXPECT_EQ(readFileBytes(dir.file("lux.shp")), shpBytes);
}

TEST_F(ImageLayerTest, ImageWithoutPlacementLiesAtTheOriginInHimetricAndGetsAWorldFile) {
    const std::string image = dir.file("scan.bmp");
    ASSERT_TRUE(view::SavePicture(makeTestPicture(100, 50, [](int, int) { return Rgb{90, 90, 90}; }), image));
    const long layer = newSlot();
    model::LoadImagePicture(layer, image);
    ASSERT_EQ(model::ImageIOOk, 0);
    // 100 x 50 pixels at 96 dpi: 2645.8 x 1322.9 hundredths of a millimetre.
    EXPECT_EQ(box(layer).Xmin, 0);
    EXPECT_EQ(box(layer).Ymax, 0);
    EXPECT_EQ(box(layer).Xmax, 2646);
    EXPECT_EQ(box(layer).Ymin, -1323);
    EXPECT_FALSE(model::LayerTable[layer].Image.Rectified);
    ASSERT_TRUE(std::filesystem::exists(dir.file("scan.bpw")));
    EXPECT_EQ(testing_support::readFileText(dir.file("scan.bpw")),
              "26.4600000000000\r\n0\r\n0\r\n-26.4600000000000\r\n13.2300000000000\r\n-13.2300000000000\r\n");
}

TEST_F(ImageLayerTest, RectifyWithOneAndTwoControlPoints) {
    const std::string image = dir.file("scan.bmp");
    ASSERT_TRUE(view::SavePicture(makeTestPicture(100, 50, [](int, int) { return Rgb{90, 90, 90}; }), image));
    const long layer = newSlot();
    model::LoadImagePicture(layer, image);
    ASSERT_EQ(model::ImageIOOk, 0);
    const double w = 2646, h = 1323; // the unplaced box 0..w, -h..0

    // One point: moved, same size.
    addControlPoint(layer, 100, -200, 5000, 6000);
    model::RectifyImageLayer(layer);
    EXPECT_TRUE(model::LayerTable[layer].Image.Rectified);
    EXPECT_DOUBLE_EQ(box(layer).Xmin, 4900);
    EXPECT_DOUBLE_EQ(box(layer).Ymax, 6200);
    EXPECT_DOUBLE_EQ(box(layer).Xmax, 4900 + w);
    EXPECT_DOUBLE_EQ(box(layer).Ymin, 6200 - h);
    EXPECT_FALSE(model::IsLayerBusy(layer));

    // Two points: each lands where it belongs, X and Y stretched by different factors. The
    // unplaced point (u, v) lies at Xmin + u / w * (Xmax - Xmin), Ymax + v / h * (Ymax - Ymin).
    addControlPoint(layer, 1100, -700, 9000, 5500);
    // A third point is ignored.
    addControlPoint(layer, 0, 0, -1e6, -1e6);
    model::RectifyImageLayer(layer);
    auto placed = [&](double u, double v) {
        return std::pair{box(layer).Xmin + u / w * (box(layer).Xmax - box(layer).Xmin),
                         box(layer).Ymax + v / h * (box(layer).Ymax - box(layer).Ymin)};
    };
    EXPECT_NEAR(placed(100, -200).first, 5000, 1e-9);
    EXPECT_NEAR(placed(100, -200).second, 6000, 1e-9);
    EXPECT_NEAR(placed(1100, -700).first, 9000, 1e-9);
    EXPECT_NEAR(placed(1100, -700).second, 5500, 1e-9);
    EXPECT_NEAR((box(layer).Xmax - box(layer).Xmin) / w, 4.0, 1e-12);
    EXPECT_NEAR((box(layer).Ymax - box(layer).Ymin) / h, 1.0, 1e-12);
    // The world file follows the placement, and GDAL agrees.
    double left = 0, top = 0, right = 0, bottom = 0;
    bool found = false;
    model::ReadWorldFile(image, left, top, right, bottom, 100, 50, found);
    ASSERT_TRUE(found);
    EXPECT_NEAR(left, box(layer).Xmin, 1e-6);
    EXPECT_NEAR(top, box(layer).Ymax, 1e-6);
    const GdalPlacement gdal = gdalPlacement(image);
    EXPECT_NEAR(gdal.originX, box(layer).Xmin, 1e-6);
    EXPECT_NEAR(gdal.pixelX, (box(layer).Xmax - box(layer).Xmin) / 100, 1e-9);

    // Unrectify: the image had no placement of its own, so it goes back to the unplaced box (not to
    // a point at the origin).
    model::UnRectifyImageLayer(layer);
    EXPECT_FALSE(model::LayerTable[layer].Image.Rectified);
    EXPECT_EQ(box(layer).Xmin, 0);
    EXPECT_EQ(box(layer).Xmax, w);
    EXPECT_EQ(box(layer).Ymin, -h);
    EXPECT_EQ(model::LayerTable[layer].Shape.Features[0].Parts[0].Points[1].X, w);
}

TEST_F(ImageLayerTest, SameSourceXLeavesTheTranslatedXExtent) {
    const std::string image = dir.file("scan.bmp");
    ASSERT_TRUE(view::SavePicture(makeTestPicture(100, 50, [](int, int) { return Rgb{1, 2, 3}; }), image));
    const long layer = newSlot();
    model::LoadImagePicture(layer, image);
    addControlPoint(layer, 100, -200, 5000, 6000);
    addControlPoint(layer, 100, -700, 7000, 5000);
    model::RectifyImageLayer(layer);
    EXPECT_DOUBLE_EQ(box(layer).Xmin, 4900);
    EXPECT_DOUBLE_EQ(box(layer).Xmax, 4900 + 2646);
    EXPECT_NEAR((box(layer).Ymax - box(layer).Ymin) / 1323, 2.0, 1e-12);
}

TEST_F(ImageLayerTest, AnotherDataSetsFilesAreNeverReplaced) {
    struct Case {
        const char* name;
        std::vector<std::string> siblings; // extensions written beside the image
    };
    // A polygon shapefile of the image's name; a table alone; an index alone.
    const std::filesystem::path shp = testing_support::testDataDir() / "shp";
    const Case cases[] = {{"poly", {"shp", "shx", "dbf"}}, {"tableonly", {"dbf"}}, {"indexonly", {"shx"}}};
    std::string source;
    for (const auto& entry : std::filesystem::directory_iterator(shp))
        if (entry.path().extension() == ".shp" &&
            std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(".dbf")))
            source = entry.path().string();
    ASSERT_FALSE(source.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir.file(std::string(c.name) + ".bmp");
        ASSERT_TRUE(view::SavePicture(makeTestPicture(8, 8, [](int, int) { return Rgb{5, 5, 5}; }), image));
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const auto& ext : c.siblings) {
            const std::string to = dir.file(std::string(c.name) + "." + ext);
            std::filesystem::copy_file(std::filesystem::path(source).replace_extension("." + ext), to);
            before[to] = readFileBytes(to);
        }
        const long layer = newSlot();
        model::LoadImagePicture(layer, image);
        EXPECT_NE(model::ImageIOOk, 0);
        EXPECT_EQ(model::LayerTable[layer].LoadState, model::LayerNotLoaded);
        EXPECT_FALSE(model::LayerTable[layer].Image.PictureLoaded);
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(readFileBytes(path), bytes) << path;
        EXPECT_EQ(std::filesystem::exists(dir.file(std::string(c.name) + ".shp")),
                  before.count(dir.file(std::string(c.name) + ".shp")) > 0);
        EXPECT_NE(view::MessageLogText().find("cannot be loaded"), std::string::npos);
    }
}

// Save As of an unchanged picture copies its file: a file another program replaced since the layer was
// opened is not the layer's picture, and is not copied under the layer's name.
TEST_F(ImageLayerTest, SaveAsCopiesNoPictureAnotherProgramReplaced) {
    const std::string image = dir.file("scan.bmp");
    view::SavePicture(makeTestPicture(10, 5, [](int c, int) { return Rgb{c * 20, 0, 0}; }), image);
    model::AddLayerFromFile(image);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long layer = model::LayerCount;
    // Another program's picture, put in its place by a plain copy.
    const std::string other = dir.file("other.bmp");
    view::SavePicture(makeTestPicture(12, 6, [](int, int r) { return Rgb{0, r * 30, 0}; }), other);
    std::filesystem::copy_file(other, image, std::filesystem::copy_options::overwrite_existing);
    model::ClearSaveFailure();
    view::SaveImageLayerAs(layer, dir.file("copy.bmp"));
    EXPECT_EQ(model::ImageIOOk, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.bmp")));
    EXPECT_NE(model::SaveFailureLine().find("was changed by another program since it was opened"),
              std::string::npos)
        << model::SaveFailureLine();
}

TEST_F(ImageLayerTest, SaveAsUnknownExtensionWritesABitmapAndItsWorldFile) {
    const long layer = redScanLayer();
    ASSERT_EQ(model::ImageIOOk, 0);
    view::SaveImageLayerAs(layer, dir.file("copy.jpeg"));
    EXPECT_EQ(model::ImageIOOk, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("copy.bmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("copy.bpw")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.jpeg")));
    view::SaveImageLayerAs(layer, dir.file("copy.png"));
    EXPECT_EQ(model::ImageIOOk, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("copy.pgw")));
}

// Save As over a picture whose world file cannot be replaced (a folder stands under its name) changes
// neither file: the new picture is never left beside the world file of the one it replaced.
TEST_F(ImageLayerTest, SaveAsPutsThePictureAndItsWorldFileInPlaceTogetherOrNeither) {
    const long layer = redScanLayer();
    ASSERT_EQ(model::ImageIOOk, 0);
    const std::string old = dir.file("copy.png");
    view::SavePictureGdip(makeTestPicture(4, 4, [](int, int) { return Rgb{0, 0, 200}; }), old, 100, 24, 6);
    std::filesystem::create_directories(dir.file("copy.pgw") + "/inside");
    const auto before = readFileBytes(old);
    view::SaveImageLayerAs(layer, old);
    EXPECT_EQ(model::ImageIOOk, 1);
    EXPECT_EQ(readFileBytes(old), before);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind("qvx", 0), 0u) << e.path();
}

// ---- Auto Balance ------------------------------------------------------------------------------

// The equalisation as a formula: pure black becomes white, then every channel value v becomes
// round_half_even(c(v) / N * 255), c the cumulative histogram of the pixels' rounded grey means.
std::vector<Rgb> balancedReference(std::vector<Rgb> pixels) {
    std::vector<double> hist(256, 0);
    for (Rgb& p : pixels) {
        if (p.r == 0 && p.g == 0 && p.b == 0) p = {255, 255, 255};
        hist[static_cast<std::size_t>(std::nearbyint((p.r + p.g + p.b) / 3.0))] += 1;
    }
    std::vector<double> c(256);
    double sum = 0;
    for (int k = 0; k < 256; ++k)
        c[static_cast<std::size_t>(k)] = sum += hist[static_cast<std::size_t>(k)];
    const double n = static_cast<double>(pixels.size());
    auto map = [&](int v) {
        return static_cast<int>(std::nearbyint(c[static_cast<std::size_t>(v)] / n * 255));
    };
    for (Rgb& p : pixels)
        p = {map(p.r), map(p.g), map(p.b)};
    return pixels;
}

TEST_F(ImageLayerTest, AutoBalanceMatchesTheEqualisationFormula) {
    struct Case {
        const char* name;
        int width, height;
        std::function<Rgb(int, int)> colour;
    };
    const Case cases[] = {
        // Width 3 rows carry 3 padding bytes: they must not count as a black pixel.
        {"uniform grey", 3, 4,
         [](int, int) {
             return Rgb{128, 128, 128};
         }},
        {"horizontal gradient", 64, 8,
         [](int c, int) {
             return Rgb{c * 4, c * 2, 255 - c * 4};
         }},
        {"gradient with black", 17, 9,
         [](int c, int r) {
             return c == 0 ? Rgb{0, 0, 0} : Rgb{c * 15, r * 20, 7};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long layer = newSlot();
        auto picture = std::make_shared<view::ImageLayerPicture>();
        picture->Image = makeTestPicture(c.width, c.height, c.colour);
        model::LayerTable[layer].Image.Picture = picture;
        int w = 0, h = 0;
        const auto reference = balancedReference(readPicture(picture->Image, w, h));
        view::AutoBalanceImage(layer);
        const auto balanced = readPicture(picture->Image, w, h);
        ASSERT_EQ(balanced.size(), reference.size());
        for (std::size_t k = 0; k < balanced.size(); ++k) {
            ASSERT_EQ(balanced[k].r, reference[k].r) << k;
            ASSERT_EQ(balanced[k].g, reference[k].g) << k;
            ASSERT_EQ(balanced[k].b, reference[k].b) << k;
        }
        if (std::string(c.name) == "uniform grey") {
            for (const Rgb& p : balanced)
                ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255);
        }
    }
}

// ---- Saving ------------------------------------------------------------------------------------

// The SHA-256 of every file in folder.
std::map<std::string, std::string> folderSums(const std::string& folder) {
    std::map<std::string, std::string> sums;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file())
            sums[e.path().filename().string()] =
                runCommand("sha256sum '" + e.path().string() + "' | cut -c1-64");
    return sums;
}

std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::istringstream in(view::MessageLogText());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each message follows the prompt written after the one before.
        if (line.rfind(view::LogPrompt, 0) == 0) line.erase(0, std::string(view::LogPrompt).size());
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// SAVE LAYER of an image that did not change writes no picture and no world file: an Int16
// GeoTIFF, a palette TIFF, a GIF and a grey JPEG keep every byte (and GDAL's checksum). A changed
// picture that its file cannot hold at its depth, colour table or tags is refused with the reason;
// one it can hold (24-bit colour) is written, and GDAL reads it.
TEST_F(ImageLayerTest, ASaveWritesOnlyAChangedPictureThatItsFileCanHold) {
    ASSERT_TRUE(testing_support::haveTool("gdal_translate"));
    const std::string grain = (testing_support::testDataDir() / "raster" / "spData-grain.tif").string();
    const auto translate = [&](const std::string& from, const std::string& to, const std::string& options) {
        int rc = -1;
        const std::string out = runCommand("gdal_translate -q --config GDAL_PAM_ENABLED NO " + options +
                                               " '" + from + "' '" + to + "' 2>&1",
                                           &rc);
        EXPECT_EQ(rc, 0) << options << ": " << out;
        return to;
    };
    // Another program's world file, in its own spelling, that a save must not rewrite.
    const auto worldFile = [](const std::string& image) {
        testing_support::writeFileText(model::GetWorldFilePath(image), "30.0\n0\n0\n-30.0\n515.0\n7015.0\n");
        return image;
    };
    const struct {
        const char* name;
        std::function<std::string(const std::string& folder)> make;
        const char* refusal; // nullptr: a changed picture is written
    } cases[] = {
        {"Int16 GeoTIFF",
         [&](const std::string& f) {
             std::filesystem::copy_file(heightRasterSource(), f + "/elev.tif");
             return f + "/elev.tif";
         },
         "GeoTIFF tags"},
        {"palette TIFF",
         [&](const std::string& f) {
             translate(grain, f + "/grain.gif", "-of GIF");
             return worldFile(translate(f + "/grain.gif", f + "/pal.tif", "-of GTiff -co PROFILE=BASELINE"));
         },
         "a colour table"},
        {"GIF",
         [&](const std::string& f) { return worldFile(translate(grain, f + "/grain.gif", "-of GIF")); },
         "a colour table"},
        {"grey JPEG",
         [&](const std::string& f) { return worldFile(translate(grain, f + "/grain.jpg", "-of JPEG")); },
         "grey levels"},
        {"colour PNG",
         [&](const std::string& f) {
             const std::string png = f + "/scan.png";
             view::SavePictureGdip(makeTestPicture(6, 6,
                                                   [](int c, int r) {
                                                       return Rgb{40 * c, 40 * r, 90};
                                                   }),
                                   png, 100, 24, 6);
             return worldFile(png);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.file(c.name);
        std::filesystem::create_directories(folder);
        const std::string image = c.make(folder);
        const std::string checksum = runCommand("gdalinfo -checksum '" + image + "' | grep Checksum");
        model::AddLayerFromFile(image);
        ASSERT_EQ(model::LayerLoadResult, 0);
        const long l = model::LayerCount;
        const std::string name = model::LayerTable[l].Name;
        const auto sums = folderSums(folder);

        model::SaveLayerCmd(l);
        EXPECT_EQ(logLines().back(), "Layer " + name + " has no changes to save");
        EXPECT_EQ(folderSums(folder), sums) << "nothing was rewritten";
        EXPECT_EQ(runCommand("gdalinfo -checksum '" + image + "' | grep Checksum"), checksum);

        // Save As of the unchanged picture in its own format is its file byte for byte; in another
        // format it is encoded, and refused where that would lose what the picture holds.
        const std::string copies = folder + "-copies";
        std::filesystem::create_directories(copies);
        const std::string copy = copies + "/copy." + model::GetFileExt(image);
        view::SaveImageLayerAs(l, copy);
        EXPECT_EQ(model::ImageIOOk, 0);
        EXPECT_EQ(readFileBytes(copy), readFileBytes(image));
        EXPECT_EQ(runCommand("gdalinfo -checksum '" + copy + "' | grep Checksum"), checksum);
        EXPECT_TRUE(std::filesystem::exists(model::GetWorldFilePath(copy)));
        model::ClearSaveFailure();
        view::SaveImageLayerAs(l, copies + "/other.bmp");
        EXPECT_EQ(model::ImageIOOk, c.refusal ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(copies + "/other.bmp"), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_NE(model::SaveFailureLine().find(c.refusal), std::string::npos);
        }

        model::LayerTable[l].Image.PictureModified = true;
        model::SaveLayerCmd(l);
        const std::vector<std::string> lines = logLines();
        if (c.refusal) {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], " *** Save Layer " + name + " has been canceled *** ");
            EXPECT_NE(lines.back().find(c.refusal), std::string::npos) << lines.back();
            EXPECT_EQ(folderSums(folder), sums);
            EXPECT_TRUE(model::LayerTable[l].Image.PictureModified);
        } else {
            EXPECT_EQ(lines.back(), "Save Layer " + name);
            EXPECT_FALSE(model::LayerTable[l].Image.PictureModified);
            EXPECT_NE(runCommand("gdalinfo '" + image + "'").find("Band 3 Block=6x"), std::string::npos);
            auto after = folderSums(folder);
            after.erase("scan.png");
            auto kept = sums;
            kept.erase("scan.png");
            EXPECT_EQ(after, kept) << "the world file still places it: not rewritten";
        }
        model::RemoveLayer(l);
    }
}

// A changed picture whose world file cannot be replaced is not written either: picture, world file
// and footprint files go together or not at all.
TEST_F(ImageLayerTest, AChangedPictureIsNotWrittenWithoutItsWorldFile) {
    const std::string png = dir.file("scan.png");
    view::SavePictureGdip(makeTestPicture(6, 6,
                                          [](int c, int) {
                                              return Rgb{40 * c, 0, 90};
                                          }),
                          png, 100, 24, 6);
    model::AddLayerFromFile(png);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const long l = model::LayerCount;
    const auto sums = folderSums(dir.path().string());
    int rc = -1;
    runCommand("chattr +i '" + dir.file("scan.pgw") + "' 2>&1", &rc);
    if (rc != 0) GTEST_SKIP() << "chattr +i is not supported on this file system";
    model::LayerTable[l].Image.PictureModified = true;
    model::LayerTable[l].Shape.ShpHeader.Xmin += 10; // moved: the world file must follow
    model::SaveLayerCmd(l);
    runCommand("chattr -i '" + dir.file("scan.pgw") + "'");
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], " *** Save Layer scan.png has been canceled *** ");
    EXPECT_NE(lines.back().find("scan.pgw"), std::string::npos) << lines.back();
    EXPECT_EQ(folderSums(dir.path().string()), sums);
    model::SaveLayerCmd(l);
    EXPECT_EQ(logLines().back(), "Save Layer scan.png");
    EXPECT_NE(folderSums(dir.path().string()).at("scan.pgw"), sums.at("scan.pgw"));
}

// Opening an image on a full disk makes its footprint and control-point files whole or not at all;
// once there is room, the next open makes all three.
TEST_F(ImageLayerTest, TheControlPointFilesOfANewImageAreMadeWholeOrNotAtAll) {
    testing_support::FullDisk disk;
    if (!disk.realDisk()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string png = (disk.path() / "scan.png").string();
    view::SavePictureGdip(makeTestPicture(6, 6,
                                          [](int c, int) {
                                              return Rgb{40 * c, 0, 90};
                                          }),
                          png, 100, 24, 6);
    const auto sums = folderSums(disk.path().string());
    const long layer = newSlot();
    disk.fill(0);
    model::LoadImagePicture(layer, png);
    disk.release();
    EXPECT_NE(model::ImageIOOk, 0);
    EXPECT_EQ(model::LayerTable[layer].LoadState, model::LayerNotLoaded);
    auto after = folderSums(disk.path().string());
    after.erase("filler.bin");
    EXPECT_EQ(after, sums) << "no .shp without its .shx and table, nothing left behind";
    EXPECT_NE(view::MessageLogText().find(" is full *** "), std::string::npos) << view::MessageLogText();

    model::LoadImagePicture(layer, png);
    EXPECT_EQ(model::ImageIOOk, 0);
    EXPECT_NE(runCommand("ogrinfo -so -al '" + (disk.path() / "scan.shp").string() + "' 2>&1").find("DIS_Y"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(disk.path() / "scan.shx"));
}

} // namespace
