// The grid of source boxes a divide run asks for the features near each cutting line: whatever the
// pieces appended and placed since it was laid out (enough to lay it out again), and whatever the
// boxes that shrank in place, every feature whose box lies within the tolerance of a cutting line's
// segments, or meets a query box, is among its candidates, once each and in record order. The
// expectation is a plain scan of every feature with a segment-rectangle test of its own.
#include "editing_fixture.h"

#include "analysis/feature_box_grid.h"
#include "model/extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace editing_test {
namespace {

using Points = std::vector<std::pair<double, double>>;

struct Rect {
    double xmin, ymin, xmax, ymax;
};

int side(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> p) {
    const double cross =
        (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
    return (cross > 0) - (cross < 0);
}

bool segmentsCross(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
                   std::pair<double, double> d) {
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

// The segment has a point inside r: an end inside, or it crosses one of r's edges.
bool segmentMeets(std::pair<double, double> a, std::pair<double, double> b, const Rect& r) {
    auto inside = [&](std::pair<double, double> p) {
        return p.first >= r.xmin && p.first <= r.xmax && p.second >= r.ymin && p.second <= r.ymax;
    };
    if (inside(a) || inside(b)) return true;
    const std::pair<double, double> corners[4] = {
        {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (int k = 0; k < 4; ++k)
        if (segmentsCross(a, b, corners[k], corners[(k + 1) % 4])) return true;
    return false;
}

class DivideBoxGridTest : public EditingFixture {
protected:
    Rect box(long layer, long f) {
        const model::ShpFeature& g = feature(layer, f);
        return {g.Xmin, g.Ymin, g.Xmax, g.Ymax};
    }
    static void expectOrderedOnce(const std::vector<long>& found) {
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
    }
};

TEST_F(DivideBoxGridTest, CandidatesHoldEveryNearFeatureAfterManyPiecesAndShrunkBoxes) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0), offset(-6.0, 6.0), small(-0.8, 0.8);
    const long layer = addLayer(model::ShapeTypeCode::PolyLine, "lines.shp");
    for (int k = 0; k < 150; ++k) {
        const double x = coordinate(random), y = coordinate(random);
        addFeature(
            layer,
            {{x, y}, {x + offset(random), y + offset(random)}, {x + offset(random), y + offset(random)}});
    }
    analysis::FeatureBoxGrid grid(layer, 150);
    const long cutter = addLayer(model::ShapeTypeCode::PolyLine, "cuts.shp");

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Pieces a run appends, placed as they come: ten times the layer in all, so the grid is laid
        // out again on the way.
        for (int k = 0; k < 250; ++k) {
            const double x = coordinate(random), y = coordinate(random);
            grid.add(addFeature(layer, {{x, y}, {x + small(random), y + small(random)}}));
        }
        // A divided record keeps a stretch of itself: its box shrinks where it stands, unplaced.
        for (int k = 0; k < 20; ++k) {
            const long f = 1 + static_cast<long>(random() % 150);
            model::ShpPart& p = feature(layer, f).Parts[0];
            p.Points[0].X = (p.Points[0].X + p.Points[1].X) / 2;
            p.Points[0].Y = (p.Points[0].Y + p.Points[1].Y) / 2;
            model::RecalcFeatureExtent(layer, f);
        }
        const long count = model::LayerTable[layer].Shape.FeatureCount;
        for (int q = 0; q < 30; ++q) {
            const Points line{{coordinate(random), coordinate(random)},
                              {coordinate(random), coordinate(random)},
                              {coordinate(random), coordinate(random)}};
            const long c = addFeature(cutter, line);
            for (double tol : {0.0, 0.5}) {
                const std::vector<long> found = grid.queryAlong(feature(cutter, c), tol);
                expectOrderedOnce(found);
                const std::set<long> taken(found.begin(), found.end());
                for (long f = 1; f <= count; ++f) {
                    Rect r = box(layer, f);
                    r = {r.xmin - tol, r.ymin - tol, r.xmax + tol, r.ymax + tol};
                    const bool near = segmentMeets(line[0], line[1], r) || segmentMeets(line[1], line[2], r);
                    if (near) {
                        EXPECT_TRUE(taken.count(f)) << "feature " << f << " tol " << tol;
                    }
                }
                // The band along the line, not the whole layer.
                EXPECT_LT(found.size(), static_cast<std::size_t>(count) / 2);
            }
            const Rect query{line[0].first - 3, line[0].second - 3, line[0].first + 3, line[0].second + 3};
            const std::vector<long> found = grid.query(query.xmin, query.ymin, query.xmax, query.ymax);
            expectOrderedOnce(found);
            const std::set<long> taken(found.begin(), found.end());
            for (long f = 1; f <= count; ++f) {
                const Rect r = box(layer, f);
                if (r.xmax >= query.xmin && r.xmin <= query.xmax && r.ymax >= query.ymin &&
                    r.ymin <= query.ymax) {
                    EXPECT_TRUE(taken.count(f)) << "feature " << f;
                }
            }
        }
    }
}

} // namespace
} // namespace editing_test
