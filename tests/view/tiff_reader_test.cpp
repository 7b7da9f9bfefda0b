// The own TIFF reader against GDAL's and libtiff's view of the same files: the tags tiffdump lists,
// the GeoTIFF placement listgeo reports, and every sample gdallocationinfo reads; damaged and
// unsupported files must fail cleanly (this suite runs under the sanitizers).
#include "../support/test_support.h"
#include "geotiff_fixtures.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/tiff_reader.h"
#include "view/color_ramps.h"
#include "view/drawing_objects.h"
#include "view/gdi_wrappers.h"
#include "view/image_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace view_testing;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

// tag number -> the values tiffdump lists between < and > (ASCII kept as one text).
std::map<long, std::vector<std::string>> tiffdumpTags(const std::string& path) {
    // EXPECT is used because ASSERT cannot leave a function that returns a value; without the tool
    // the map stays empty and the comparisons fail too.
    EXPECT_TRUE(testing_support::haveTool("tiffdump")) << "tiffdump (libtiff-tools) is needed";
    std::map<long, std::vector<std::string>> tags;
    // tiffdump shortens long value lists by default; the high -m limit makes it print strip tables
    // and geo keys in full.
    std::istringstream lines(runCommand("tiffdump -m 100000 '" + path + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto open = line.find(" (");
        const auto lt = line.find('<');
        // Searched from the end, so that a ">" inside an ASCII value does not cut the text short.
        const auto gt = line.rfind('>');
        if (open == std::string::npos || lt == std::string::npos || gt == std::string::npos || gt < lt)
            continue;
        // "Name (256) SHORT (3) 1<95>" or "33550 (0x830e) DOUBLE (12) 3<...>"
        std::string tagText = line.substr(0, open);
        // A tag that tiffdump knows by name has its number in the brackets, an unknown one starts
        // with it. In both cases stol stops at the first character that is no digit.
        long tag = 0;
        if (!tagText.empty() && std::isdigit(static_cast<unsigned char>(tagText[0])))
            tag = std::stol(tagText);
        else
            tag = std::stol(line.substr(open + 2));
        std::string body = line.substr(lt + 1, gt - lt - 1);
        std::vector<std::string> values;
        // Text may contain blanks, so it must not be split into words like the numbers.
        if (line.find("ASCII") != std::string::npos) {
            values.push_back(body);
        } else {
            std::istringstream words(body);
            std::string w;
            while (words >> w)
                values.push_back(w);
        }
        tags[tag] = values;
    }
    return tags;
}

// The numbers listgeo prints on the lines after "<tagName> (".
std::vector<double> listgeoNumbers(const std::string& path, const std::string& tagName, int count) {
    EXPECT_TRUE(testing_support::haveTool("listgeo")) << "listgeo (geotiff-bin) is needed";
    const std::string text = runCommand("listgeo '" + path + "' 2>/dev/null");
    std::vector<double> out;
    const auto at = text.find(tagName + " (");
    // A missing tag gives an empty list, which the callers catch by asserting the size before they
    // index.
    if (at == std::string::npos) return out;
    std::istringstream rest(text.substr(text.find('\n', at) + 1));
    double v;
    // The count is tested before the read, so nothing past the wanted numbers is consumed; text
    // that is no number ends the list early.
    while (static_cast<int>(out.size()) < count && rest >> v)
        out.push_back(v);
    return out;
}

// Gives -1 for a tag that tiffdump did not list, a value that no width, count or code in these
// files has, so the comparison fails instead of passing by chance.
long asLong(const std::vector<std::string>& v) {
    return v.empty() ? -1 : std::stol(v[0]);
}

// Every sample of a width x height raster as gdallocationinfo reads it, row by row: one batch of
// queries, as the tool reads "column row" pairs from its input.
std::vector<long long> gdalSamples(const TempDir& dir, const std::string& path, int width, int height) {
    EXPECT_TRUE(testing_support::haveTool("gdallocationinfo")) << "gdallocationinfo (gdal-bin) is needed";
    const std::string points = dir.file("points.txt");
    {
        // The inner block closes the stream, so all points are on disk before the tool reads them.
        std::ofstream out(points);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                out << c << ' ' << r << '\n';
    }
    std::istringstream values(runCommand("gdallocationinfo -valonly '" + path + "' < '" + points + "'"));
    std::vector<long long> out;
    // long long holds unsigned 32-bit samples up to 4294967295 whatever the width of long. Reading
    // ends at the first text that is no number, and the size check below reports the shortfall.
    for (long long v; values >> v;)
        out.push_back(v);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(width) * height) << path;
    return out;
}

