#pragma once
// A fixture for the elevation tile suites: the file-layer fixture (layer table, map state, a
// temporary folder) with an empty log and a clear tile module, and the tiles, made once per test
// program by gdal_translate from the Luxembourg height raster of the test data:
//   N49E006.hgt  1201 x 1201 (3 arc seconds), voids (-32768) where the raster has no data;
//   N49E006.hgt  3601 x 3601 (1 arc second), in a folder of its own.
// A test copies the tile it needs into its own folder, under any name (N32E035.hgt, n49e006.hgt),
// because the output is written beside the tile. Without gdal_translate the tests are skipped.
#include "../editing/editing_fixture.h"
#include "../support/recording_progress_panel.h"
#include "../support/test_support.h"

#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "model/tiff_reader.h"
#include "terrain/elevation_tiles.h"
#include "view/message_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace terrain_test {

namespace fs = std::filesystem;

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// The tiles of this test program, made at first use; empty paths when gdal_translate is missing or
// fails (the reason in error).
struct DemTiles {
    std::unique_ptr<testing_support::TempDir> dir;
    std::string tile3; // 1201 x 1201
    std::string tile1; // 3601 x 3601
    std::string error;
    bool toolMissing = false;

    DemTiles() {
        if (!testing_support::haveTool("gdal_translate")) {
            error = "gdal_translate (gdal-bin) is not installed";
            toolMissing = true;
            return;
        }
        dir = std::make_unique<testing_support::TempDir>();
        fs::create_directories(dir->path() / "one");
        const std::string source = (testing_support::testDataDir() / "raster" / "terra-elev.tif").string();
        // Pixel centres on whole degrees: the window reaches half a pixel beyond the tile's edges.
        const auto make = [&](const std::string& out, int n) {
            const double h = 0.5 / (n - 1);
            std::ostringstream window;
            window.precision(17);
            window << 6 - h << ' ' << 50 + h << ' ' << 7 + h << ' ' << 49 - h;
            int rc = -1;
            const std::string log = testing_support::runCommand(
                "gdal_translate -q -of SRTMHGT -ot Int16 -projwin " + window.str() + " -outsize " +
                    std::to_string(n) + ' ' + std::to_string(n) + ' ' + quoted(source) + ' ' + quoted(out) +
                    " 2>&1",
                &rc);
            if (rc != 0 || !fs::exists(out)) error = "gdal_translate failed: " + log;
            return out;
        };
        tile3 = make(dir->file("N49E006.hgt"), 1201);
        tile1 = make((dir->path() / "one" / "N49E006.hgt").string(), 3601);
        // The auxiliary files gdal leaves beside a tile are no part of it.
        for (const auto& entry : fs::recursive_directory_iterator(dir->path()))
            if (entry.path().extension() == ".xml") fs::remove(entry.path());
    }
};

inline DemTiles& demTiles() {
    static DemTiles tiles;
    return tiles;
}

class DemFixture : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        view::ClearMessageLog();
        terrain::ClearDemModule();
        model::ResetTiffInfo();
    }
    void TearDown() override {
        terrain::ClearDemModule();
        view::ClearMessageLog();
        FileLayerFixture::TearDown();
    }

    bool logHas(const std::string& text) { return view::MessageLogText().find(text) != std::string::npos; }
    // Notices (" *** ... *** ") in the log.
    long notices() {
        const std::string& log = view::MessageLogText();
        long n = 0;
        for (std::size_t at = log.find(" *** "); at != std::string::npos; at = log.find(" *** ", at + 5))
            ++n;
        return n / 2;
    }

    // The 1201 x 1201 tile copied into the test's folder as name.
    std::string tile(const std::string& name) { return copyTile(demTiles().tile3, name); }
    std::string copyTile(const std::string& from, const std::string& name) {
        const std::string to = dir.file(name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // A GeoTIFF made from a file of the test's folder by gdal_translate with options.
    std::string translate(const std::string& from, const std::string& name, const std::string& options) {
        const std::string out = dir.file(name);
        int rc = -1;
        const std::string log = testing_support::runCommand(
            "gdal_translate -q " + options + ' ' + quoted(from) + ' ' + quoted(out) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << log;
        fs::remove(out + ".aux.xml");
        return out;
    }

    testing_support::RecordingProgressPanel panel;
};

// Skips the test when gdal_translate is missing; fails it when the tiles could not be made.
#define REQUIRE_DEM_TILES()                                                                                  \
    do {                                                                                                     \
        if (terrain_test::demTiles().toolMissing) GTEST_SKIP() << terrain_test::demTiles().error;            \
        ASSERT_EQ(terrain_test::demTiles().error, "");                                                       \
    } while (0)

} // namespace terrain_test
