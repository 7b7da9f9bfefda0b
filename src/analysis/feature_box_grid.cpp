#include "analysis/feature_box_grid.h"

#include "model/feature_access.h"
#include "model/layer_table.h"

#include <algorithm>
#include <cmath>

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

const std::vector<long>& FeatureBoxGrid::query(double xmin, double ymin, double xmax, double ymax) {
    out_.clear();
    ++stamp_;
    auto take = [&](long j) {
        if (seen_[static_cast<std::size_t>(j)] == stamp_) return;
        seen_[static_cast<std::size_t>(j)] = stamp_;
        out_.push_back(j);
    };
    for (long j : everywhere_)
        take(j);
    if (!cells_.empty()) {
        if (std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax)) {
            const long cx0 = column(xmin), cx1 = column(xmax), cy0 = row(ymin), cy1 = row(ymax);
            for (long cy = cy0; cy <= cy1; ++cy)
                for (long cx = cx0; cx <= cx1; ++cx)
                    for (std::int32_t j : cells_[static_cast<std::size_t>(cy * side_ + cx)])
                        take(j);
        } else if (!std::isnan(xmin) && !std::isnan(xmax) && !std::isnan(ymin) && !std::isnan(ymax)) {
            // An infinite box: every cell.
            for (const auto& cell : cells_)
                for (std::int32_t j : cell)
                    take(j);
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
