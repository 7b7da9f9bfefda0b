// The shortest-path search against networkx Dijkstra on the same graph (the features walked between
// the recorded crossings): North Carolina's county boundaries noded at their junctions, and a seeded
// grid with a network factor field, and a table of loops, parallel and multi-part lines and islands;
// the route's pieces join end to end. Then the walks along one feature, the factors, the build-first
// message, a long chain and a stop.
#include "network_fixture.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/network_state.h"

#include <cmath>
#include <random>

namespace network_test {
namespace {

class ShortestPathTest : public NetworkFixture {
protected:
    // The point at vertex k of a feature's first part (a pick on vertex k gives segment k), or the
    // middle of segment k.
    model::NetLink pointOn(long layer, long record, long k, bool middle) {
        const auto& pts =
            model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(record)].Parts[0].Points;
        const model::ShpPoint& v = pts[static_cast<std::size_t>(k)];
        if (!middle) return {static_cast<std::int32_t>(record), v.X, v.Y, static_cast<std::int32_t>(k)};
        const model::ShpPoint& u = pts[static_cast<std::size_t>(k - 1)];
        return {static_cast<std::int32_t>(record), (u.X + v.X) / 2, (u.Y + v.Y) / 2,
                static_cast<std::int32_t>(k)};
    }

    std::string pairLine(const model::NetLink& a, const model::NetLink& b) {
        std::ostringstream s;
        s.precision(17);
        s << a.OtherRecord << ' ' << a.X << ' ' << a.Y << ' ' << a.Segment << ' ' << b.OtherRecord << ' '
          << b.X << ' ' << b.Y << ' ' << b.Segment << '\n';
        return s.str();
    }

    static bool samePoint(const model::ShpPoint& p, double x, double y) {
        return std::fabs(p.X - x) <= 1e-9 * (1 + std::fabs(x)) &&
               std::fabs(p.Y - y) <= 1e-9 * (1 + std::fabs(y));
    }
    static bool touches(const model::RoutePiece& piece, double x, double y) {
        return samePoint(piece.Points.front(), x, y) || samePoint(piece.Points.back(), x, y);
    }

    // Each piece starts or ends where the one before it ends or starts; the first holds the start
    // point, the last the end point.
    void expectJoined(long layer, const model::NetLink& a, const model::NetLink& b) {
        const model::LayerNetState& n = net(layer);
        ASSERT_GE(n.PieceCount, 1);
        EXPECT_TRUE(touches(n.Pieces[1], a.X, a.Y));
        EXPECT_TRUE(touches(n.Pieces[static_cast<std::size_t>(n.PieceCount)], b.X, b.Y));
        for (long k = 2; k <= n.PieceCount; ++k) {
            const model::RoutePiece& p = n.Pieces[static_cast<std::size_t>(k - 1)];
            const model::RoutePiece& q = n.Pieces[static_cast<std::size_t>(k)];
            EXPECT_TRUE(touches(q, p.Points.front().X, p.Points.front().Y) ||
                        touches(q, p.Points.back().X, p.Points.back().Y))
                << "pieces " << k - 1 << " and " << k;
        }
    }

