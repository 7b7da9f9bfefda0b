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

#include <string>

namespace terrain {

namespace {

constexpr long PolygonZ = model::ShapeTypeCode::PolygonZ;

void releaseSlot(long slot) {
    model::SetLayerBusy(slot, false, std::string());
    model::ClearLayerRecord(slot);
}

} // namespace

void MakeTinShapeFile(const std::string& path) {
    const long slot = model::GetFreeTempLayer();
    // Replacing the files of an open layer (the height layer too) would pull them from under it.
    if (!model::IsTempLayerSlot(slot) || model::IsLoadedLayerFile(path)) {
        model::ShpIOError = 1;
        model::DbfError = 1;
        return;
    }
    model::SetLayerBusy(slot, true, "Make New Tin Shape File");
    try {
        model::CreateShapeFile(slot, path, PolygonZ);
        if (model::ShpIOError != 0) {
            model::CloseShapeFiles(slot);
            model::ShpIOError = 1;
            releaseSlot(slot);
            return;
        }
        model::CreateTinDbf(slot, path);
        model::CloseDbf(slot);
        model::CloseShapeFiles(slot);
    } catch (...) {
        model::CloseDbf(slot);
        model::DbfError = 1;
        model::CloseShapeFiles(slot);
        model::ShpIOError = 1;
    }
    releaseSlot(slot);
}

void WriteTinTriangle(long outLayer, long t) {
    model::AddNewFeature(outLayer);
    const long k = model::LayerTable[outLayer].Shape.FeatureCount;
    model::AddPart(outLayer, k);
    model::AppendBlankRecord(outLayer, k - 1);
    model::SetFieldValue(outLayer, 1, std::to_string(k));
    model::SetFieldValue(outLayer, 2, platform::GeneralNumberText(TriangleMeanZ(t)));
    model::CommitDbfRecord(outLayer, k - 1);
    const SurfaceTriangle& tri = SurfaceState.SurfaceTriangles[static_cast<std::size_t>(t)];
    const double scale = SurfaceState.SurfaceScale;
    for (const std::int32_t corner : {tri.A, tri.B, tri.C, tri.A}) {
        const SurfacePoint& p = SurfaceState.SurfacePoints[static_cast<std::size_t>(corner)];
        model::AppendVertex(outLayer, k, 0, p.X / scale, p.Y / scale, 0.0, static_cast<double>(p.Z));
    }
}

bool CheckTinStop(long heightLayer) {
    if (!SurfaceState.SurfaceStop) return false;
    const std::string name =
        model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Name : std::string();
    view::LogMessage(" *** Building Tin Surface(s) in Layer " + name + " has been terminated *** ");
    return true;
}

void BuildTinSurfaceLayer(long heightLayer, long criteria, long heightField, const std::string& path,
                          int method, SurfaceForm& form) {
    SurfaceStateRecord& s = SurfaceState;
    s.SurfaceAbort = 0;
    long reported = 0;
    s.SurfaceBusy = true;
    const long slot = model::GetFreeTempLayer();
    const bool haveSlot = model::IsTempLayerSlot(slot);
    try {
        if (!haveSlot) throw std::runtime_error("no free temporary layer");
        model::SetLayerBusy(slot, true, "Building Tin Surface(s) Analysis");
        model::OpenLayerFile(slot, path);
        if (model::LayerLoadResult != 0) throw std::runtime_error("the new TIN files cannot be opened");

        const long features =
            model::IsLayerSlot(heightLayer) ? model::LayerTable[heightLayer].Shape.FeatureCount : 0;
        form.setProgress(0, 0, 4.0 * static_cast<double>(features));
        form.setStatus("Building Tin Surface(s) Analysis");
        form.setProgressVisible(true);

        LoadSurfacePoints(heightLayer, method, heightField, static_cast<int>(criteria), form);
        if (s.SurfaceAbort == 0) PrepareSurfacePoints(heightLayer, method, form);
        if (s.SurfaceAbort == 0) BuildTinByMethod(heightLayer, method, form);

        // A run stopped by the user keeps what was made before the stop: the triangles written so
        // far, or an empty layer when the stop emptied the lists; either way the notice is logged.
        if (s.SurfaceAbort == 0 || s.SurfaceStop) {
            const long n = s.SurfaceAbort == 0 ? s.SurfaceTriangleCount : 0;
            for (long t = 1; t <= n; ++t) {
                WriteTinTriangle(slot, t);
                platform::DoEvents();
                if (s.SurfaceStop) break;
                form.advance(0.2);
            }
            CheckTinStop(heightLayer);
            model::RecalcLayerExtent(slot);
            model::SaveShapeLayer(slot, path);
            const bool shapesSaved = model::ShpIOError == 0;
            model::SaveDbf(slot);
            // A save that failed is not reported as built.
            if (shapesSaved && model::DbfError == 0) reported = model::LayerTable[slot].Shape.FeatureCount;
        }
    } catch (...) {
        // The report below names what was saved before the failure.
    }
    const std::string name = haveSlot ? model::LayerTable[slot].Name : std::string();
    form.setStatus(std::to_string(reported) + " Tin Surface(s) have been Built Successfully in Layer " +
                   name);
    if (haveSlot) {
        model::CloseShapeFiles(slot);
        model::CloseDbf(slot);
    }
    ReleaseSurfaceLists();
    form.LstSort.clear();
    form.setProgressVisible(false);
    if (model::IsLayerSlot(heightLayer)) model::SetLayerBusy(heightLayer, false, std::string());
    if (haveSlot) releaseSlot(slot);
    s.SurfaceBusy = false;
}

} // namespace terrain
