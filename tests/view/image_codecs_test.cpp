// Loading and saving pictures through the codecs, checked with independent tools (identify, tiffinfo,
// giftext) and by reading the files back.
#include "platform/gdi/gdi_qt.h"
#include "platform/gdi/gif_encoder_qt.h"
#include "view/gdi_wrappers.h"
#include "view/image_codecs.h"

#include "../support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace view;
using testing_support::haveTool;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

// A 40 x 30 picture of four flat colours (few colours, so GIF keeps them exactly).
Picture makePicture() {
    Picture picture;
    GdiNewPicture(picture, 40, 30);
    QImage* image = platform::imageOfBitmap(picture.Handle());
    image->fill(qRgb(255, 255, 255));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Later rules overwrite earlier ones. The black diagonal comes last, so (5, 5) is
            // black rather than red and (25, 25) black rather than blue; the top right and bottom
            // left quarters stay white.
            if (x < 20 && y < 15) image->setPixel(x, y, qRgb(200, 30, 30));
            if (x >= 20 && y >= 15) image->setPixel(x, y, qRgb(20, 40, 180));
            if (x == y) image->setPixel(x, y, qRgb(0, 0, 0));
        }
    return picture;
}

// Walks the area of a, so b must be at least as large. The result is the worst single channel, not
// a sum: (200, 30, 30) against (197, 30, 35) gives 5. Alpha is not compared.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

class ImageCodecsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first keeps a started flag or failure left by another test from leaking in;
        // GdipStart then makes the codecs ready for the test body.
        ClearImageCodecs();
        GdipStart();
        // A missing tool is a fatal failure in SetUp, so googletest skips the test body instead of
        // running it with empty tool output.
        for (const char* tool : {"identify", "tiffinfo", "giftext"})
            ASSERT_TRUE(haveTool(tool)) << tool << " is missing (scripts/install-deps.sh installs it)";
    }
    void TearDown() override { ClearImageCodecs(); }
    std::string identify(const std::string& path) {
        // The format string ends without a newline, so the output can be compared whole, as in
        // "PNG 40 30 8".
        return runCommand("identify -format '%m %w %h %z' '" + path + "'");
    }
    TempDir dir;
};

struct SaveCase {
    const char* file;
    const char* identified; // identify: format, width, height, bits per channel
    bool lossy;             // JPEG: only the inside of the flat colour areas is compared
};

TEST_F(ImageCodecsTest, SavedImagesOpenInIndependentToolsAndReadBack) {
    const SaveCase cases[] = {
        {"map.png", "PNG 40 30 8", false},
        {"map.tif", "TIFF 40 30 8", false},
        {"map.jpg", "JPEG 40 30 8", true},
        {"MAP.JPG", "JPEG 40 30 8", true}, // the extension is compared in lower case
        {"map.gif", "GIF 40 30 8", false},
    };
    Picture picture = makePicture();
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        // One set of arguments serves all the formats: 100 is the JPEG quality and 24 the colour
        // depth.
        SavePictureGdip(picture, path, 100, 24, platform::EncoderValueCompressionNone);
        ASSERT_EQ(GdipSaveFailed, 0);
        EXPECT_EQ(identify(path), c.identified);
        // Starts empty in each round, so a handle other than 0 can only come from this load. A
        // failed load would leave it as it was.
        Picture back;
        LoadPictureGdip(back, path);
        // GdipSaveFailed reports loads as well as saves: 0 for success, 1 for failure.
        ASSERT_EQ(GdipSaveFailed, 0);
        ASSERT_NE(back.Handle(), 0);
        const QImage& read = *platform::imageOfBitmap(back.Handle());
        // The sizes must agree before pixels are compared, since the comparison reads both images
        // at the same coordinates.
        ASSERT_EQ(read.size(), QSize(40, 30));
        const QImage& original = *platform::imageOfBitmap(picture.Handle());
        if (!c.lossy) {
            EXPECT_EQ(largestChannelDifference(read, original), 0);
        } else {
            // JPEG blurs edges even at quality 100; well inside each flat area the colour holds.
            for (QPoint p : {QPoint(4, 10), QPoint(34, 24), QPoint(34, 6), QPoint(6, 24)}) {
                // One-pixel copies let the same helper judge single points. The four points lie in
                // the red, the blue and the two white quarters, each at least six pixels from the
                // diagonal in x or y.
                const QImage a = read.copy(QRect(p, QSize(1, 1))), b = original.copy(QRect(p, QSize(1, 1)));
                EXPECT_LE(largestChannelDifference(a, b), 8) << p.x() << "," << p.y();
            }
        }
    }
    // No file of ours is left beside them.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // One file per case. map.jpg and MAP.JPG count as two, which holds only where file names are
    // case-sensitive.
    EXPECT_EQ(files, 5);
}

