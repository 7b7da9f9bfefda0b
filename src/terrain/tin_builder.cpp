/*
 * Creates empty surface shapefiles and fills them with the triangles of a surface built from a
 * height layer. The two halves meet only through the path: the files are made, closed and their
 * slot released first, and the driver frame later opens them in a temporary slot of its own.
 * Between the stages data travels in SurfaceState, whose lists the load, prepare and build stages
 * fill, the work callback reads and the frame releases at the end. Exceptions inside the guarded
 * steps are swallowed, so results are read from ShpIOError and DbfError or from the status text of
 * the form.
 */
#include "terrain/tin_builder.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/surface_points.h"
#include "terrain/triangle_measures.h"
#include "terrain/triangulation.h"
#include "view/message_log.h"

#include <stdexcept>
#include <string>

namespace terrain {

namespace {

constexpr long PolygonZ = model::ShapeTypeCode::PolygonZ;

// Shape files are closed before each call, because clearing the record gives up the slot.
void releaseSlot(long slot) {
    model::SetLayerBusy(slot, false, std::string());
    model::ClearLayerRecord(slot);
}

// A number that is no layer slot counts as 0 features and never indexes LayerTable.
long featureCount(long layer) {
    return model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
}

} // namespace

void MakeSurfaceShapeFile(const std::string& path, const std::string& busyName, long shapeType,
                          const std::function<void(long slot, const std::string& path)>& makeTable) {
    const long slot = model::GetFreeTempLayer();
    // Replacing the files of an open layer (the height layer too) would pull them from under it.
    if (!model::IsTempLayerSlot(slot) || model::IsLoadedLayerFile(path)) {
        // Both codes are set although no file was touched, so a caller that tests either one sees
        // the refusal.
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    model::SetLayerBusy(slot, true, busyName);
    try {
        model::CreateShapeFile(slot, path, shapeType);
        if (model::ShpIOError != 0) {
            model::CloseShapeFiles(slot);
            // Set again after the close, so the failure still shows whatever the close leaves in
            // the code.
            model::ShpIOError = 1;
            releaseSlot(slot);
            return;
        }
        makeTable(slot, path);
        model::CloseDbf(slot);
        model::CloseShapeFiles(slot);
    } catch (...) {
        model::CloseDbf(slot);
        // Each code is set after its own close, for the same reason as above; an exception marks
        // both files as failed, whichever one caused it.
        model::DbfError = 1;
        model::CloseShapeFiles(slot);
        model::ShpIOError = 1;
    }
    releaseSlot(slot);
}

void MakeTinShapeFile(const std::string& path) {
    MakeSurfaceShapeFile(path, "Make New Tin Shape File", PolygonZ,
                         [](long slot, const std::string& p) { model::CreateTinDbf(slot, p); });
}

// Field 1 receives k, the feature count after the append, not t. The two agree as long as the
// layer starts empty and triangles are written from 1 upward. Features count from 1 and table rows
// from 0, hence k - 1 for the blank record and its commit.
void WriteTinTriangle(long outLayer, long t) {
    model::AddNewFeature(outLayer);
    const long k = model::LayerTable[outLayer].Shape.FeatureCount;
    model::AddPart(outLayer, k);
    model::AppendBlankRecord(outLayer, k - 1);
    model::SetFieldValue(outLayer, 1, std::to_string(k));
    // The call also overwrites MeanZ in SurfaceState.TriangleMeasures.
    model::SetFieldValue(outLayer, 2, platform::GeneralNumberText(TriangleMeanZ(t)));
    model::CommitDbfRecord(outLayer, k - 1);
    const SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)];
    // Points are kept in scaled X and Y while Z is unscaled, so only X and Y are divided: at a
    // scale of 100 an X of 2500 is written as 25.
    const double scale = SurfaceState.SurfaceScale;
    // The first corner comes again at the end to close the ring, giving four vertices per
    // triangle.
    for (const std::int32_t corner : {tri.A, tri.B, tri.C, tri.A}) {
        const SurfacePoint& p = SurfaceState.SurfacePoints[static_cast<std::size_t>(corner)];
        model::AppendVertex(outLayer, k, 0, p.X / scale, p.Y / scale, 0.0, static_cast<double>(p.Z));
    }
}

bool CheckTinStop(long heightLayer) {
    // The flag is only read here and stays set, so later tests in the same run still see the stop.
    if (!SurfaceState.SurfaceStop) return false;
    const std::string name =
        model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Name : std::string();
    view::LogMessage(" *** Building Tin Surface(s) in Layer " + name + " has been terminated *** ");
    return true;
}

