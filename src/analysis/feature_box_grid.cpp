#include "analysis/feature_box_grid.h"

#include "model/feature_access.h"
#include "model/layer_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

bool finiteBox(const model::ShpFeature& f) {
    return std::isfinite(f.Xmin) && std::isfinite(f.Xmax) && std::isfinite(f.Ymin) && std::isfinite(f.Ymax);
}

} // namespace

FeatureBoxGrid::FeatureBoxGrid(long layer, long count)
    : layer_(layer), seen_(static_cast<std::size_t>(std::max(0L, count)) + 1, 0) {
    std::vector<long> placed;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, sumW = 0, sumH = 0;
    for (long j = 1; j <= count; ++j) {
        const model::ShpFeature* f = model::CountedFeature(layer, j);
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
        placed.push_back(j);
    }
    if (placed.empty()) return;
    const double n = static_cast<double>(placed.size());
    side_ = std::clamp(static_cast<long>(std::ceil(std::sqrt(n))), 1L, 1024L);
    x0_ = x0, y0_ = y0;
    // Cells at least as large as the mean box, so that a feature covers a few cells only.
    cellW_ = std::max((x1 - x0) / static_cast<double>(side_), sumW / n);
    cellH_ = std::max((y1 - y0) / static_cast<double>(side_), sumH / n);
    if (!(cellW_ > 0) || !std::isfinite(cellW_)) cellW_ = 1;
    if (!(cellH_ > 0) || !std::isfinite(cellH_)) cellH_ = 1;
    cells_.resize(static_cast<std::size_t>(side_ * side_));
    for (long j : placed)
        place(j);
}

void FeatureBoxGrid::place(long j) {
    const model::ShpFeature& f = *model::CountedFeature(layer_, j);
    const long cx0 = column(std::min(f.Xmin, f.Xmax)), cx1 = column(std::max(f.Xmin, f.Xmax));
    const long cy0 = row(std::min(f.Ymin, f.Ymax)), cy1 = row(std::max(f.Ymin, f.Ymax));
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx) {
            std::vector<std::int32_t>& cell = cells_[static_cast<std::size_t>(cy * side_ + cx)];
            if (cell.empty() || cell.back() != j) cell.push_back(static_cast<std::int32_t>(j));
        }
}

void FeatureBoxGrid::add(long j) {
    const model::ShpFeature* f = model::CountedFeature(layer_, j);
    if (!f || j < 1) return;
    if (static_cast<std::size_t>(j) >= seen_.size()) seen_.resize(static_cast<std::size_t>(j) + 1, 0);
    if (cells_.empty() || !finiteBox(*f)) {
        if (std::find(everywhere_.begin(), everywhere_.end(), j) == everywhere_.end())
            everywhere_.push_back(j);
        return;
    }
    place(j);
}

void FeatureBoxGrid::take(long j) {
    if (seen_[static_cast<std::size_t>(j)] == stamp_) return;
    seen_[static_cast<std::size_t>(j)] = stamp_;
    out_.push_back(j);
}

void FeatureBoxGrid::takeCells(long cx0, long cy0, long cx1, long cy1) {
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx)
            for (std::int32_t j : cells_[static_cast<std::size_t>(cy * side_ + cx)])
                take(j);
}

const std::vector<long>& FeatureBoxGrid::query(double xmin, double ymin, double xmax, double ymax) {
    out_.clear();
    ++stamp_;
    for (long j : everywhere_)
        take(j);
    if (!cells_.empty()) {
        if (std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax)) {
            takeCells(column(xmin), row(ymin), column(xmax), row(ymax));
        } else if (!std::isnan(xmin) && !std::isnan(xmax) && !std::isnan(ymin) && !std::isnan(ymax)) {
            // An infinite box: every cell.
            takeCells(0, 0, side_ - 1, side_ - 1);
        }
    }
    std::sort(out_.begin(), out_.end());
    return out_;
}

void FeatureBoxGrid::takeAlong(const model::ShpPoint& a, const model::ShpPoint& b, double tol) {
    // A contact within tol may be the meeting point of the two lines inside both boxes widened by
    // tol, which lies up to tol times the square root of 2 beyond either segment: 3 tol covers it.
    tol *= 3;
    const double xmin = std::min(a.X, b.X) - tol, xmax = std::max(a.X, b.X) + tol;
    const double ymin = std::min(a.Y, b.Y) - tol, ymax = std::max(a.Y, b.Y) + tol;
    const long cx0 = column(xmin), cx1 = column(xmax), cy0 = row(ymin), cy1 = row(ymax);
    // A cell is asked when the segment passes within tol of it. The cell's rectangle is widened by a
    // margin far above the rounding of the cell arithmetic, and the edge cells (which also hold
    // whatever lies beyond the grid) reach to infinity outward.
    const double margin = tol + 1e-6 * std::max(cellW_, cellH_) +
                          1e-12 * std::max({std::fabs(a.X), std::fabs(a.Y), std::fabs(b.X), std::fabs(b.Y)});
    const double inf = std::numeric_limits<double>::infinity();
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    for (long cy = cy0; cy <= cy1; ++cy)
        for (long cx = cx0; cx <= cx1; ++cx) {
            const double left = cx == 0 ? -inf : x0_ + static_cast<double>(cx) * cellW_ - margin;
            const double right = cx == side_ - 1 ? inf : x0_ + static_cast<double>(cx + 1) * cellW_ + margin;
            const double bottom = cy == 0 ? -inf : y0_ + static_cast<double>(cy) * cellH_ - margin;
            const double top = cy == side_ - 1 ? inf : y0_ + static_cast<double>(cy + 1) * cellH_ + margin;
            // Liang-Barsky: the part of a + t (b - a), 0 <= t <= 1, inside the rectangle.
            double t0 = 0, t1 = 1;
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
            if (clip(-dx, a.X - left) && clip(dx, right - a.X) && clip(-dy, a.Y - bottom) &&
                clip(dy, top - a.Y) && t0 <= t1)
                for (std::int32_t j : cells_[static_cast<std::size_t>(cy * side_ + cx)])
                    take(j);
        }
}

const std::vector<long>& FeatureBoxGrid::queryAlong(const model::ShpFeature& f, double tol) {
    const bool finite = std::isfinite(f.Xmin) && std::isfinite(f.Xmax) && std::isfinite(f.Ymin) &&
                        std::isfinite(f.Ymax) && std::isfinite(tol);
    const long type = f.ShapeType;
    const bool points = model::IsPointShapeType(type) || model::IsMultiPointShapeType(type);
    const bool lines = model::IsPolyLineShapeType(type) || model::IsPolygonShapeType(type);
    if (cells_.empty() || !finite || !(points || lines) || !(tol >= 0))
        return query(f.Xmin - tol, f.Ymin - tol, f.Xmax + tol, f.Ymax + tol);
    out_.clear();
    ++stamp_;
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
    std::sort(out_.begin(), out_.end());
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