class TiffReaderTest : public ::testing::Test {
protected:
    // The reader's result, the layer table and the placement are globals. Each test starts with
    // them cleared and with a single layer, number 1, which the load calls fill.
    void SetUp() override {
        model::ClearTiffReader();
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 1);
        model::LayerCount = 1;
        model::ClearImagePlacement();
        view::InitColorRamps();
    }
    void TearDown() override {
        view::ClearPicturesAndDrawingObjects();
        model::LayerTable[1] = model::LayerRecord{};
        model::ClearLayerTable();
    }
    TempDir dir;
};

struct Layout {
    const char* name;
    const char* options;
    // The raster's 90 rows divided by the rows per strip, rounded up: 7 rows give 12 full strips
    // and one of 6 rows, so 13; 16 rows give 5 full strips and one of 10, so 6.
    long strips; // expected strip count
};

const Layout kLayouts[] = {
    {"one_strip.tif", "-co BLOCKYSIZE=90", 1},
    {"many_strips.tif", "-co BLOCKYSIZE=7", 13},
    {"idl.tif", "-co BLOCKYSIZE=16 -mo TIFFTAG_SOFTWARE=IDL_8.8", 6},
};

TEST_F(TiffReaderTest, TagsEqualWhatTiffdumpAndListgeoReport) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const std::string path =
            makeGeoTiff(dir, layout.name, std::string(kUncompressedInt16) + " " + layout.options);
        model::ReadTiffInfo(path);
        ASSERT_EQ(model::TiffReadFailed, 0);
        const model::TiffInfoRecord& t = model::TiffInfo;
        // Not const, because operator[] adds an empty list for a tag that is not there, which
        // asLong then turns into -1.
        auto tags = tiffdumpTags(path);
        EXPECT_EQ(t.ImageWidth, asLong(tags[256]));
        EXPECT_EQ(t.ImageLength, asLong(tags[257]));
        EXPECT_EQ(t.BitsPerSample, asLong(tags[258]));
        EXPECT_EQ(t.Compression, asLong(tags[259]));
        EXPECT_EQ(t.Photometric, asLong(tags[262]));
        EXPECT_EQ(t.SamplesPerPixel, asLong(tags[277]));
        EXPECT_EQ(t.RowsPerStrip, asLong(tags[278]));
        EXPECT_EQ(t.PlanarConfiguration, asLong(tags[284]));
        EXPECT_EQ(t.SampleFormat, asLong(tags[339]));
        EXPECT_EQ(t.StripCount, layout.strips);
        // The sizes are asserted first because the loops below index both sides with the same
        // counter.
        ASSERT_EQ(t.StripOffsets.size(), tags[273].size());
        ASSERT_EQ(t.StripByteCounts.size(), tags[279].size());
        for (std::size_t s = 0; s < tags[273].size(); ++s) {
            EXPECT_EQ(t.StripOffsets[s], std::stol(tags[273][s]));
            EXPECT_EQ(t.StripByteCounts[s], std::stol(tags[279][s]));
        }
        ASSERT_EQ(t.GeoKeys.size(), tags[34735].size());
        // tiffdump prints SHORT values unsigned, so they are wrapped to match: 40000 would be
        // compared as -25536.
        for (std::size_t k = 0; k < t.GeoKeys.size(); ++k)
            EXPECT_EQ(t.GeoKeys[k], static_cast<std::int16_t>(std::stol(tags[34735][k]))); // kept signed
        EXPECT_EQ(t.BytesPerPixel, 2);
        if (tags.count(305)) {
            // tiffdump shows the closing zero as "\0"; the reader keeps it as a byte.
            EXPECT_NE(t.Software.find("IDL_8.8"), std::string::npos);
            EXPECT_EQ(t.Software.back(), '\0');
        }
        ASSERT_TRUE(t.HasTiePoint);
        const auto tie = listgeoNumbers(path, "ModelTiepointTag", 6);
        const auto scale = listgeoNumbers(path, "ModelPixelScaleTag", 3);
        ASSERT_EQ(tie.size(), 6u);
        ASSERT_EQ(scale.size(), 3u);
        // The tools hand over decimal text, so a tiny tolerance absorbs the rounding of printing
        // and reading back.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(t.TiePoint[static_cast<std::size_t>(k)], tie[static_cast<std::size_t>(k)], 1e-12);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(t.PixelScale[static_cast<std::size_t>(k)], scale[static_cast<std::size_t>(k)], 1e-15);
    }
}

