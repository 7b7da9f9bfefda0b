#include "analysis/feature_box_grid.h"

#include "model/feature_access.h"
#include "model/layer_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Placements made since the layout may reach this many before the grid is laid out again, however
// few features it was laid out with.
constexpr std::size_t LeastPlacementsBeforeLayout = 256;

bool finiteBox(const model::ShpFeature& f) {
    return std::isfinite(f.Xmin) && std::isfinite(f.Xmax) && std::isfinite(f.Ymin) && std::isfinite(f.Ymax);
}

// The float at or below v, and at or above it: a placed box never shrinks by its rounding.
float floatDown(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (v > largest) return std::numeric_limits<float>::max();
    if (v < -largest) return -std::numeric_limits<float>::infinity();
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float floatUp(double v) {
    return -floatDown(-v);
}

// Narrows t0..t1 to where v + t d lies in low..high (Liang-Barsky); false when nothing is left.
bool clipToSlab(double v, double d, double low, double high, double& t0, double& t1) {
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-d, v - low) && clip(d, high - v) && t0 <= t1;
}

// Some point a + t (b - a), 0 <= t <= 1, lies inside the rectangle.
bool segmentMeetsRectangle(const model::ShpPoint& a, const model::ShpPoint& b, double left, double bottom,
                           double right, double top) {
    double t0 = 0, t1 = 1;
    return clipToSlab(a.X, b.X - a.X, left, right, t0, t1) && clipToSlab(a.Y, b.Y - a.Y, bottom, top, t0, t1);
}

} // namespace

FeatureBoxGrid::FeatureBoxGrid(long layer, long count) : layer_(layer), count_(std::max(0L, count)) {
    layOut();
}

