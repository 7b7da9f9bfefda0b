#pragma once
// The surface fixture with the second oracle script (matplotlib contours, clipped measures, GDAL
// contours) and the readers the contour, 2D-to-3D and area-and-volume suites share.
#include "surface_fixture.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace surface_test {

struct ShapeRead {
    int type = 0;
    std::vector<std::vector<Xyz>> features; // the vertices of each feature, parts joined
};

class ContourFixture : public SurfaceFixture {
protected:
    std::string contourOracle(const std::string& args, const std::string& input = "") {
        const std::string script =
            (testing_support::testDataDir().parent_path() / "terrain" / "contour_oracle.py").string();
        const std::string in = dir.file("contour_oracle_input_" + std::to_string(++runs_) + ".txt");
        testing_support::writeFileText(in, input);
        int code = 0;
        const std::string out =
            testing_support::runCommand("/usr/bin/python3 " + script + " " + args + " < " + in, &code);
        EXPECT_EQ(code, 0) << args << "\n" << out;
        return out;
    }

    // pyshp's reading of a shapefile: its type and each feature's vertices with Z.
    ShapeRead readShape(const std::string& path) {
        std::istringstream in(oracle("read " + path, ""));
        ShapeRead out;
        in >> out.type;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<Xyz> feature;
            std::istringstream v(line);
            std::string vertex;
            while (std::getline(v, vertex, ';')) {
                std::istringstream xyz(vertex);
                Xyz p;
                xyz >> p.x >> p.y >> p.z;
                feature.push_back(p);
            }
            out.features.push_back(feature);
        }
        return out;
    }

    // The loaded points (map units, stored heights) and triangles (0-based) as the oracle's JSON
    // members "x", "y", "z", "triangles", followed by extra members.
    static std::string surfaceJson(const std::string& extra) {
        std::ostringstream j;
        j.precision(17);
        const std::vector<Xyz> pts = loadedPoints();
        auto list = [&](const char* name, auto get) {
            j << "\"" << name << "\": [";
            for (std::size_t k = 0; k < pts.size(); ++k)
                j << (k ? "," : "") << get(pts[k]);
            j << "], ";
        };
        j << "{";
        list("x", [](const Xyz& p) { return p.x; });
        list("y", [](const Xyz& p) { return p.y; });
        list("z", [](const Xyz& p) { return p.z; });
        j << "\"triangles\": [";
        const std::vector<Triple> tris = triangles();
        for (std::size_t k = 0; k < tris.size(); ++k)
            j << (k ? "," : "") << "[" << tris[k][0] - 1 << "," << tris[k][1] - 1 << "," << tris[k][2] - 1
              << "]";
        j << "], " << extra << "}";
        return j.str();
    }

    static std::vector<double> numbers(const std::string& text) {
        std::istringstream in(text);
        std::vector<double> out;
        double v = 0;
        while (in >> v)
            out.push_back(v);
        return out;
    }

private:
    int runs_ = 0;
};

} // namespace surface_test