TEST_F(TiffReaderTest, EveryPixelHasTheElevationColourOfTheValueGdalReads) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const std::string path =
            makeGeoTiff(dir, layout.name, std::string(kUncompressedInt16) + " " + layout.options);
        view::LoadTiffImageLayer(1, path);
        ASSERT_EQ(model::TiffReadFailed, 0);
        view::Picture* picture = view::LayerImagePicture(1);
        ASSERT_TRUE(picture && picture->Handle());
        platform::HDC dc = 0;
        platform::HGDIOBJ previous = 0;
        platform::BITMAP info;
        view::GdiSelectIntoMemDC(picture->Handle(), dc, previous, info);
        view::DibBuffer pixels;
        view::Dib24Info header;
        view::DibGetBits(dc, picture->Handle(), pixels, info, header);
        // Released before the size is asserted: a failed ASSERT leaves the test at once and would
        // skip the release.
        view::GdiReleaseMemDC(dc, previous);
        ASSERT_EQ(info.bmWidth, 95);
        ASSERT_EQ(info.bmHeight, 90);

        // GDAL supplies the heights but the wanted colours come from the program's own
        // ElevationColor. The test therefore checks that each sample is decoded and placed
        // correctly, not that the colour ramp itself is right.
        const std::vector<long long> values = gdalSamples(dir, path, 95, 90);
        ASSERT_EQ(values.size(), 95u * 90u);
        long checked = 0, voids = 0;
        for (int r = 0; r < 90; ++r) {
            for (int c = 0; c < 95; ++c) {
                // Samples lie row by row, so column 2 of row 1 is at 1 * 95 + 2 = 97.
                const int v = static_cast<int>(values[static_cast<std::size_t>(r * 95 + c)]);
                if (v == -32768) ++voids;
                model::RgbTriplet want;
                view::LongToRgbTriple(want, view::ElevationColor(v));
                // Raster row 0 is the top one but the last in the buffer, so r = 0 reads row 89
                // and r = 89 reads row 0.
                const int row = 89 - r; // bottom-up buffer
                // Each pixel takes three bytes in the order blue, green, red; column 2 has them at
                // 6, 7 and 8.
                ASSERT_EQ(pixels(3 * c + 2, row), want.Red) << c << ", " << r << " value " << v;
                ASSERT_EQ(pixels(3 * c + 1, row), want.Green) << c << ", " << r;
                ASSERT_EQ(pixels(3 * c, row), want.Blue) << c << ", " << r;
                ++checked;
            }
        }
        EXPECT_EQ(checked, 95 * 90);
        EXPECT_GT(voids, 0) << "the raster's void cells must be among the pixels checked";
    }
}

void truncateFile(const std::string& path, std::size_t keep) {
    auto bytes = testing_support::readFileBytes(path);
    // min keeps resize from lengthening a short file with zero bytes.
    bytes.resize(std::min(keep, bytes.size()));
    testing_support::writeFileBytes(path, bytes);
}