void FeatureBoxGrid::layOut() {
    everywhere_.clear();
    laidOut_.clear();
    added_.clear();
    cellStart_.clear();
    addedHead_.clear();
    side_ = 0;
    placedSince_ = 0;
    // The boxes are read once, in record order; cells are counted first, then filled, so that each
    // cell's placements lie together.
    std::vector<Entry> placed;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, sumW = 0, sumH = 0;
    for (long j = 1; j <= count_; ++j) {
        const model::ShpFeature* f = model::CountedFeature(layer_, j);
        if (!f) continue;
        if (!finiteBox(*f)) {
            everywhere_.push_back(j);
            continue;
        }
        if (placed.empty()) {
            x0 = f->Xmin, y0 = f->Ymin, x1 = f->Xmax, y1 = f->Ymax;
        } else {
            x0 = std::min(x0, f->Xmin), y0 = std::min(y0, f->Ymin);
            x1 = std::max(x1, f->Xmax), y1 = std::max(y1, f->Ymax);
        }
        sumW += std::fabs(f->Xmax - f->Xmin);
        sumH += std::fabs(f->Ymax - f->Ymin);
        placed.push_back(entryOf(*f, j));
    }
    placedAtLayout_ = placed.size() + everywhere_.size();
    if (placed.empty()) return;
    const double n = static_cast<double>(placed.size());
    side_ = std::clamp(static_cast<long>(std::ceil(std::sqrt(n))), 1L, 1024L);
    x0_ = x0, y0_ = y0;
    // Cells at least as large as the mean box, so that a feature covers a few cells only.
    cellW_ = std::max((x1 - x0) / static_cast<double>(side_), sumW / n);
    cellH_ = std::max((y1 - y0) / static_cast<double>(side_), sumH / n);
    if (!(cellW_ > 0) || !std::isfinite(cellW_)) cellW_ = 1;
    if (!(cellH_ > 0) || !std::isfinite(cellH_)) cellH_ = 1;
    const std::size_t cells = static_cast<std::size_t>(side_ * side_);
    cellStart_.assign(cells + 1, 0);
    auto eachCell = [&](const Entry& e, auto visit) {
        const long cx0 = column(e.xmin), cx1 = column(e.xmax), cy0 = row(e.ymin), cy1 = row(e.ymax);
        for (long cy = cy0; cy <= cy1; ++cy)
            for (long cx = cx0; cx <= cx1; ++cx)
                visit(static_cast<std::size_t>(cy * side_ + cx));
    };
    for (const Entry& e : placed)
        eachCell(e, [&](std::size_t cell) { ++cellStart_[cell + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    laidOut_.resize(cellStart_[cells]);
    std::vector<std::size_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (const Entry& e : placed)
        eachCell(e, [&](std::size_t cell) { laidOut_[fill[cell]++] = e; });
    addedHead_.assign(cells, -1);
}

void FeatureBoxGrid::layOutWhenOutgrown() {
    if (placedSince_ > std::max(placedAtLayout_, LeastPlacementsBeforeLayout)) layOut();
}

FeatureBoxGrid::Entry FeatureBoxGrid::entryOf(const model::ShpFeature& f, long j) {
    return {floatDown(std::min(f.Xmin, f.Xmax)), floatDown(std::min(f.Ymin, f.Ymax)),
            floatUp(std::max(f.Xmin, f.Xmax)),   floatUp(std::max(f.Ymin, f.Ymax)),
            static_cast<std::int32_t>(j),        -1};
}

void FeatureBoxGrid::add(long j) {
    const model::ShpFeature* f = model::CountedFeature(layer_, j);
    if (!f || j < 1) return;
    count_ = std::max(count_, j);
    ++placedSince_;
    if (side_ == 0 || !finiteBox(*f)) {
        // Handed out for every query (a duplicate is taken once) until the next layout.
        everywhere_.push_back(j);
        return;
    }
    Entry e = entryOf(*f, j);
    const long cx0 = column(e.xmin), cx1 = column(e.xmax), cy0 = row(e.ymin), cy1 = row(e.ymax);
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx) {
            std::int32_t& head = addedHead_[static_cast<std::size_t>(cy * side_ + cx)];
            e.next = head;
            head = static_cast<std::int32_t>(added_.size());
            added_.push_back(e);
        }
}

void FeatureBoxGrid::take(long j) {
    out_.push_back(j);
}

// A feature placed in several cells the query passes (or placed again) was taken once for each.
// Sorting the short list and dropping the repeats costs less than a mark per feature of a large
// layer, which each take would fetch from far apart.
void FeatureBoxGrid::finishTaking() {
    std::sort(out_.begin(), out_.end());
    out_.erase(std::unique(out_.begin(), out_.end()), out_.end());
}

template <class Near> void FeatureBoxGrid::takeCell(std::size_t cell, Near near) {
    for (std::size_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
        if (near(laidOut_[k])) take(laidOut_[k].feature);
    for (std::int32_t k = addedHead_[cell]; k >= 0; k = added_[static_cast<std::size_t>(k)].next)
        if (near(added_[static_cast<std::size_t>(k)])) take(added_[static_cast<std::size_t>(k)].feature);
}

void FeatureBoxGrid::takeCells(long cx0, long cy0, long cx1, long cy1, double xmin, double ymin, double xmax,
                               double ymax) {
    auto meets = [&](const Entry& e) {
        return e.xmax >= xmin && e.xmin <= xmax && e.ymax >= ymin && e.ymin <= ymax;
    };
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx)
            takeCell(static_cast<std::size_t>(cy * side_ + cx), meets);
}

const std::vector<long>& FeatureBoxGrid::query(double xmin, double ymin, double xmax, double ymax) {
    layOutWhenOutgrown();
    out_.clear();
    for (long j : everywhere_)
        take(j);
    if (side_ > 0) {
        if (std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax)) {
            takeCells(column(xmin), row(ymin), column(xmax), row(ymax), xmin, ymin, xmax, ymax);
        } else if (!std::isnan(xmin) && !std::isnan(xmax) && !std::isnan(ymin) && !std::isnan(ymax)) {
            // An infinite box: every cell.
            takeCells(0, 0, side_ - 1, side_ - 1, xmin, ymin, xmax, ymax);
        }
    }
    finishTaking();
    return out_;
}

void FeatureBoxGrid::takeAlong(const model::ShpPoint& a, const model::ShpPoint& b, double tol) {
    // A contact within tol may be the meeting point of the two lines inside both boxes widened by
    // tol, which lies up to tol times the square root of 2 beyond either segment: 3 tol covers it.
    tol *= 3;
    const double xmin = std::min(a.X, b.X) - tol, xmax = std::max(a.X, b.X) + tol;
    const double ymin = std::min(a.Y, b.Y) - tol, ymax = std::max(a.Y, b.Y) + tol;
    const long cx0 = column(xmin), cx1 = column(xmax), cy0 = row(ymin), cy1 = row(ymax);
    // A cell is asked when the segment passes within tol of it, and a placement taken when the segment
    // passes within tol of its box. Both rectangles are widened by a margin far above the rounding of
    // the clipping arithmetic (the cell's also above that of the cell arithmetic), and the edge cells
    // (which also hold whatever lies beyond the grid) reach to infinity outward.
    const double rounding =
        1e-12 * std::max({std::fabs(a.X), std::fabs(a.Y), std::fabs(b.X), std::fabs(b.Y)});
    const double margin = tol + rounding, cellMargin = margin + 1e-6 * std::max(cellW_, cellH_);
    auto near = [&](const Entry& e) {
        return segmentMeetsRectangle(a, b, e.xmin - margin, e.ymin - margin, e.xmax + margin,
                                     e.ymax + margin);
    };
    // Row by row, only the columns that the segment's stretch within the (widened) row passes: a long
    // diagonal line asks a band of cells, not every cell of its box.
    const double dx = b.X - a.X;
    for (long cy = cy0; cy <= cy1; ++cy) {
        const double bottom = cy == 0 ? -Infinity : y0_ + static_cast<double>(cy) * cellH_ - cellMargin;
        const double top =
            cy == side_ - 1 ? Infinity : y0_ + static_cast<double>(cy + 1) * cellH_ + cellMargin;
        double t0 = 0, t1 = 1;
        if (!clipToSlab(a.Y, b.Y - a.Y, bottom, top, t0, t1)) continue;
        const double xa = a.X + t0 * dx, xb = a.X + t1 * dx;
        const long from = std::max(cx0, column(std::min(xa, xb) - cellMargin));
        const long to = std::min(cx1, column(std::max(xa, xb) + cellMargin));
        for (long cx = from; cx <= to; ++cx)
            takeCell(static_cast<std::size_t>(cy * side_ + cx), near);
    }
}

const std::vector<long>& FeatureBoxGrid::queryAlong(const model::ShpFeature& f, double tol) {
    const bool finite = std::isfinite(f.Xmin) && std::isfinite(f.Xmax) && std::isfinite(f.Ymin) &&
                        std::isfinite(f.Ymax) && std::isfinite(tol);
    const long type = f.ShapeType;
    const bool points = model::IsPointShapeType(type) || model::IsMultiPointShapeType(type);
    const bool lines = model::IsPolyLineShapeType(type) || model::IsPolygonShapeType(type);
    layOutWhenOutgrown();
    if (side_ == 0 || !finite || !(points || lines) || !(tol >= 0))
        return query(f.Xmin - tol, f.Ymin - tol, f.Xmax + tol, f.Ymax + tol);
    out_.clear();
    for (long j : everywhere_)
        take(j);
    const long parts = std::min<long>(f.NumParts, static_cast<long>(f.Parts.size()));
    for (long p = 0; p < parts; ++p) {
        const model::ShpPart& part = f.Parts[static_cast<std::size_t>(p)];
        const long n = static_cast<long>(model::LiveVertexCount(part));
        for (long k = 0; k < n; ++k) {
            const model::ShpPoint& a = part.Points[static_cast<std::size_t>(k)];
            if (points || n == 1) {
                takeAlong(a, a, tol);
            } else if (k + 1 < n) {
                takeAlong(a, part.Points[static_cast<std::size_t>(k + 1)], tol);
            } else if (model::IsPolygonShapeType(type)) {
                takeAlong(a, part.Points[0], tol);
            }
        }
    }
    finishTaking();
    return out_;
}

long FeatureBoxGrid::clampCell(double v) const {
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(side_ - 1)) return side_ - 1;
    return static_cast<long>(v);
}

long FeatureBoxGrid::column(double x) const {
    return clampCell(std::floor((x - x0_) / cellW_));
}

long FeatureBoxGrid::row(double y) const {
    return clampCell(std::floor((y - y0_) / cellH_));
}

} // namespace analysis
