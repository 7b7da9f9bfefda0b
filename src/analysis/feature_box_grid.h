#pragma once
// The features of a layer whose box may meet a given box, found through a uniform grid over their
// boxes, so that a search of every feature of one layer against every feature of another only asks
// the pairs that lie near each other. It narrows the candidates only: the caller still makes the
// exact box test, and every feature whose box (as placed) meets the query box is among the
// candidates, since the cell of a coordinate grows with the coordinate (rounded subtraction and
// division are monotonic). Features with a non-finite box are handed out for every query.
#include "model/shape_types.h"

#include <cstdint>
#include <vector>

namespace analysis {

class FeatureBoxGrid {
public:
    // Places the features 1..count of the layer (deleted ones too: the caller decides about them).
    FeatureBoxGrid(long layer, long count);

    // Places feature j as its box stands now (a feature appended since, or one whose box grew); a box
    // placed before stays placed as well.
    void add(long j);

    // The candidates for the box xmin..xmax, ymin..ymax, each once, in ascending record order. The
    // list lives until the next query.
    const std::vector<long>& query(double xmin, double ymin, double xmax, double ymax);

    // The candidates that may meet the feature's own lines within tol (its segments, a polygon's
    // closing edges, the points of a point or multipoint feature), not merely its box: only the
    // cells those lines pass near are asked, so a long diagonal line asks a band of cells
    // instead of its whole box. Ascending record order, each once, as query.
    const std::vector<long>& queryAlong(const model::ShpFeature& f, double tol);

private:
    long clampCell(double v) const;
    long column(double x) const;
    long row(double y) const;
    void place(long j);
    void take(long j);
    void takeCells(long cx0, long cy0, long cx1, long cy1);
    void takeAlong(const model::ShpPoint& a, const model::ShpPoint& b, double tol);

    long layer_ = 0;
    long side_ = 0;
    double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
    std::vector<std::vector<std::int32_t>> cells_;
    std::vector<long> everywhere_;
    std::vector<long> seen_;
    long stamp_ = 0;
    std::vector<long> out_;
};

} // namespace analysis
