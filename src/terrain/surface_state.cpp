#include "terrain/surface_state.h"

#include <algorithm>
#include <cmath>

namespace terrain {

void ClearSurfaceState() {
    SurfaceState = SurfaceStateRecord{};
}

void ReleaseSurfaceLists() {
    SurfaceState.SurfacePoints.assign(1, SurfacePoint{});
    SurfaceState.SurfacePointCount = 0;
    SurfaceState.SurfaceTriangles.assign(1, SurfaceTriangle{});
    SurfaceState.SurfaceTriangleCount = 0;
}

void SurfaceSortList::sort() {
    if (Mode == 1) {
        std::stable_sort(Items.begin(), Items.end(),
                         [](const Item& a, const Item& b) { return a.Key < b.Key; });
    } else if (Mode == 2) {
        std::stable_sort(Items.begin(), Items.end(), [](const Item& a, const Item& b) {
            if (a.Y != b.Y) return a.Y > b.Y;
            return a.X < b.X;
        });
        // A row is the run of points within 0.005 in Y of its first point; rows whose Y values differ
        // slightly would otherwise stay unordered in X, and the matrix method needs every row rising.
        std::size_t r = 0;
        while (r < Items.size()) {
            std::size_t e = r + 1;
            while (e < Items.size() && std::abs(Items[e].Y - Items[r].Y) < 0.005)
                ++e;
            if (e - r > 1)
                std::stable_sort(Items.begin() + static_cast<std::ptrdiff_t>(r),
                                 Items.begin() + static_cast<std::ptrdiff_t>(e),
                                 [](const Item& a, const Item& b) { return a.X < b.X; });
            r = e;
        }
    }
}

void SurfaceForm::setProgress(double minimum, double value, double maximum) {
    ProgMin = minimum;
    ProgValue = value;
    ProgMax = maximum;
    show();
}

void SurfaceForm::advance(double amount) {
    if (ProgValue >= ProgMax - 10) ProgMax *= 2;
    ProgValue += amount;
    show();
}

void SurfaceForm::setStatus(const std::string& text) {
    if (Panel) Panel->setStatusText(text);
}

void SurfaceForm::setProgressVisible(bool visible) {
    if (Panel) Panel->setProgressVisible(visible);
}

void SurfaceForm::show() {
    if (!Panel) return;
    // The bar holds whole numbers; it is touched only when what it shows changes.
    const int max = static_cast<int>(std::min(ProgMax, 2.0e9));
    const int value = static_cast<int>(std::min(ProgValue, static_cast<double>(max)));
    if (max != shownMax_) {
        Panel->setProgressRange(static_cast<int>(ProgMin), max);
        shownMax_ = max;
        shownValue_ = -1;
    }
    if (value != shownValue_) {
        Panel->setProgressValue(value);
        shownValue_ = value;
    }
}

} // namespace terrain
