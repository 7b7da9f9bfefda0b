// The network builder and loader: the files as a struct reader reads them for crossings, shared
// ends, collinear overlaps, double crossings, lonely and deleted features and the tolerance; a
// rebuild, a stop and a failed build; loading damaged files.
#include "network_fixture.h"

#include "model/busy_stop.h"
#include "model/file_services.h"
#include "model/geometry_edit.h"

#include <filesystem>
#include <fstream>

namespace network_test {
namespace {

using NetworkFilesTest = NetworkFixture;

// 1 crosses 2 once and shares its end with 3; 4 and 5 overlap collinearly; 7 crosses the U of 6
// twice; 8 touches nothing; 9 crosses 1 and is deleted; 11 ends 0.05 short of 10.
const std::vector<std::vector<std::pair<double, double>>> Cases = {
    {{0, 0}, {10, 0}},   {{5, -5}, {5, 5}},        {{10, 0}, {15, 5}},
    {{0, 20}, {10, 20}}, {{5, 20}, {15, 20}},      {{30, 0}, {30, 10}, {40, 10}, {40, 0}},
    {{25, 5}, {45, 5}},  {{100, 100}, {110, 110}}, {{2, -5}, {2, 5}},
    {{50, 0}, {60, 0}},  {{55, 0.05}, {55, 5}},
};

std::vector<Block> expectedBlocks(bool tolerance) {
    std::vector<std::vector<Link>> links = {
        {{2, 5, 0, 1}, {3, 10, 0, 1}}, // a crossing and a shared end; never the deleted 9
        {{1, 5, 0, 1}},
        {{1, 10, 0, 1}},
        {},
        {},                             // collinear overlap: no link
        {{7, 30, 5, 1}},                // the crossing met first along 6
        {{6, 30, 5, 1}, {6, 40, 5, 1}}, // one per segment of 6 that crosses
        {},
        {{1, 2, 0, 1}}, // the deleted record keeps its links
        {},
        {},
    };
    if (tolerance) {
        links[9] = {{11, 55, 0, 1}};
        links[10] = {{10, 55, 0, 1}};
    }
    std::vector<Block> out;
    long offset = 0;
    for (const auto& l : links) {
        out.push_back({offset, l});
        offset += 24 * static_cast<long>(l.size());
    }
    return out;
}

TEST_F(NetworkFilesTest, BuiltFilesHoldOneLinkPerCrossingAndARebuildReplacesThem) {
    const long l = lineLayer("roads.shp", Cases);
    model::DeleteFeature(l, 9, true);
    terrain::BuildShortestPathNet(l, &panel, 0);
    EXPECT_EQ(readBlocks(l), expectedBlocks(false));
    EXPECT_EQ(panel.calls.front(), "range 0 12");
    EXPECT_EQ(panel.status, "8  Intersection Points have been Built successfully in roads.shp");
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(model::IsLayerBusy(l));
    EXPECT_EQ(panel.texts.front(), "Build Shortest path Network");

    terrain::BuildShortestPathNet(l, &panel, 0.1);
    EXPECT_EQ(readBlocks(l), expectedBlocks(true));
    EXPECT_EQ(std::filesystem::file_size(dir.file("roads.net")), 10u * 24u);
    EXPECT_EQ(view::MessageLogText().find("***"), std::string::npos);
}

TEST_F(NetworkFilesTest, AStopKeepsTheFinishedRecordsAndOtherTypesAreNotBuilt) {
    const long l = lineLayer("roads.shp", Cases);
    int records = 0;
    platform::setDoEventsHook([&] {
        if (++records == 3) model::SetLayerStop(l, true);
    });
    terrain::BuildShortestPathNet(l, &panel, 0);
    platform::setDoEventsHook({});
    const std::vector<Block> all = expectedBlocks(false);
    // Record 9 is not deleted here, so record 1 also links to it.
    std::vector<Block> blocks = readBlocks(l);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].links.size(), 3u);
    EXPECT_EQ(blocks[1].offset, 72);
    EXPECT_EQ(blocks[1].links, all[1].links);
    EXPECT_EQ(blocks[3].offset, 24 * 5);
    EXPECT_FALSE(model::IsLayerBusy(l));

    const long points = addPointLayer("points.shp", {{1, 1, 0}});
    terrain::BuildShortestPathNet(points, &panel, 0);
    EXPECT_FALSE(model::FileExists(dir.file("points.ntx")));
}

TEST_F(NetworkFilesTest, AFailedBuildLogsAndLeavesThePreviousFiles) {
    const long l = lineLayer("roads.shp", Cases);
    testing_support::writeFileText(dir.file("roads.ntx"), "old index");
    std::filesystem::create_directory(dir.file("roads.net"));
    terrain::BuildShortestPathNet(l, &panel, 0);
    EXPECT_TRUE(logHas(" *** Sorry : "));
    EXPECT_TRUE(logHas("\r\nBuilding NetWork has been canceled *** "));
    EXPECT_EQ(testing_support::readFileText(dir.file("roads.ntx")), "old index");
    EXPECT_FALSE(model::IsLayerBusy(l));
}

void writeInts(const std::string& path, const std::vector<std::int32_t>& values) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
}

TEST_F(NetworkFilesTest, LoadingTakesWhatADamagedFileHoldsAndSkipsPolylineM) {
    const long l = lineLayer("roads.shp", {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}, {{1, 1}, {2, 2}}});
    // .net: a link to 2, a link to record 7 (beyond the layer), a link to 1; then half a link.
    std::vector<std::int32_t> bytes;
    auto link = [&](std::int32_t other) {
        bytes.push_back(other);
        for (int k = 0; k < 4; ++k)
            bytes.push_back(0);
        bytes.push_back(1);
    };
    link(2);
    link(7);
    link(1);
    bytes.push_back(1);
    writeInts(dir.file("roads.net"), bytes);
    // Record 1: both links (the second dropped); 2: a block running past the end; 3: no entry.
    writeInts(dir.file("roads.ntx"), {0, 2, 48, 5});
    terrain::LoadNetwork(l);
    const model::LayerNetState& n = net(l);
    ASSERT_EQ(n.NodeCount, 3);
    ASSERT_EQ(n.Nodes.size(), 4u);
    EXPECT_EQ(n.Nodes[1].LastLink, 0);
    EXPECT_EQ(n.Nodes[1].Links.at(0).OtherRecord, 2);
    EXPECT_EQ(n.Nodes[2].LastLink, 0);
    EXPECT_EQ(n.Nodes[2].Links.at(0).OtherRecord, 1);
    EXPECT_EQ(n.Nodes[3].LastLink, -1);
    EXPECT_TRUE(n.Nodes[3].Links.empty());
    EXPECT_EQ(n.Nodes[3].LastArrival, -1);

    writeInts(dir.file("roads.ntx"), {-8, 1, 0, -3, 1 << 30, 1});
    terrain::LoadNetwork(l);
    for (long r = 1; r <= 3; ++r)
        EXPECT_EQ(net(l).Nodes[static_cast<std::size_t>(r)].LastLink, -1) << r;

    const long m = lineLayer("measured.shp", {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}}, {}, 23);
    terrain::BuildShortestPathNet(m, &panel, 0);
    EXPECT_TRUE(model::FileExists(dir.file("measured.ntx")));
    terrain::LoadNetwork(m);
    EXPECT_EQ(net(m).NodeCount, 0);
}

} // namespace
} // namespace network_test
