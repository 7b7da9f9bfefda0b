/*
 * Draws contour lines over a surface, one level at a time, into a line shapefile. BuildContours
 * hands SurfaceDriverFrame a Work step that takes the height range and triangle count from the
 * shared SurfaceState, orders the triangles, then traces and chains each level. ContourLevels
 * lists levels with the same helpers, so the two agree as long as both keep using them. Levels are
 * kept in single precision, which affects both where they fall and when the series ends.
 */
#include "terrain/contour_builder.h"

#include "model/dbf_layouts.h"
#include "model/layer_table.h"
#include "model/shape_types.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/contour_tracing.h"
#include "terrain/tin_builder.h"
#include "view/message_log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace terrain {

namespace {

float levelInterval(float interval) {
    // The sign is dropped and 0 becomes 1, so the levels can only rise: -5 is used as 5.
    const float step = std::fabs(interval);
    return step == 0.0f ? 1.0f : step;
}

// The first level, worked in extended precision from the double lowest height and the single base
// and interval, then stored as single.
float firstLevel(double minZ, float interval, float base) {
    // The floor puts the start at or below the lowest height: lowest 103, interval 10 and base 5
    // give floor(9.8) = 9 steps, so 95.
    const long double steps = std::floor((static_cast<long double>(minZ) - base) / interval);
    return static_cast<float>(static_cast<double>(steps * interval + base));
}

// The next level, false when adding the interval no longer raises the level.
bool nextLevel(float& level, float interval) {
    // Singles near 1000000 lie 0.0625 apart, so adding 0.01 gives the same number back; without
    // the test a loop over the levels could run forever.
    const float next = level + interval;
    if (!(next > level)) return false;
    level = next;
    return true;
}

// The text form of a single-precision number: at most seven significant digits.
std::string singleText(float value) {
    char digits[32];
    // 0.1 held as single is about 0.10000000149 as double; seven digits bring back 0.1.
    std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(value));
    return platform::GeneralNumberText(std::strtod(digits, nullptr));
}

// Logs why the triangles could not be ordered by height and returns the report line.
std::string contourFailure(long heightLayer) {
    const SurfaceStateRecord& s = SurfaceState;
    const std::string name =
        model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Name : std::string();
    // Rounded first, so 1000000.4 still passes; the negated test also counts a NaN height as out
    // of range.
    const bool outOfRange = !(std::nearbyint(s.SurfaceMinZ) >= -ContourHeightLimit &&
                              std::nearbyint(s.SurfaceMaxZ) <= ContourHeightLimit);
    const std::string cause = outOfRange ? "a height lies beyond the contour limit of -1000000 to 1000000"
                                         : "there is not enough memory to order the triangles";
    view::LogMessage(" *** Sorry : " + cause + " , Contour Surface(s) Analysis in Layer " + name +
                     " has been canceled *** ");
    return "No Countours have been Built : " + cause;
}

} // namespace

std::vector<float> ContourLevels(double minZ, double maxZ, float interval, float base) {
    const float step = levelInterval(interval);
    const float top = static_cast<float>(maxZ);
    std::vector<float> levels;
    // Heights 103 to 125 with interval 10 and base 0 give 100, 110 and 120.
    for (float level = firstLevel(minZ, step, base); level <= top;) {
        levels.push_back(level);
        if (!nextLevel(level, step)) break;
    }
    return levels;
}

void MakeContourShapeFile(const std::string& path) {
    MakeSurfaceShapeFile(path, "Make New Contour Shape File", model::ShapeTypeCode::PolyLineZ,
                         [](long slot, const std::string& p) { model::CreateContourDbf(slot, p); });
}

bool CheckContourStop(long heightLayer) {
    if (!SurfaceState.SurfaceStop) return false;
    const std::string name =
        model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Name : std::string();
    view::LogMessage(" *** Contour Surface(s) Analysis in Layer " + name + " has been terminated *** ");
    return true;
}

void BuildContours(long heightLayer, long criteria, long heightField, float interval, float base,
                   const std::string& path, int method, SurfaceForm& form) {
    SurfaceDriverSteps steps;
    steps.FunctionName = "Contour Surface(s) Analysis";
    const long features =
        model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Shape.FeatureCount : 0;
    steps.ProgressMax = 4.0 * static_cast<double>(features);
    steps.ReportText = " Countours have been Built Successfully to Layer ";
    steps.Work = [&](long slot) {
        SurfaceStateRecord& s = SurfaceState;
        const float step = levelInterval(interval);
        float level = firstLevel(s.SurfaceMinZ, step, base);
        const float top = static_cast<float>(s.SurfaceMaxZ);
        OrderTrianglesByLowCorner(level, top);
        // A stop is not a failure: it passes on, and CheckContourStop logs it below.
        if (s.SurfaceAbort != 0 && !s.SurfaceStop) {
            SurfaceState.SurfaceAbortText = contourFailure(heightLayer);
            return false;
        }
        if (s.SurfaceTriangleCount > 0) {
            form.setStatus("Building Contour(s)");
            // The next level counts only if it rose and is still not above top.
            for (bool more = level <= top; more; more = nextLevel(level, step) && level <= top) {
                form.setStatus("Building Contour(s) for Height " + singleText(level) + " Unit (s)");
                // A level whose segments could not be filed yields no lines; the next level goes on.
                TraceContourSegments(level, form);
                // Works on the level just traced, so it has to follow the trace of the same level.
                ChainContourLines(slot, static_cast<double>(level));
                platform::DoEvents();
                if (s.SurfaceStop) break;
                form.advance(0.5);
            }
        }
        CheckContourStop(heightLayer);
        return true;
    };
    try {
        SurfaceDriverFrame(heightLayer, criteria, heightField, path, method, form, steps);
    } catch (...) {
        // The contour lists are released on this way out too, before the exception goes on to the
        // caller.
        ReleaseContourLists();
        throw;
    }
    ReleaseContourLists();
}

} // namespace terrain
