#pragma once
// The union of map boxes that fits, zooms and full extents build from layers and features.
#include <algorithm>

namespace view {

// A box in map units, edges named as a view record's target extent holds them.
struct MapBox {
    double XMin = 0;
    double YMax = 0;
    double XMax = 0;
    double YMin = 0;
    bool allZero() const { return XMin == 0 && YMax == 0 && XMax == 0 && YMin == 0; }
};

// The first box added (started false) starts the union and sets started; every later one widens it.
inline void AddToBoxUnion(MapBox& united, bool& started, const MapBox& box) {
    if (!started) {
        united = box;
        started = true;
        return;
    }
    united.XMin = std::min(united.XMin, box.XMin);
    united.YMax = std::max(united.YMax, box.YMax);
    united.XMax = std::max(united.XMax, box.XMax);
    united.YMin = std::min(united.YMin, box.YMin);
}

} // namespace view
