#pragma once
// What the KML and web-map suites share: the exchange fixture with layers whose header type is set
// (the document describes it), file lines, and the node and Python checks of the written files.
#include "exchange_fixture.h"

#include "exchange/web_map_writer.h"
#include "model/layer_lifecycle.h"
#include "model/shape_types.h"
#include "platform/url_fetch.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace exchange_test {

inline const std::string WebmapChecks = std::string(VEXIL_SOURCE_DIR) + "/tests/webmap/";

class WebExportFixture : public DxfFixture {
protected:
    // A loaded layer whose shapefile header carries its type.
    long typedLayer(long type, const std::string& name) {
        const long l = addLayer(type, name);
        model::LayerTable[l].Shape.ShpHeader.ShapeType = static_cast<std::int32_t>(type);
        model::LayerTable[l].Path = dir.file(name);
        return l;
    }
    // A copy of a test-data shapefile set opened as a layer; its index.
    long openCopy(const std::string& relative) {
        namespace fs = std::filesystem;
        const fs::path from = testing_support::testDataDir() / relative;
        for (const char* ext : {".shp", ".shx", ".dbf"})
            fs::copy_file(fs::path(from).replace_extension(ext),
                          fs::path(dir.file(from.stem().string() + ext)),
                          fs::copy_options::overwrite_existing);
        model::AddLayerFromFile(dir.file(from.stem().string() + ".shp"));
        EXPECT_EQ(model::LayerLoadResult, 0);
        return model::LayerCount;
    }
    // Runs a node check script of tests/webmap; its output.
    std::string node(const std::string& script, const std::string& args, int& code) {
        return testing_support::runCommand("node " + WebmapChecks + script + " " + args + " 2>&1", &code);
    }
    // LIBKML reads from kml the placemarks that pyshp's shapes of shp give (converted by cs2cs from
    // the PROJ string proj when not empty), and the document has the KML 2.2 structure.
    void expectKmlReadersAgree(const std::string& shp, const std::string& kml, const std::string& proj) {
        int code = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/kml_oracle.py " + shp +
                " " + kml + " " + proj + " 2>&1",
            &code);
        EXPECT_EQ(code, 0) << out;
        const std::string structure = node("kml_structure.js", kml, code);
        EXPECT_EQ(code, 0) << structure.substr(0, 300);
    }
};

// A point as (x, y): a layer's coordinates, or longitude and latitude.
struct XY {
    double x = 0, y = 0;
};

// Where GDAL puts points given in the system of the .prj file prj: gdaltransform to WGS 84 longitude
// and latitude. scratch is a file the points are handed over in.
inline std::vector<XY> gdalLonLat(const std::string& prj, const std::vector<XY>& points,
                                  const std::string& scratch) {
    std::ostringstream in;
    in.precision(17);
    for (const XY& p : points)
        in << p.x << ' ' << p.y << '\n';
    testing_support::writeFileText(scratch, in.str());
    std::istringstream out(testing_support::runCommand("gdaltransform -output_xy -s_srs '" + prj +
                                                       "' -t_srs EPSG:4326 < '" + scratch + "'"));
    std::vector<XY> result;
    for (XY p; out >> p.x >> p.y;)
        result.push_back(p);
    return result;
}

// Web-map layer scripts written from the template base "file:///webmap/", whose common script is
// empty, so that the recording stand-ins of tests/webmap are what a layer's function reaches.
class WebMapFixture : public WebExportFixture {
protected:
    void SetUp() override {
        WebExportFixture::SetUp();
        exchange::WebTemplateBase = "file:///webmap/";
        fetch.documents["file:///webmap/VexilGIS.js"] = "";
    }
    void TearDown() override {
        exchange::WebTemplateBase.clear();
        WebExportFixture::TearDown();
    }
    // The calls the script at path makes when its function runs with layer number 1.
    std::string calls(const std::string& path, const std::string& function) {
        int code = 0;
        const std::string out = node("webmap_calls.js", path + " " + function, code);
        EXPECT_EQ(code, 0) << out;
        return out;
    }
    platform::FakeUrlFetch fetch;
    platform::ScopedUrlFetch fetchGuard{fetch};
};

// The lines of a CR LF text file (a last line without CR LF is kept too).
inline std::vector<std::string> crlfLines(const std::string& path) {
    const std::string text = testing_support::readFileText(path);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(text.substr(at, e - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

inline int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size())
        ++n;
    return n;
}

} // namespace exchange_test
