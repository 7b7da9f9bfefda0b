#pragma once
// The features of a layer whose box may meet a given box, found through a uniform grid over their
// boxes, so that a search of every feature of one layer against every feature of another only asks
// the pairs that lie near each other. It narrows the candidates only: the caller still makes the
// exact box test, and every feature whose box (as placed) meets the query box is among the
// candidates, since the cell of a coordinate grows with the coordinate (rounded subtraction and
// division are monotonic) and each placement keeps its box rounded outward. Features with a
// non-finite box are handed out for every query.
//
// A layer that is being divided gains many small pieces: once more features have been placed since
// the grid was laid out than it was laid out with, the next query lays it out again over the
// features' boxes as they stand, with cells sized for them, so that a query's cost follows the
// features near it rather than the pieces piled into cells sized for the first, larger features.
#include "model/shape_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis {

class FeatureBoxGrid {
public:
    // Places the features 1..count of the layer (deleted ones too: the caller decides about them).
    FeatureBoxGrid(long layer, long count);

    // Places feature j as its box stands now (a feature appended since, or one whose box grew); a box
    // placed before stays placed as well, until the grid is laid out again.
    void add(long j);

    // The candidates for the box xmin..xmax, ymin..ymax, each once, in ascending record order. The
    // list lives until the next query.
    const std::vector<long>& query(double xmin, double ymin, double xmax, double ymax);

    // The candidates that may meet the feature's own lines within tol (its segments, a polygon's
    // closing edges, the points of a point or multipoint feature), not merely its box: only the
    // features whose placed box those lines pass near, so a long diagonal line asks a band of the
    // layer instead of its whole box. Ascending record order, each once, as query.
    const std::vector<long>& queryAlong(const model::ShpFeature& f, double tol);

private:
    // One placement: the feature's box, rounded outward, and (for a placement made after the
    // layout) the next placement added to the same cell, -1 at the end.
    struct Entry {
        float xmin, ymin, xmax, ymax;
        std::int32_t feature;
        std::int32_t next;
    };

    void layOut();
    void layOutWhenOutgrown();
    long clampCell(double v) const;
    long column(double x) const;
    long row(double y) const;
    static Entry entryOf(const model::ShpFeature& f, long j);
    void take(long j);
    void finishTaking();
    template <class Near> void takeCell(std::size_t cell, Near near);
    void takeCells(long cx0, long cy0, long cx1, long cy1, double xmin, double ymin, double xmax,
                   double ymax);
    void takeAlong(const model::ShpPoint& a, const model::ShpPoint& b, double tol);

    long layer_ = 0;
    long count_ = 0; // the highest feature number placed
    long side_ = 0;
    double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
    // The layout: the placements of cell c are laidOut_[cellStart_[c] .. cellStart_[c + 1]), then the
    // chain from addedHead_[c] through added_.
    std::vector<std::size_t> cellStart_;
    std::vector<Entry> laidOut_;
    std::vector<std::int32_t> addedHead_;
    std::vector<Entry> added_;
    std::size_t placedAtLayout_ = 0, placedSince_ = 0;
    std::vector<long> everywhere_;
    std::vector<long> out_;
};

} // namespace analysis