TEST_F(ImageCodecsTest, TiffIsUncompressedWithThreeEightBitSamples) {
    Picture picture = makePicture();
    const std::string path = dir.file("plain.tif");
    SavePictureGdip(picture, path, 100, 24, platform::EncoderValueCompressionNone);
    ASSERT_EQ(GdipSaveFailed, 0);
    // Error output is merged in, so that a complaint from tiffinfo shows up in the failure
    // message.
    const std::string info = runCommand("tiffinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: 40 Image Length: 30"), std::string::npos) << info;
    // LZW on request; colour depths other than 24 and 32, and unknown compressions, fail.
    SavePictureGdip(picture, dir.file("lzw.tif"), 100, 24, platform::EncoderValueCompressionLZW);
    ASSERT_EQ(GdipSaveFailed, 0);
    EXPECT_NE(runCommand("tiffinfo '" + dir.file("lzw.tif") + "' 2>&1").find("Compression Scheme: LZW"),
              std::string::npos);
    SavePictureGdip(picture, dir.file("odd.tif"), 100, 7, platform::EncoderValueCompressionNone);
    EXPECT_EQ(GdipSaveFailed, 1);
    SavePictureGdip(picture, dir.file("odd.tif"), 100, 24, 4);
    EXPECT_EQ(GdipSaveFailed, 1);
    // Both refused saves used this name, so one check shows that neither left a file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("odd.tif")));
}

TEST_F(ImageCodecsTest, GifIsReadByGiflibTools) {
    Picture picture = makePicture();
    const std::string path = dir.file("map.gif");
    SavePictureGdip(picture, path, 80, 24, 6);
    ASSERT_EQ(GdipSaveFailed, 0);
    const std::string text = runCommand("giftext '" + path + "' 2>&1");
    EXPECT_NE(text.find("Width = 40, Height = 30"), std::string::npos) << text;
    EXPECT_NE(text.find("BitsPerPixel = 2"), std::string::npos) << text; // four colours: a map of 4
}

TEST_F(ImageCodecsTest, JpegQualityTenIsSmallerThanQualityHundred) {
    // A busier picture, so that the quality shows in the size.
    Picture picture;
    GdiNewPicture(picture, 64, 64);
    QImage* image = platform::imageOfBitmap(picture.Handle());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image->setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    // Same picture, depth and compression argument in both saves: only the quality differs, so the
    // difference in size comes from it.
    SavePictureGdip(picture, dir.file("q10.jpg"), 10, 24, 6);
    SavePictureGdip(picture, dir.file("q100.jpg"), 100, 24, 6);
    // The flag holds the result of the latest call, here the save at quality 100. For the first
    // file, file_size below throws if it was not written.
    ASSERT_EQ(GdipSaveFailed, 0);
    EXPECT_LT(std::filesystem::file_size(dir.file("q10.jpg")),
              std::filesystem::file_size(dir.file("q100.jpg")));
    // %Q is the quality that identify works out from the file, which shows that the argument
    // reached the encoder.
    EXPECT_NE(runCommand("identify -format '%Q' '" + dir.file("q10.jpg") + "'"), "100");
}