TEST_F(TiffReaderTest, DamagedAndUnsupportedFilesFailCleanly) {
    struct Case {
        const char* name;
        const char* options; // nullptr: the LZW file of tests/data as it is
        bool tagsRead;       // ReadTiffInfo succeeds (the pixels are still refused)
        bool hasTiePoint;
    };
    // Only the big-endian file is refused while its tags are read. The others have readable tags,
    // tie point included, but a compression, tiling, sample type or number of bands that the
    // picture loader turns down.
    const Case cases[] = {
        {"lzw.tif", nullptr, true, true},
        {"big_endian.tif", "-co COMPRESS=NONE -ot Int16 -co ENDIANNESS=BIG", false, false},
        {"tiled.tif", "-co COMPRESS=NONE -ot Int16 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", true,
         true},
        {"float.tif", "-co COMPRESS=NONE -ot Float32", true, true},
        {"bytes.tif", "-co COMPRESS=NONE -ot Byte", true, true},
        {"two_bands.tif", "-co COMPRESS=NONE -ot Int16 -b 1 -b 1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (c.options) {
            path = makeGeoTiff(dir, c.name, c.options);
        } else {
            path = dir.file(c.name);
            std::filesystem::copy_file(heightRasterSource(), path);
        }
        model::ReadTiffInfo(path);
        // TiffReadFailed is shared by both entry points, so it is checked here, before the load
        // below sets it again.
        EXPECT_EQ(model::TiffReadFailed, c.tagsRead ? 0 : 1);
        EXPECT_EQ(model::TiffInfo.HasTiePoint, c.hasTiePoint);
        view::LoadTiffImageLayer(1, path);
        EXPECT_EQ(model::TiffReadFailed, 1);
        view::Picture* picture = view::LayerImagePicture(1);
        // A refused load may leave no picture object or one without a bitmap; both count as no
        // picture.
        EXPECT_TRUE(!picture || !picture->Handle());
    }
    // A big-endian file leaves the tags empty.
    model::ReadTiffInfo(dir.file("big_endian.tif"));
    // The file read before this one had a real width, so the 0 also proves that the reader drops
    // the values of the previous file.
    EXPECT_EQ(model::TiffInfo.ImageWidth, 0);

    // Cut short: inside the strips, inside the directory, inside the header, and empty.
    const std::string whole =
        makeGeoTiff(dir, "whole.tif", std::string(kUncompressedInt16) + " -co BLOCKYSIZE=7");
    const auto size = testing_support::readFileBytes(whole).size();
    // The first length lacks a single byte of the file, and even that must make the load fail
    // rather than draw a partly filled picture.
    for (std::size_t keep :
         {size - 1, size / 2, std::size_t{200}, std::size_t{20}, std::size_t{5}, std::size_t{0}}) {
        SCOPED_TRACE(keep);
        const std::string cut = dir.file("cut.tif");
        // cut.tif is left over, already shortened, from the round before, so it has to be replaced
        // by a whole copy first.
        std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
        truncateFile(cut, keep);
        view::LoadTiffImageLayer(1, cut);
        EXPECT_EQ(model::TiffReadFailed, 1);
    }
}

TEST_F(TiffReaderTest, EveryByteOfHeaderAndDirectoryDamagedFailsOrReadsCleanly) {
    // Each byte of the header, the directory and the values it points to set to 0xFF in turn: the
    // reader must either refuse the file or draw a picture of the size it announces,
    // never read outside the file (the suite runs under AddressSanitizer).
    const std::string whole =
        makeGeoTiff(dir, "whole.tif", std::string(kUncompressedInt16) + " -co BLOCKYSIZE=7");
    const auto bytes = testing_support::readFileBytes(whole);
    model::ReadTiffInfo(whole);
    ASSERT_EQ(model::TiffReadFailed, 0);
    // The first strip's offset is taken as the end of the tag area, so the loop damages no pixel
    // data, where a changed byte would merely be another height.
    const std::size_t tagArea = static_cast<std::size_t>(model::TiffInfo.StripOffsets.at(0));
    ASSERT_LT(tagArea, bytes.size());
    const std::string damaged = dir.file("damaged.tif");
    long refused = 0, drawn = 0;
    for (std::size_t at = 0; at < tagArea; ++at) {
        {
            // Writing 0xFF here would leave the file undamaged, and it would be counted as drawn
            // without testing anything.
            if (bytes[at] == 0xFF) continue;
            // Starts from the good bytes in each round, so exactly one byte is wrong at a time.
            auto copy = bytes;
            copy[at] = 0xFF;
            testing_support::writeFileBytes(damaged, copy);
            // An empty record keeps what the previous round stored for the layer from influencing
            // this one.
            model::LayerTable[1] = model::LayerRecord{};
            view::LoadTiffImageLayer(1, damaged);
            if (model::TiffReadFailed != 0) {
                ++refused;
                continue;
            }
            ++drawn;
            view::Picture* picture = view::LayerImagePicture(1);
            ASSERT_TRUE(picture && picture->Handle()) << at;
            platform::BITMAP info;
            platform::GetObjectA(picture->Handle(), info);
            // The damaged byte may belong to the width or the length itself, so the picture is
            // held to the size the reader took from the file and not to 95 by 90.
            EXPECT_EQ(info.bmWidth, model::TiffInfo.ImageWidth) << at;
            EXPECT_EQ(info.bmHeight, model::TiffInfo.ImageLength) << at;
        }
    }
    // Both outcomes must occur; if each file were refused, the checks on drawn pictures would not
    // have run at all.
    EXPECT_GT(refused, 0);
    EXPECT_GT(drawn, 0);
}

