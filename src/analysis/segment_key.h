#pragma once
// A segment between two points as a key, the same whichever way it runs: the borders that pieces
// share, found by their exact coordinates.
#include "analysis/coordinate_hash.h"
#include "model/shape_types.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace analysis {

struct Segment {
    double x1, y1, x2, y2; // (x1, y1) the lesser end
    static Segment Of(model::ShpPoint a, model::ShpPoint b) {
        // +0.0 for -0.0, which compares equal but hashes apart.
        a = {a.X + 0.0, a.Y + 0.0};
        b = {b.X + 0.0, b.Y + 0.0};
        if (b.X < a.X || (b.X == a.X && b.Y < a.Y)) std::swap(a, b);
        return {a.X, a.Y, b.X, b.Y};
    }
    bool operator==(const Segment& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

struct SegmentHash {
    std::size_t operator()(const Segment& s) const {
        std::size_t h = 0;
        for (double v : {s.x1, s.y1, s.x2, s.y2})
            h = CombinedHash(h, v);
        return h;
    }
};

} // namespace analysis