    // Searches every pair in a row on one loaded network and compares each length with networkx.
    void compareWithDijkstra(long layer, const std::vector<std::pair<model::NetLink, model::NetLink>>& pairs,
                             const std::string& field) {
        terrain::LoadNetwork(layer);
        std::string input;
        for (const auto& [a, b] : pairs)
            input += pairLine(a, b);
        const std::string shp = model::LayerTable[layer].Path;
        std::istringstream expected(runOracle("route " + shp + " " + model::ChangeFileExt(shp, "ntx") + " " +
                                                  model::ChangeFileExt(shp, "net") + " " + field,
                                              input));
        std::size_t searched = 0;
        for (const auto& [a, b] : pairs) {
            std::string want;
            expected >> want;
            SCOPED_TRACE(pairLine(a, b));
            model::ClearShortestPath(layer);
            terrain::GetShortestPath(layer, {model::NetLink{}, a, b});
            // Islands are networks of their own.
            if (want == "none") {
                EXPECT_EQ(net(layer).PieceCount, 0);
                continue;
            }
            ++searched;
            const double length = std::stod(want);
            EXPECT_NEAR(net(layer).RouteLength, length, 1e-9 * length);
            expectJoined(layer, a, b);
        }
        EXPECT_GE(searched, pairs.size() * 9 / 10);
        EXPECT_FALSE(model::IsLayerBusy(layer));
        EXPECT_EQ(script.pendingReplies(), 0u);
    }
};

TEST_F(ShortestPathTest, RoutesOverNorthCarolinaBoundariesMatchDijkstra) {
    const std::string arcs = dir.file("arcs.shp");
    runOracle("nc " + (testing_support::testDataDir() / "shp" / "nc" / "nc.shp").string() + " " + arcs);
    model::AddLayerFromFile(arcs);
    const long l = model::LayerCount;
    // Junctions are shared vertices; a hair of tolerance keeps rounding of the crossing point from
    // losing one.
    terrain::BuildShortestPathNet(l, &panel, 1e-9);
    const long count = model::LayerTable[l].Shape.FeatureCount;
    std::mt19937 gen(7);
    std::uniform_int_distribution<long> record(1, count);
    std::vector<std::pair<model::NetLink, model::NetLink>> pairs;
    // Sixty pairs: the branch-and-bound search this replaced missed the shortest route on some.
    for (int k = 0; k < 60; ++k) {
        const long r1 = record(gen), r2 = record(gen);
        pairs.push_back({pointOn(l, r1, 1, true), pointOn(l, r2, 1, k % 2 == 0)});
    }
    compareWithDijkstra(l, pairs, "-");
}

TEST_F(ShortestPathTest, RoutesOverAGridWithFactorsMatchDijkstra) {
    // Rows with jittered vertices between the columns, straight columns; factors 1, 2 or empty.
    const int rows = 8, cols = 8;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_int_distribution<int> factor(0, 2);
    std::vector<std::vector<std::pair<double, double>>> lines;
    std::vector<std::string> texts;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::pair<double, double>> line{{-0.5, r + jitter(gen)}};
        for (int c = 0; c < cols; ++c)
            line.push_back({c + 0.5, r + jitter(gen)});
        lines.push_back(line);
    }
    for (int c = 0; c < cols; ++c)
        lines.push_back({{c, -1.0}, {c, static_cast<double>(rows)}});
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int f = factor(gen);
        texts.push_back(f == 0 ? "" : std::to_string(f));
    }
    const long l = lineLayer("grid.shp", lines, texts);
    model::LayerTable[l].UseNetFactor = true;
    model::LayerTable[l].NetFactorField = 1;
    terrain::BuildShortestPathNet(l, &panel, 0);
    std::vector<std::pair<model::NetLink, model::NetLink>> pairs = {
        {pointOn(l, 1, 1, true), pointOn(l, 8, 8, true)},   // corner to corner along rows
        {pointOn(l, 1, 3, false), pointOn(l, 16, 1, true)}, // row to column
        {pointOn(l, 9, 1, true), pointOn(l, 12, 1, true)},  // column to column
        {pointOn(l, 4, 6, true), pointOn(l, 5, 2, true)},
        {pointOn(l, 8, 8, true), pointOn(l, 1, 1, true)}, // back again
    };
    compareWithDijkstra(l, pairs, "H");
}

TEST_F(ShortestPathTest, LoopsMultiPartLinesAndIslandsMatchDijkstra) {
    // 1 leads to two lines that meet at both ends (2 straight, 3 bent), then 4; 5 has two parts, the
    // first from 4's end, the second joined to the first by 6 only; 7 and 8 an island; 9 crosses 2
    // and 3 in their middles, 10 runs beside 6.
    const long l = partsLayer("loops.shp", {{{{0, 0}, {1, 0}}},
                                            {{{1, 0}, {1.5, 0.5}, {2, 0}}},
                                            {{{1, 0}, {1.5, -1}, {2, 0}}},
                                            {{{2, 0}, {3, 0}}},
                                            {{{3, 0}, {3, 1}}, {{3, 5}, {3, 6}}},
                                            {{{3, 1}, {4, 1}, {4, 5}, {3, 5}}},
                                            {{{10, 10}, {11, 10}}},
                                            {{{10, 10}, {10, 11}}},
                                            {{{1.5, 2}, {1.5, -2}}},
                                            {{{3, 1}, {3.5, 3}, {3, 5}}}});
    terrain::BuildShortestPathNet(l, &panel, 1e-9);
    auto at = [](long record, double x, double y, long segment) {
        return model::NetLink{static_cast<std::int32_t>(record), x, y, static_cast<std::int32_t>(segment)};
    };
    compareWithDijkstra(l,
                        {
                            {at(1, 0.5, 0, 1), at(4, 2.5, 0, 1)},         // through the loop
                            {at(4, 2.5, 0, 1), at(1, 0.25, 0, 1)},        // and back
                            {at(2, 1.25, 0.25, 1), at(3, 1.75, -0.5, 2)}, // from one side to the other
                            {at(1, 0.5, 0, 1), at(5, 3, 5.5, 1)},         // onto the second part
                            {at(5, 3, 0.5, 1), at(5, 3, 5.5, 1)},         // part to part of one line
                            {at(6, 4, 3, 2), at(10, 3.25, 2, 1)},         // beside each other
                            {at(9, 1.5, 1.5, 1), at(9, 1.5, -1.5, 1)},    // one line, also via others
                            {at(1, 0.5, 0, 1), at(8, 10, 10.5, 1)},       // to the island: none
                            {at(7, 10.5, 10, 1), at(8, 10, 10.5, 1)},     // within the island
                        },
                        "-");
}

