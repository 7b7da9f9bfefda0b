#pragma once
// Contour tracing on the triangulated surface (surface_state.h): each level cuts the triangles that
// can reach it into at most one straight segment each, the segments are sorted by their upper-left
// corner with repeats dropped, and chained end to end into lines that are appended to the contour
// layer, one feature per line.
//
// Before the first level the triangles are ordered once by the rounded height of their lowest
// corner (whole numbers, halves to even) into a linked walk; a level walks from the start, unlinks
// the triangles lying wholly below it (and so below every later level) and ends at the first
// triangle whose rounded lowest corner lies more than 0.5 above the level: every later one then
// starts above the level, also when the level has a fraction.
//
// Coordinates are scaled; SegmentJoinTolerance (0.005 scaled units) makes two ends one point.
#include "terrain/surface_state.h"

#include <cstdint>
#include <vector>

namespace terrain {

struct TriangleOrderEntry {
    std::uint8_t HighCorner = 1; // 1..3, the first of equal heights
    std::uint8_t LowCorner = 1;
    std::int32_t Next = 0; // next triangle of the walk; 0 ends it
};

struct ContourSegment {
    bool Available = true; // until a line has taken it
    double X1 = 0, Y1 = 0;
    double X2 = 0, Y2 = 0;
};

struct ContourPoint {
    double X = 0, Y = 0;
};

inline constexpr double SegmentJoinTolerance = 0.005;

// The work lists of one contour run; released with the surface lists at the run's end.
struct ContourStateRecord {
    // Entry 0 holds the head of the walk, entry t belongs to triangle t.
    std::vector<TriangleOrderEntry> TriangleOrder;
    // Slots 1..ContourSegmentCount: the current level's segments; slot 0 unused.
    std::vector<ContourSegment> ContourSegments{ContourSegment{}};
    long ContourSegmentCount = 0;
    // The line under construction: both start with the ends of its first segment in opposite
    // orders and grow at their last point. Slot 0 unused.
    std::vector<ContourPoint> HeadPoints{ContourPoint{}};
    std::vector<ContourPoint> TailPoints{ContourPoint{}};
    long HeadCount = 0;
    long TailCount = 0;
};

inline ContourStateRecord ContourState;

// Every contour list back to its empty state.
void ReleaseContourLists();

// The rounded heights the triangle order has room for: -ContourHeightLimit..ContourHeightLimit.
inline constexpr double ContourHeightLimit = 1000000;

// Orders the triangles for the walk by the rounded height of their lowest corner between the
// rounded low and high (clamped to -ContourHeightLimit..ContourHeightLimit). A triangle outside that range
// sets SurfaceAbort and empties the point, triangle and order lists.
void OrderTrianglesByLowCorner(float low, float high);
// Cuts the triangles at the level and leaves the level's sorted, distinct segments in
// ContourSegments. A stop returns at once with no segments.
void TraceContourSegments(float level, SurfaceForm& form);
// False when segment i repeats segment i - 1 (both ends within the join tolerance, either order).
bool IsNewSegment(long i);
// Chains the level's segments into lines and writes each line to layer (WriteContourLine). A stop
// returns at once; the line under construction is not written.
void ChainContourLines(long layer, double level);
// Appends the line in HeadPoints and TailPoints as the next feature of layer: vertices from the far
// head end to the far tail end at Z = level, its row "ID" = the feature number, "CONTOUR" = level.
void WriteContourLine(long layer, double level);

} // namespace terrain
