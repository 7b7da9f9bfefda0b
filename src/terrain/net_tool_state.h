#pragma once
// The state of the shortest-path window that the main window reads: the layer whose features a
// network pick takes, the route points picked so far and the window's pick entry.
#include "model/layer_parts.h"

#include <array>
#include <functional>

namespace terrain {

struct NetToolStateRecord {
    // 1 start, 2 end: record of the picked feature, X and Y of the pick, its segment number (0 in
    // Record: not picked). Index 0 holds nothing.
    std::array<model::NetLink, 3> RoutePoints{};
    long LastPickLayer = 0;
    int NetPickIndex = 1; // the route point the next pick sets
    long NetLayer = 0;    // the layer chosen in the window; map picks look only at it
    long LabelField = 1;  // field (from 1) that labels the picked points and the route pieces
    // The window's InstNet while it is open; the canvas calls it after a network pick.
    std::function<void()> InstNet;
};

inline NetToolStateRecord NetToolState;

inline void ClearNetToolState() {
    NetToolState = NetToolStateRecord{};
}

} // namespace terrain