void SurfaceDriverFrame(long heightLayer, long criteria, long heightField, const std::string& path,
                        int method, SurfaceForm& form, const SurfaceDriverSteps& steps) {
    SurfaceStateRecord& s = SurfaceState;
    // Both are cleared before a stage runs, since the stage tests and the final status text below
    // depend on them.
    s.SurfaceAbort = 0;
    s.SurfaceAbortText.clear();
    long reported = 0;
    s.SurfaceBusy = true;
    const long slot = model::GetFreeTempLayer();
    // Kept outside the try because the release after it must know whether there is a slot to close
    // and clear.
    const bool haveSlot = model::IsTempLayerSlot(slot);
    try {
        // Thrown rather than returned so that control reaches the shared release below; the catch
        // drops the message.
        if (!haveSlot) throw std::runtime_error("no free temporary layer");
        model::SetLayerBusy(slot, true, steps.FunctionName);
        model::OpenLayerFile(slot, path);
        if (model::LayerLoadResult != 0) throw std::runtime_error("the new files cannot be opened");

        form.setProgress(0, 0, steps.ProgressMax);
        form.setStatus(steps.FunctionName);
        form.setProgressVisible(true);

        LoadSurfacePoints(heightLayer, method, heightField, static_cast<int>(criteria), form);
        // A stage runs only while SurfaceAbort is still 0, so a failed load skips both preparing
        // and building.
        if (s.SurfaceAbort == 0) PrepareSurfacePoints(heightLayer, method, form);
        if (s.SurfaceAbort == 0) BuildTinByMethod(heightLayer, method, form);

        // A run stopped by the user keeps what was made before the stop: what the work wrote, or an
        // empty layer when the stop emptied the lists; either way the work logs its notice.
        if (s.SurfaceAbort == 0 || s.SurfaceStop) {
            // Lists left by an aborted stage may be half filled, so they are released before the
            // work reads them.
            if (s.SurfaceAbort != 0) ReleaseSurfaceLists();
            if (steps.Work(slot)) {
                // Needs all vertices in place, so it follows the work and precedes the save.
                model::RecalcLayerExtent(slot);
                model::SaveShapeLayer(slot, path);
                // Taken before the table is saved, so the result for the shapes cannot be changed
                // by that step.
                const bool shapesSaved = model::ShpIOError == 0;
                model::SaveDbf(slot);
                // A save that failed is not reported as made.
                if (shapesSaved && model::DbfError == 0)
                    reported = model::LayerTable[slot].Shape.FeatureCount;
            }
        }
    } catch (...) {
        // The report below names what was saved before the failure.
    }
    // Copied now because releaseSlot clears the record that holds the name.
    const std::string name = haveSlot ? model::LayerTable[slot].Name : std::string();
    // An abort text replaces the report. Otherwise 12 saved triangles give "12 Tin Surface(s) have
    // been Built Successfully in Layer " followed by the name.
    form.setStatus(s.SurfaceAbortText.empty() ? std::to_string(reported) + steps.ReportText + name
                                              : s.SurfaceAbortText);
    if (haveSlot) {
        model::CloseShapeFiles(slot);
        model::CloseDbf(slot);
    }
    ReleaseSurfaceLists();
    form.LstSort.clear();
    form.setProgressVisible(false);
    if (model::IsLayerSlot(heightLayer)) model::SetLayerBusy(heightLayer, false, std::string());
    if (haveSlot) releaseSlot(slot);
    // Cleared last, so the busy flag covers the release of the lists and the slot too.
    s.SurfaceBusy = false;
}

void BuildTinSurfaceLayer(long heightLayer, long criteria, long heightField, const std::string& path,
                          int method, SurfaceForm& form) {
    SurfaceDriverSteps steps;
    steps.FunctionName = "Building Tin Surface(s) Analysis";
    // The budget is 4 units per height feature: 1000 features give 4000. Writing spends 0.2 per
    // triangle, so 2000 triangles use 400 of it.
    steps.ProgressMax = 4.0 * static_cast<double>(featureCount(heightLayer));
    steps.ReportText = " Tin Surface(s) have been Built Successfully in Layer ";
    steps.Work = [heightLayer, &form](long slot) {
        const long n = SurfaceState.SurfaceTriangleCount;
        for (long t = 1; t <= n; ++t) {
            WriteTinTriangle(slot, t);
            platform::DoEvents();
            // Tested after a whole triangle is written, so a stop during the fifth leaves five
            // complete features.
            if (SurfaceState.SurfaceStop) break;
            form.advance(0.2);
        }
        // Called for its log notice alone; the answer is not used, and returning true lets a
        // stopped run save what it wrote.
        CheckTinStop(heightLayer);
        return true;
    };
    SurfaceDriverFrame(heightLayer, criteria, heightField, path, method, form, steps);
}

} // namespace terrain
