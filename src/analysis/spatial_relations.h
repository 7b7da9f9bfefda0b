#pragma once
// Relations between two whole stored features A and B, and the dispatchers that pick the point or
// segment test of spatial_feature_tests.h that fits B's shape type. A relation walks A's elements
// (a point feature's point, a multipoint's points, a polyline's segments, a polygon's edges with the
// closing edge of each part) and asks one dispatcher about each.
//
// Families: points 1, 11, 21; polylines 3, 13, 23 with image footprints 99 and mask layouts 100;
// polygons 5, 15, 25; multipoints 8, 18, 28. Deleted features (type 0), types outside 1..100 and
// types of no family (multipatch 31) are in no relation, and an index that names no feature gives
// False. Every relation first rejects pairs whose boxes, B's widened by tol on every side, do not
// overlap (borders included).
//
// Note that intersecting is a contact of outlines: a point or line inside a polygon without touching
// its rings does not intersect it.
#include "analysis/spatial_snap_source.h"

namespace analysis {

// ---- Dispatchers: B's layer and feature, the point or segment of A, record, tol, B's start --------

bool PointVertexSnapDispatch(long layer, long feature, double px, double py, bool record, double tol,
                             long startPart, long startVertex);
bool PointIntersectDispatch(long layer, long feature, double px, double py, bool record, double tol,
                            long startPart, long startVertex);
bool PointInsideDispatch(long layer, long feature, double px, double py, bool record, double tol);
bool PointInsideOrOnDispatch(long layer, long feature, double px, double py, bool record, double tol);
bool SegIntersectDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                          bool record, double tol, long startPart, long startVertex);
bool SegOverlapDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                        double tol, long startPart, long startVertex);
bool SegInsideDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2, bool record,
                       double tol);
bool SegInsideOrOnDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                           bool record, double tol);
bool SegPartlyInsideDispatch(long layer, long feature, double ax1, double ay1, double ax2, double ay2,
                             bool record, double tol);

// ---- Relations ----------------------------------------------------------------------------------

// A touches or crosses B, within tol. Resumable: start part and vertex of A's elements and of B
// (all 0 for a fresh search). With record, contacts of a feature with itself at the same or a
// neighbouring element are passed over (the self-contact rule), and the snap records hold the hit.
bool FeatureIntersects(long layerA, long featureA, long layerB, long featureB, bool record, double tol,
                       long startPartA = 0, long startVertexA = 0, long startPartB = 0,
                       long startVertexB = 0);
// Every element of A lies inside B off its outline; at least one element.
bool FeatureCompletelyInside(long layerA, long featureA, long layerB, long featureB, bool record, double tol);
// Every element of A lies inside B or on its outline; at least one element.
bool FeatureInsideOrOn(long layerA, long featureA, long layerB, long featureB, bool record, double tol);
// Some element of A lies partly inside B or on its outline.
bool FeaturePartlyInsideOrOn(long layerA, long featureA, long layerB, long featureB, bool record, double tol);
// Some element of A crosses B's outline (a point A: lies inside B). A multipoint A is walked as the
// chain of segments between consecutive points.
bool FeatureOverlaps(long layerA, long featureA, long layerB, long featureB, bool record, double tol);

} // namespace analysis
