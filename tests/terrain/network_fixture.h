/*
 * Writes small line layers to disk, loads them into the layer table and reads built network files
 * back through a separate Python script, so that results are compared with a reader outside the
 * program. Coordinates go out as JSON, the script writes the shapefile, and the returned layer
 * number is what tests pass to the builder. A network has to be built before its blocks are read.
 * Dialogs and network tool state are global, so they are replaced or cleared around each test.
 */
#pragma once
// A fixture for the network suites: the surface fixture's layers written by pyshp (field "H" holds a
// text per feature), scripted dialogs, and the network oracle script (struct reader, Shapely noding,
// networkx Dijkstra).
#include "surface_fixture.h"

#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/scripted_dialogs.h"
#include "terrain/net_tool_state.h"
#include "terrain/network_files.h"
#include "terrain/shortest_path.h"

namespace network_test {

using surface_test::Xyz;

// The members stand in the order in which the script prints them and tests list them in braces.
// Coordinates compare exactly, without a tolerance.
struct Link {
    long other = 0;
    double x = 0, y = 0;
    long segment = 0;
    bool operator==(const Link&) const = default;
};
// The offset is in bytes, 24 to a link: a first record with two links puts the second at 48. A
// record without links still has a block, and the next one then starts at the same offset.
struct Block {
    long offset = 0;
    std::vector<Link> links;
    bool operator==(const Block&) const = default;
};

inline std::string networkOracle() {
    return (testing_support::testDataDir().parent_path() / "terrain" / "network_oracle.py").string();
}

class NetworkFixture : public surface_test::SurfaceFixture {
protected:
    void SetUp() override {
        SurfaceFixture::SetUp();
        previousDialogs_ = platform::setDialogs(&script);
        terrain::ClearNetToolState();
    }
    // Undoes SetUp in reverse, so the script member is no longer installed when the fixture is
    // destroyed.
    void TearDown() override {
        terrain::ClearNetToolState();
        platform::setDialogs(previousDialogs_);
        SurfaceFixture::TearDown();
    }

    std::string runOracle(const std::string& args, const std::string& input = "") {
        // The counter gives each run its own input file, so a later run does not overwrite an
        // earlier one.
        const std::string in = dir.file("network_input_" + std::to_string(++runs_) + ".txt");
        testing_support::writeFileText(in, input);
        int code = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + networkOracle() + " " + args + " < " + in, &code);
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value; the
        // output is returned even after a failure.
        EXPECT_EQ(code, 0) << args;
        return out;
    }

    using Line = std::vector<std::pair<double, double>>;

    // A polyline layer of one-part features (x, y pairs), field "H" from texts.
    long lineLayer(const std::string& name, const std::vector<Line>& lines,
                   const std::vector<std::string>& texts = {}, long type = 3) {
        std::vector<std::vector<Line>> features;
        for (const Line& line : lines)
            features.push_back({line});
        // Every feature has one part, so asParts is false and the part level is left out of the
        // JSON.
        return partsLayer(name, features, texts, type, false);
    }

    // A polyline layer whose features have the given parts.
    long partsLayer(const std::string& name, const std::vector<std::vector<Line>>& features,
                    const std::vector<std::string>& texts = {}, long type = 3, bool asParts = true) {
        std::ostringstream json;
        // Seventeen digits bring a double back unchanged, which matters for ends that miss a line
        // by 0.05.
        json.precision(17);
        auto writeLine = [&](const Line& line) {
            json << "[";
            for (std::size_t k = 0; k < line.size(); ++k)
                json << (k ? "," : "") << "[" << line[k].first << "," << line[k].second << "]";
            json << "]";
        };
        json << "{\"type\": " << type << ", \"lines\": [";
        for (std::size_t f = 0; f < features.size(); ++f) {
            json << (f ? "," : "");
            // Only the first part is written in this form: [[0,0],[10,0]] for a line, against
            // [[[0,0],[10,0]]] with parts.
            if (!asParts) {
                writeLine(features[f].front());
                continue;
            }
            json << "[";
            for (std::size_t p = 0; p < features[f].size(); ++p) {
                json << (p ? "," : "");
                writeLine(features[f][p]);
            }
            json << "]";
        }
        // The texts go in unescaped, so they must not hold quotes or backslashes.
        json << "], \"texts\": [";
        for (std::size_t f = 0; f < texts.size(); ++f)
            json << (f ? "," : "") << "\"" << texts[f] << "\"";
        json << "]}";
        const std::string path = dir.file(name);
        runOracle("write " + path, json.str());
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0) << path;
        // Layers are numbered from 1 and a new one comes last, so the count is its number,
        // provided the load succeeded.
        return model::LayerCount;
    }

    // The layer's network files as the struct reader reads them.
    std::vector<Block> readBlocks(long layer) {
        const std::string shp = model::LayerTable[layer].Path;
        std::istringstream in(
            runOracle("links " + model::ChangeFileExt(shp, "ntx") + " " + model::ChangeFileExt(shp, "net")));
        std::vector<Block> out;
        std::string line;
        // Each block is a line with offset and count, followed by that many link lines; "0 2"
        // takes the next two. If the output ends early, the block keeps the links read so far.
        while (std::getline(in, line)) {
            std::istringstream head(line);
            Block b;
            long count = 0;
            head >> b.offset >> count;
            for (long k = 0; k < count && std::getline(in, line); ++k) {
                std::istringstream l(line);
                Link link;
                l >> link.other >> link.x >> link.y >> link.segment;
                b.links.push_back(link);
            }
            out.push_back(b);
        }
        return out;
    }

    const model::LayerNetState& net(long layer) { return model::LayerTable[layer].Net; }

    platform::ScriptedDialogs script;

private:
    platform::Dialogs* previousDialogs_ = nullptr;
    int runs_ = 0;
};

} // namespace network_test
