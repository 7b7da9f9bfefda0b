/*
 * Copies chosen features of a source layer into a Z-type output, giving each vertex the height of
 * the triangulated surface beneath it. Make3DShapeFile comes first and creates the empty output;
 * Convert2DTo3D then hands SurfaceDriverFrame a work step that runs ConvertLayerTo3D on the output
 * slot. That loop reads the triangles, the scale and the stop flag from SurfaceState, so the
 * surface must already be built when it starts. A stop is noticed after a vertex has been written,
 * ends the loops and is logged by Check2DTo3DStop.
 */
#include "terrain/convert_3d.h"

#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/layer_table.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "terrain/tin_builder.h"
#include "terrain/triangle_grid.h"
#include "terrain/triangle_measures.h"
#include "terrain/triangulation.h"
#include "view/message_log.h"

namespace terrain {

namespace {

const char* const ConvertFunction = "Converting 2D to 3D Height Surface(s) Analysis";
const char* const ConvertedText = " Feature(s) have been converted to 3D Successfully in Layer ";

// Criteria 1 takes every feature, 2 the selected ones, 3 the unselected ones; any other value
// takes none.
bool featureTaken(long layer, long feature, long criteria) {
    if (criteria == 1) return true;
    const bool selected = model::IsFeatureSelected(layer, feature);
    return (criteria == 2 && selected) || (criteria == 3 && !selected);
}

long featureCount(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
}

} // namespace

// Type 3 becomes 13, 23 becomes 13 and 13 stays. Nothing is validated here: 31 would give 21, so
// CanConvertTo3D has to be asked first.
long ShapeType3D(long sourceType) {
    if (sourceType < 10) return sourceType + 10;
    if (sourceType > 20) return sourceType - 10;
    return sourceType;
}

bool CanConvertTo3D(long sourceType) {
    return model::IsFamilyShapeType(sourceType);
}

void Make3DShapeFile(long sourceLayer, const std::string& path) {
    // The slot test must come first, as the second test indexes the layer table.
    if (!model::IsLayerSlot(sourceLayer) ||
        !CanConvertTo3D(model::LayerTable[sourceLayer].Shape.WorkShapeType)) {
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    MakeSurfaceShapeFile(path, "Make New 3D Shape File",
                         ShapeType3D(model::LayerTable[sourceLayer].Shape.WorkShapeType),
                         [sourceLayer](long slot, const std::string& p) {
                             model::CreateDbfLikeLayer(sourceLayer, slot, p, 1);
                         });
}

bool Check2DTo3DStop(long sourceLayer) {
    if (!SurfaceState.SurfaceStop) return false;
    // An invalid slot still gets its notice, with an empty name.
    const std::string name =
        model::IsLayerSlot(sourceLayer) ? model::LayerTable[sourceLayer].Name : std::string();
    view::LogMessage(" *** Converting 2D to 3D Height Surface(s) Analysis in Layer " + name +
                     " has been terminated *** ");
    return true;
}

void ConvertLayerTo3D(long sourceLayer, long criteria, long outLayer, SurfaceForm& form) {
    SurfaceStateRecord& s = SurfaceState;
    // Returning here leaves the output without features and the busy mark untouched.
    if (s.SurfaceTriangleCount == 0 || !model::IsLayerSlot(sourceLayer) ||
        model::LayerTable[sourceLayer].LoadState == 0)
        return;
    model::SetLayerBusy(sourceLayer, true, ConvertFunction);
    form.setStatus(ConvertFunction);
    // The triangle under a vertex is looked up in a grid of the triangles; the plain scan over all
    // of them gives the same triangle (the first in list order).
    TriangleGrid grid;
    if (!SurfaceLiteralScans) grid.build();
    const double scale = s.SurfaceScale;
    const std::string outName = model::LayerTable[outLayer].Name;
    const long count = model::LayerTable[sourceLayer].Shape.FeatureCount;
    bool stopped = false;
    for (long r = 1; r <= count && !stopped; ++r) {
        if (!model::IsFeatureDeleted(sourceLayer, r) && featureTaken(sourceLayer, r, criteria)) {
            model::AddNewFeature(outLayer);
            // The new feature is the last one, so the count is its number. Features count from 1
            // and table rows from 0, hence k - 1 and r - 1.
            const long k = model::LayerTable[outLayer].Shape.FeatureCount;
            model::AppendBlankRecord(outLayer, k - 1);
            model::CopyRecordByNames(sourceLayer, r - 1, outLayer, k - 1, -1);
            form.setStatus(std::to_string(k) + ConvertedText + outName);
            // The source's parts are read by index: its feature array may grow while this yields.
            const long parts = static_cast<long>(
                model::LayerTable[sourceLayer].Shape.Features[static_cast<std::size_t>(r)].Parts.size());
            for (long p = 0; p < parts && !stopped; ++p) {
                model::AddPart(outLayer, k);
                for (long v = 0;; ++v) {
                    // Fetched again for every vertex: DoEvents below may let the feature array
                    // move, so this reference must not be used after the yield.
                    const model::ShpPart& part = model::LayerTable[sourceLayer]
                                                     .Shape.Features[static_cast<std::size_t>(r)]
                                                     .Parts[static_cast<std::size_t>(p)];
                    if (v >= part.NumPoints || v >= static_cast<long>(part.Points.size())) break;
                    const double X = part.Points[static_cast<std::size_t>(v)].X;
                    const double Y = part.Points[static_cast<std::size_t>(v)].Y;
                    // The surface lies in scaled coordinates, the output in the source's own. With
                    // scale 100, X = 2.5 is looked up at 250 but written as 2.5.
                    const double x = X * scale, y = Y * scale;
                    const long t = SurfaceLiteralScans ? FindTriangleAt(x, y) : grid.find(x, y);
                    const double z = t != 0 ? HeightOnTriangle(x, y, t) : 0.0;
                    model::AppendVertex(outLayer, k, p, X, Y, 0.0, z);
                    platform::DoEvents();
                    // The break leaves only the vertex loop; stopped ends the part and feature
                    // loops. The vertices written so far stay in the output.
                    if (s.SurfaceStop) {
                        stopped = true;
                        break;
                    }
                }
            }
        }
        // Skipped features advance too, since the progress maximum counts every source feature.
        if (!stopped) form.advance(1);
    }
    model::SetLayerBusy(sourceLayer, false, std::string());
}

void Convert2DTo3D(long heightLayer, long heightCriteria, long heightField, long sourceLayer,
                   long sourceCriteria, const std::string& path, int method, SurfaceForm& form) {
    SurfaceDriverSteps steps;
    steps.FunctionName = ConvertFunction;
    // 200 source features and 50 height features give a maximum of 400.
    steps.ProgressMax =
        static_cast<double>(featureCount(sourceLayer)) + 4.0 * static_cast<double>(featureCount(heightLayer));
    steps.ReportText = ConvertedText;
    // Captures by reference, so the step may only run while this call lasts. It returns true after
    // a stop as well.
    steps.Work = [&](long slot) {
        ConvertLayerTo3D(sourceLayer, sourceCriteria, slot, form);
        Check2DTo3DStop(sourceLayer);
        return true;
    };
    SurfaceDriverFrame(heightLayer, heightCriteria, heightField, path, method, form, steps);
    // An error inside the loop leaves the source's busy mark; the run is over either way.
    if (model::IsLayerSlot(sourceLayer) && model::LayerTable[sourceLayer].BusyFunction == ConvertFunction)
        model::SetLayerBusy(sourceLayer, false, std::string());
}

} // namespace terrain
