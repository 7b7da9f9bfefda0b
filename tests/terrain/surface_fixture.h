#pragma once
// A fixture for the surface suites: the file-layer fixture (layer table, model host, map state, a
// temporary folder) with the surface state cleared, an empty message log and a no-op yield; layers
// written by pyshp, the three surface stages run on them, and the independent oracle script.
#include "../editing/editing_fixture.h"
#include "../support/recording_progress_panel.h"
#include "../support/test_support.h"

#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "platform/do_events.h"
#include "terrain/surface_points.h"
#include "terrain/surface_state.h"
#include "terrain/triangulation.h"
#include "view/message_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace surface_test {

struct Xyz {
    double x = 0, y = 0, z = 0;
};
using Triple = std::array<long, 3>;

inline std::string oracleScript() {
    return (testing_support::testDataDir().parent_path() / "terrain" / "surface_oracle.py").string();
}

// Seeded points with whole or fractional coordinates in [0, span).
inline std::vector<Xyz> randomPoints(unsigned seed, int n, double span, bool whole) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, span);
    std::vector<Xyz> out;
    for (int k = 0; k < n; ++k) {
        Xyz p{u(gen), u(gen), std::floor(u(gen) * 100) / 100};
        if (whole) {
            p.x = std::floor(p.x);
            p.y = std::floor(p.y);
        }
        out.push_back(p);
    }
    return out;
}

// A grid of rows x cols points given row by row from the top, left to right.
inline std::vector<Xyz> gridPoints(int rows, int cols, double step, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> h(0, 500);
    std::vector<Xyz> out;
    for (int r = rows - 1; r >= 0; --r)
        for (int c = 0; c < cols; ++c)
            out.push_back({c * step, r * step, h(gen) / 10.0});
    return out;
}

class SurfaceFixture : public editing_test::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        view::ClearMessageLog();
        terrain::ClearSurfaceState();
        terrain::SurfaceLiteralScans = false;
        previousHook_ = platform::setDoEventsHook({});
        form.Panel = &panel;
    }
    void TearDown() override {
        platform::setDoEventsHook(previousHook_);
        terrain::SurfaceLiteralScans = false;
        terrain::ClearSurfaceState();
        view::ClearMessageLog();
        FileLayerFixture::TearDown();
    }

    // Runs the oracle with input on its standard input; fails the test when it fails.
    std::string oracle(const std::string& args, const std::string& input) {
        const std::string in = dir.file("oracle_input_" + std::to_string(++oracleRuns_) + ".txt");
        testing_support::writeFileText(in, input);
        int code = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + oracleScript() + " " + args + " < " + in, &code);
        EXPECT_EQ(code, 0) << args;
        return out;
    }

    // Writes a layer with pyshp (one part per feature; heights as texts of field "H" when given) and
    // adds it to the map.
    long writeLayer(const std::string& name, long type, const std::vector<std::vector<Xyz>>& features,
                    const std::vector<std::string>& heights = {}) {
        std::ostringstream json;
        json.precision(17);
        json << "{\"type\": " << type << ", \"features\": [";
        for (std::size_t f = 0; f < features.size(); ++f) {
            json << (f ? "," : "") << "[";
            for (std::size_t k = 0; k < features[f].size(); ++k)
                json << (k ? "," : "") << "[" << features[f][k].x << "," << features[f][k].y << ","
                     << features[f][k].z << "]";
            json << "]";
        }
        json << "]";
        if (!heights.empty()) {
            json << ", \"field\": [";
            for (std::size_t f = 0; f < heights.size(); ++f)
                json << (f ? "," : "") << "\"" << heights[f] << "\"";
            json << "]";
        }
        json << "}";
        const std::string path = dir.file(name);
        oracle("write " + path, json.str());
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0) << path;
        return model::LayerCount;
    }

    long addPointLayer(const std::string& name, const std::vector<Xyz>& points, long type = 11) {
        std::vector<std::vector<Xyz>> features;
        for (const Xyz& p : points)
            features.push_back({p});
        return writeLayer(name, type, features);
    }

    // Loads, prepares and (method given) triangulates the layer's points.
    void runStages(long layer, int method, long heightField = 0, int criteria = 1, bool triangulate = true) {
        terrain::SurfaceState.SurfaceAbort = 0;
        terrain::LoadSurfacePoints(layer, method, heightField, criteria, form);
        if (terrain::SurfaceState.SurfaceAbort == 0) terrain::PrepareSurfacePoints(layer, method, form);
        if (triangulate && terrain::SurfaceState.SurfaceAbort == 0)
            terrain::BuildTinByMethod(layer, method, form);
    }

public:
    static std::vector<Triple> triangles() {
        std::vector<Triple> out;
        const auto& s = terrain::SurfaceState;
        for (long t = 1; t <= s.SurfaceTriangleCount; ++t) {
            const terrain::SurfaceTriangle& tri = s.SurfaceTriangles[static_cast<std::size_t>(t)];
            out.push_back({tri.A, tri.B, tri.C});
        }
        return out;
    }

    static std::vector<Xyz> loadedPoints() {
        std::vector<Xyz> out;
        const auto& s = terrain::SurfaceState;
        for (long k = 1; k <= s.SurfacePointCount; ++k) {
            const terrain::SurfacePoint& p = s.SurfacePoints[static_cast<std::size_t>(k)];
            out.push_back({p.X / s.SurfaceScale, p.Y / s.SurfaceScale, p.Z});
        }
        return out;
    }

protected:
    bool logHas(const std::string& text) { return view::MessageLogText().find(text) != std::string::npos; }

    testing_support::RecordingProgressPanel panel;
    terrain::SurfaceForm form;

private:
    std::function<void()> previousHook_;
    int oracleRuns_ = 0;
};

} // namespace surface_test