TEST_F(ImageCodecsTest, OtherExtensionsFailAndWriteNothing) {
    Picture picture = makePicture();
    // Only the short spellings jpg and tif are accepted, so jpeg and tiff fail like a name without
    // an extension. Bitmaps go through SavePicture instead.
    for (const char* name : {"map.bmp", "map.jpeg", "map", "map.tiff"}) {
        SCOPED_TRACE(name);
        SavePictureGdip(picture, dir.file(name), 100, 24, 6);
        EXPECT_EQ(GdipSaveFailed, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
    }
    // An empty picture fails too.
    SavePictureGdip(Picture(), dir.file("empty.png"), 100, 24, 6);
    EXPECT_EQ(GdipSaveFailed, 1);
}

TEST_F(ImageCodecsTest, FailedSaveLeavesTheOldFileAndSuccessReplacesIt) {
    const std::string path = dir.file("keep.png");
    testing_support::writeFileText(path, "old contents");
    // An empty picture is a simple way to make a save fail while the target already exists.
    SavePictureGdip(Picture(), path, 100, 24, 6);
    EXPECT_EQ(GdipSaveFailed, 1);
    EXPECT_EQ(testing_support::readFileText(path), "old contents");
    SavePictureGdip(makePicture(), path, 100, 24, 6);
    // A successful save sets the flag back to 0, so an earlier failure does not stick.
    EXPECT_EQ(GdipSaveFailed, 0);
    EXPECT_EQ(identify(path), "PNG 40 30 8");
    // A folder that does not exist.
    SavePictureGdip(makePicture(), dir.file("no/such/folder/map.png"), 100, 24, 6);
    EXPECT_EQ(GdipSaveFailed, 1);
}

TEST_F(ImageCodecsTest, LoadFailuresLeaveThePictureUnchanged) {
    Picture picture = makePicture();
    // The handle identifies the bitmap, so an equal handle after a failed load means the picture
    // still holds its old one.
    const platform::HBITMAP before = picture.Handle();
    testing_support::writeFileText(dir.file("junk.png"), "not an image at all");
    // A PNG cut short after its header.
    SavePictureGdip(makePicture(), dir.file("whole.png"), 100, 24, 6);
    auto bytes = testing_support::readFileBytes(dir.file("whole.png"));
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep both and 7 bytes
    // of the next chunk. The file is recognisable as a PNG with a valid size but has no pixel data
    // to decode.
    bytes.resize(40);
    testing_support::writeFileBytes(dir.file("cut.png"), bytes);
    for (const char* name : {"junk.png", "cut.png", "missing.png"}) {
        SCOPED_TRACE(name);
        LoadPictureGdip(picture, dir.file(name));
        EXPECT_EQ(GdipSaveFailed, 1);
        EXPECT_EQ(picture.Handle(), before);
    }
}

TEST_F(ImageCodecsTest, EncoderLookupIgnoresLetterCase) {
    platform::Guid clsid, png;
    // The return value is a number for a known type and -1 for an unknown one; the class id comes
    // back through the second argument.
    EXPECT_EQ(GetEncoderClsid("IMAGE/PNG", clsid), 5);
    ASSERT_TRUE(platform::CLSIDFromString("{557CF406-1A04-11D3-9A73-0000F81EF32E}", png));
    // Compares with an id parsed from text, so the lookup and the parser are checked against each
    // other.
    EXPECT_EQ(clsid, png);
    EXPECT_EQ(GetEncoderClsid("image/jpeg", clsid), 2);
    EXPECT_EQ(GetEncoderClsid("image/webp", clsid), -1);
    platform::Guid bad;
    // The braces are required, and in the next line G is not a hexadecimal digit; either makes the
    // parser return false.
    EXPECT_FALSE(platform::CLSIDFromString("557CF406-1A04-11D3-9A73-0000F81EF32E", bad));
    EXPECT_FALSE(platform::CLSIDFromString("{557CF406-1A04-11D3-9A73-0000F81EF32G}", bad));
}

TEST_F(ImageCodecsTest, WindowsBitmapsGoThroughThePlatformPictureFunctions) {
    Picture picture = makePicture();
    const std::string path = dir.file("map.bmp");
    // This pair reports through its results, not through GdipSaveFailed: SavePicture returns false
    // on failure and LoadPicture a picture whose handle is 0.
    ASSERT_TRUE(SavePicture(picture, path));
    EXPECT_EQ(identify(path), "BMP3 40 30 8"); // a Windows 3 bitmap
    Picture back = LoadPicture(path);
    ASSERT_NE(back.Handle(), 0);
    EXPECT_EQ(largestChannelDifference(*platform::imageOfBitmap(back.Handle()),
                                       *platform::imageOfBitmap(picture.Handle())),
              0);
    EXPECT_EQ(LoadPicture(dir.file("missing.bmp")).Handle(), 0);
    EXPECT_FALSE(SavePicture(Picture(), dir.file("none.bmp")));
}

TEST_F(ImageCodecsTest, StartAndStopFollowTheStartedFlag) {
    // SetUp has already called GdipStart.
    EXPECT_TRUE(GdipStarted);
    GdipStop();
    EXPECT_FALSE(GdipStarted);
    // Stopping twice must do no harm: the second call finds the flag false and leaves it so.
    // TearDown then clears codecs that are already stopped.
    GdipStop();
    EXPECT_FALSE(GdipStarted);
}

} // namespace