TEST_F(ShortestPathTest, OneFeatureAndFactorsAndRefusals) {
    // 1 runs along the x axis, 2 crosses it at x = 5.
    const long l = lineLayer("two.shp", {{{0, 0}, {3, 0}, {10, 0}}, {{5, -5}, {5, 5}}}, {"", ""});
    terrain::BuildShortestPathNet(l, &panel, 0);
    terrain::LoadNetwork(l);
    auto search = [&](model::NetLink a, model::NetLink b) {
        model::ClearShortestPath(l);
        terrain::GetShortestPath(l, {model::NetLink{}, a, b});
        return net(l).RouteLength;
    };
    // The same feature: one piece, walked in the feature's vertex order whichever way.
    EXPECT_DOUBLE_EQ(search({1, 9, 0, 2}, {1, 1, 0, 1}), 8);
    ASSERT_EQ(net(l).PieceCount, 1);
    EXPECT_EQ(net(l).Pieces[1].Points.size(), 3u);
    EXPECT_DOUBLE_EQ(net(l).Pieces[1].Points[1].X, 3);
    EXPECT_DOUBLE_EQ(search({1, 4, 0, 2}, {1, 4, 0, 2}), 0);
    EXPECT_EQ(net(l).PieceCount, 0);
    // Across the crossing: 4 along 1, then 4 up 2.
    EXPECT_DOUBLE_EQ(search({1, 1, 0, 1}, {2, 5, 4, 1}), 8);
    EXPECT_EQ(net(l).PieceCount, 2);

    model::LayerTable[l].UseNetFactor = true;
    struct Case {
        const char* text;
        long field;
        double length;
    };
    for (const Case& c : {Case{"2", 1, 12}, Case{"", 1, 8}, Case{"2", 0, 8}, Case{"2", 5, 8}}) {
        SCOPED_TRACE(std::string(c.text) + " field " + std::to_string(c.field));
        model::ReadDbfRecord(l, 0);
        model::SetFieldValue(l, 1, c.text);
        model::WriteDbfRecord(l, 0);
        model::LayerTable[l].NetFactorField = c.field;
        EXPECT_DOUBLE_EQ(search({1, 1, 0, 1}, {2, 5, 4, 1}), c.length);
    }
    EXPECT_FALSE(logHas("Bad calc"));
    model::ReadDbfRecord(l, 0);
    model::SetFieldValue(l, 1, "-1");
    model::WriteDbfRecord(l, 0);
    model::LayerTable[l].NetFactorField = 1;
    search({1, 1, 0, 1}, {2, 5, 4, 1});
    EXPECT_TRUE(logHas("Bad calc"));

    // A PolyLineM layer is never loaded: the build-first message.
    const long m = lineLayer("measured.shp", {{{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}}, {}, 23);
    terrain::BuildShortestPathNet(m, &panel, 0);
    script.reply(platform::DialogReply::button(platform::MessageResult::Ok));
    terrain::GetShortestPath(m, {model::NetLink{}, {1, 1, 0, 1}, {2, 5, 4, 1}});
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].text, " Before Getting Shortest Path \r\n  Please Build Network first");
    EXPECT_EQ(net(m).PieceCount, 0);
    EXPECT_FALSE(model::IsLayerBusy(m));
}

TEST_F(ShortestPathTest, LongChainAndStopAskNothing) {
    // A zigzag chain of 1002 features joined end to end: the route is 1002 features deep, found
    // without a question; a stop request ends a search with the notice and stores nothing.
    std::vector<std::vector<std::pair<double, double>>> chain;
    for (int k = 0; k < 1002; ++k)
        chain.push_back({{k, k % 2}, {k + 1, (k + 1) % 2}});
    const long l = lineLayer("chain.shp", chain);
    terrain::BuildShortestPathNet(l, &panel, 0);
    terrain::LoadNetwork(l);
    const std::array<model::NetLink, 3> ends{model::NetLink{}, {1, 0.5, 0.5, 1}, {1002, 1001.5, 0.5, 1}};
    terrain::GetShortestPath(l, ends);
    EXPECT_TRUE(script.calls().empty());
    EXPECT_EQ(net(l).PieceCount, 1002);
    EXPECT_NEAR(net(l).RouteLength, 1001 * std::sqrt(2.0), 1e-9);
    expectJoined(l, ends[1], ends[2]);

    model::ClearShortestPath(l);
    model::SetLayerStop(l, true);
    terrain::GetShortestPath(l, ends);
    model::SetLayerStop(l, false);
    EXPECT_EQ(net(l).PieceCount, 0);
    EXPECT_FALSE(model::IsLayerBusy(l));
}

} // namespace
} // namespace network_test