TEST_F(TiffReaderTest, NoTiePointIsReadAsSuch) {
    // With the BASELINE profile GDAL leaves the GeoTIFF tags out, so the file has neither tie
    // point nor geo keys. That is no read error: the tags still load and only HasTiePoint tells
    // the difference.
    const std::string path =
        makeGeoTiff(dir, "baseline.tif", std::string(kUncompressedInt16) + " -co PROFILE=BASELINE");
    model::ReadTiffInfo(path);
    EXPECT_EQ(model::TiffReadFailed, 0);
    EXPECT_FALSE(model::TiffInfo.HasTiePoint);
    EXPECT_TRUE(model::TiffInfo.GeoKeys.empty());
    // The real file with a transformation matrix and no tie point.
    model::ReadTiffInfo((testing_support::testDataDir() / "raster" / "stars-geomatrix.tif").string());
    EXPECT_EQ(model::TiffReadFailed, 0);
    EXPECT_FALSE(model::TiffInfo.HasTiePoint);
    EXPECT_EQ(model::TiffInfo.ImageWidth, 20);
}

TEST_F(TiffReaderTest, ShortStripTablesWithBothValuesInTheEntry) {
    // 2 x 3 height image in two strips (rows 0-1, row 2) whose SHORT offset and byte-count pairs lie
    // in the entries' own value fields, as TIFF places any values that fit in four bytes.
    const std::int16_t samples[6] = {-32768, 0, 100, 500, 4000, 9999};
    // The header: "II" for low byte first, the TIFF number 42, and 8 as the offset of the first
    // directory, directly behind these eight bytes.
    std::vector<std::uint8_t> f = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint16_t entries = 8;
    // Where the samples start: header 8, entry count 2, eight entries of 12 bytes and 4 bytes for
    // the next directory's offset make 110. Adding or removing an entry call means changing
    // entries too, or the strip offsets point to the wrong place.
    const std::uint16_t data = static_cast<std::uint16_t>(8 + 2 + entries * 12 + 4);
    auto u16 = [&](std::uint16_t v) {
        f.push_back(static_cast<std::uint8_t>(v & 0xFF));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Writes one 12-byte entry: tag, type 3 (SHORT), the count as a 32-bit number in two halves,
    // and the four-byte value field as a and b. With a count of 1 the value is a and b is padding;
    // with 2 both are values.
    auto entry = [&](std::uint16_t tag, std::uint16_t a, std::uint16_t count, std::uint16_t b) {
        u16(tag), u16(3), u16(count), u16(0), u16(a), u16(b);
    };
    u16(entries);
    entry(256, 2, 1, 0);
    entry(257, 3, 1, 0);
    entry(258, 16, 1, 0);
    entry(259, 1, 1, 0);
    // Strip 0 starts at 110 and holds two rows of two 2-byte samples, 8 bytes, so strip 1 starts
    // at 118 with the 4 bytes of the last row. The byte counts in tag 279 have to agree with this.
    entry(273, data, 2, static_cast<std::uint16_t>(data + 8));
    entry(277, 1, 1, 0);
    entry(278, 2, 1, 0);
    entry(279, 8, 2, 4);
    u16(0), u16(0); // no next directory
    for (std::int16_t v : samples)
        u16(static_cast<std::uint16_t>(v));
    const std::string path = dir.file("tiny.tif");
    testing_support::writeFileBytes(path, f);

    view::LoadTiffImageLayer(1, path);
    ASSERT_EQ(model::TiffReadFailed, 0);
    EXPECT_EQ(model::TiffInfo.StripCount, 2);
    EXPECT_EQ(model::TiffInfo.StripOffsets, (std::vector<long>{data, data + 8}));
    EXPECT_EQ(model::TiffInfo.StripByteCounts, (std::vector<long>{8, 4}));
    view::Picture* picture = view::LayerImagePicture(1);
    ASSERT_TRUE(picture && picture->Handle());
    platform::HDC dc = 0;
    platform::HGDIOBJ previous = 0;
    platform::BITMAP info;
    view::GdiSelectIntoMemDC(picture->Handle(), dc, previous, info);
    ASSERT_EQ(info.bmWidth, 2);
    ASSERT_EQ(info.bmHeight, 3);
    // GetPixel counts rows from the top, so the samples are compared in file order, without the
    // flip needed for a buffer of bits.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(platform::GetPixel(dc, c, r), view::ElevationColor(samples[r * 2 + c]))
                << c << ", " << r;
    view::GdiReleaseMemDC(dc, previous);
}

TEST(TiffSampleTest, SampleSizesAndFormats) {
    // Read low byte first, the leading two bytes are 0x8000, three are 0xFF8000 and all four
    // 0xFFFF8000, so the top bit is set at each of these sizes and shows how the sign is treated.
    const std::uint8_t bytes[] = {0x00, 0x80, 0xFF, 0xFF};
    const struct {
        int size;
        long format; // tag 339; 0: the file has none
        long expected;
    } cases[] = {
        {2, 0, -32768},      {2, 1, -32768},      {3, 0, 0xFF8000}, {4, 2, -32768},
        {4, 0, 0xFFFF8000L}, {4, 1, 0xFFFF8000L}, {1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, format " + std::to_string(c.format));
        EXPECT_EQ(model::ReadTiffSample(bytes, c.size, c.format), c.expected);
    }
}

TEST_F(TiffReaderTest, ThirtyTwoBitSamplesAreTheValuesGdalReads) {
    // Heights 0..600 m stretched over the whole 32-bit range: the unsigned file holds values of
    // 2^31 and more, the signed one values of both signs.
    const struct {
        const char* name;
        const char* options;
    } files[] = {
        {"u32.tif", "-ot UInt32 -scale 0 600 0 4294967295"},
        {"i32.tif", "-ot Int32 -scale 0 600 -2147483648 2147483647"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path =
            makeGeoTiff(dir, f.name, std::string("-of GTiff -co COMPRESS=NONE ") + f.options);
        // Works one level below the picture loader, since a picture holds colours and not the
        // sample values. The header is parsed first, on the same open file that the rows are then
        // read from.
        model::BinaryReader file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(model::ParseTiffHeader(file));
        std::vector<long> read;
        // The callback ignores its first argument and just appends, so the comparison also
        // requires the rows to arrive from top to bottom, the order of gdalSamples.
        ASSERT_TRUE(model::ReadTiffRows(file, [&](long, const std::vector<long>& values) {
            read.insert(read.end(), values.begin(), values.end());
        }));
        ASSERT_EQ(read.size(), 95u * 90u);

        const std::vector<long long> values = gdalSamples(dir, path, 95, 90);
        ASSERT_EQ(values.size(), read.size());
        long high = 0, negative = 0;
        for (std::size_t k = 0; k < read.size(); ++k) {
            const long long v = values[k];
            ASSERT_EQ(read[k], v) << "sample " << k;
            // Each comparison adds 0 or 1, which makes these counts of the samples that a wrong
            // sign would spoil.
            high += v >= 2147483648LL;
            negative += v < 0;
        }
        // Which count matters follows from the first letter of the file name. Were it 0, the file
        // would match even with the sign handled wrongly, and the test would prove nothing.
        EXPECT_GT(f.name[0] == 'u' ? high : negative, 0) << "the file must hold the values at stake";
    }
}

} // namespace
