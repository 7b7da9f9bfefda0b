#pragma once
// The module state of the surface engine, shared by every surface operation (TIN layer, contours,
// 2D to 3D, area and volume): the loaded height points, the triangles over them, the stop and abort
// words, the coordinate scale and the scratch records of the triangulation and the measures.
//
// Coordinates held here are scaled: map X and Y multiplied by SurfaceScale (1 for projected layers,
// 100000000 for geographic ones), so that the engine's fixed tolerances (0.005, 0.01, 0.000001) act
// in map units on projected layers and vanish on geographic ones. Every writer of output divides by
// SurfaceScale again.
//
// One surface operation runs at a time (SurfaceBusy); the stages yield to the event loop and read
// SurfaceStop right after each yield, and none of them clears it.
#include "model/progress_panel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace terrain {

struct SurfacePoint {
    double X = 0; // map X * SurfaceScale
    double Y = 0; // map Y * SurfaceScale
    float Z = 0;  // height
};

// Three point numbers into SurfacePoints, in the order the method made them (orientation free).
struct SurfaceTriangle {
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;
};

// The working circle of the Delaunay method: R2 is the squared radius less 0.01, so a point exactly
// on the circle counts as outside it.
struct CircumCircleRecord {
    double CentreX = 0;
    double CentreY = 0;
    double R2 = 0;
    double R = 0;
};

struct TriangleMeasuresRecord {
    double Area2D = 0; // square map units
    double Area3D = 0;
    double Volume = 0; // square map units times height units
    double MeanZ = 0;
};

struct SurfaceStateRecord {
    bool SurfaceStop = false;
    bool SurfaceBusy = false;
    // Set when a stage failed or was cut short leaving no usable data; cleared by the drivers.
    int SurfaceAbort = 0;
    // The report line of a stage that failed for a cause the user can act on (logged by the stage);
    // cleared with SurfaceAbort.
    std::string SurfaceAbortText;
    // Slots 1..SurfacePointCount; slot 0 never used.
    std::vector<SurfacePoint> SurfacePoints{SurfacePoint{}};
    long SurfacePointCount = 0;
    // Slots 1..SurfaceTriangleCount; slot 0 never used.
    std::vector<SurfaceTriangle> SurfaceTriangles{SurfaceTriangle{}};
    long SurfaceTriangleCount = 0;
    double SurfaceScale = 1;
    // The upper-left corner of the loaded points' extent (scaled, whole numbers).
    double SortOriginX = 0;
    double SortOriginY = 0;
    double SurfaceMinZ = 0;
    double SurfaceMaxZ = 0;
    bool PointsOutOfRowOrder = false;
    double PreviousX = 0;
    double PreviousY = 0;
    CircumCircleRecord CircumCircle;
    TriangleMeasuresRecord TriangleMeasures;
    bool PlaneCrossingFound = false;
};

inline SurfaceStateRecord SurfaceState;

// The state of a new session: no points, no triangles, no stop, scale 1.
void ClearSurfaceState();
// Point and triangle lists back to their single unused slot.
void ReleaseSurfaceLists();

// The sorter a surface window lends to the point loading: the points filed for sorting with their
// key. Mode 1 orders by rising distance from SortOrigin (Key), mode 2 by falling Y and rising X
// within a row; mode 3 keeps the filing order.
struct SurfaceSortList {
    struct Item {
        double Key = 0;
        double X = 0;
        double Y = 0;
        double Z = 0;
    };
    int Mode = 0;
    std::vector<Item> Items;
    void clear() { Items.clear(); }
    // Brings the items into the order of the mode (stable: equal keys keep their filing order).
    void sort();
};

// The window that runs a surface operation, as the engine sees it: its progress bar (a Double value
// against a maximum that doubles whenever the value comes within 10 of it), its status line and its
// sorter. Panel may be null (no display).
struct SurfaceForm {
    model::ProgressPanel* Panel = nullptr;
    double ProgMin = 0;
    double ProgValue = 0;
    double ProgMax = 100;
    SurfaceSortList LstSort;

    // Min, Value and Max set by a driver; the panel shows them.
    void setProgress(double minimum, double value, double maximum);
    // One step of a stage: the maximum doubles first when the value is within 10 of it.
    void advance(double amount);
    void setStatus(const std::string& text);
    void setProgressVisible(bool visible);

private:
    int shownValue_ = -1;
    int shownMax_ = -1;
    void show();
};

} // namespace terrain
