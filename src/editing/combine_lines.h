#pragma once
// Joining the parts of one line feature that meet end to end, for the combine engine.

#include "model/shape_types.h"

#include <cmath>

namespace editing {

// Vertices meet when they are within tolerance of each other on each axis separately.
inline bool VerticesMeet(const model::ShpPoint& p, const model::ShpPoint& q, double tolerance) {
    return std::fabs(p.X - q.X) <= tolerance && std::fabs(p.Y - q.Y) <= tolerance;
}

// Joins the parts of the line feature record that meet within tolerance (map units, each axis
// separately), in the order a pass-by-pass scan takes them: for each part p in turn, every live part
// q in part order whose end meets one of p's ends joins onto p, and the pass repeats for p while it
// joins. The rules, the first that holds: p's last meets q's first (q follows in order), p's last
// meets q's last (q follows reversed), p's first meets q's last, p's first meets q's first (p is
// turned round first, then q follows reversed or in order). q's touching vertex is dropped, q is
// emptied softly and the feature box only grows; the caller marks the layer changed. False when
// nothing meets.
bool CombineLineParts(long layer, long record, double tolerance);

} // namespace editing
