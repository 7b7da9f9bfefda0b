/*
 * Measures a height surface against a plane and builds the report text step by step. The loading,
 * preparing and TIN steps work through the shared SurfaceState, where a SurfaceAbort other than 0
 * skips the steps that remain. The triangles are then measured in turn and summed. The closing
 * steps run after success, abort and exception alike, so the shared lists are released each time.
 */
#include "terrain/area_volume.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/surface_points.h"
#include "terrain/triangle_measures.h"
#include "terrain/triangulation.h"
#include "view/message_log.h"

namespace terrain {

// In an English locale 1234.5 becomes 1,234.500; the labels passed in carry trailing blanks of
// their own.
std::string AreaVolumeReportLine(const std::string& label, double value) {
    return label + "\t=\t" + platform::FormatNumber(value, "###,###,###,##0.000") + "\r\n";
}

bool CheckAreaVolumeStop(long layer) {
    if (!SurfaceState.SurfaceStop) return false;
    const std::string name = model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
    view::LogMessage(" *** Calculating Area and Volume Surface(s) in Layer " + name +
                     " has been terminated *** ");
    return true;
}

void CalcSurfaceAreaVolume(long layer, long criteria, long heightField, float plane, std::string& report,
                           int side, int method, SurfaceForm& form,
                           const std::function<void(const std::string&)>& showReport) {
    SurfaceStateRecord& s = SurfaceState;
    long reported = 0;
    auto setReport = [&](const std::string& text) {
        report = text;
        if (showReport) showReport(report);
    };
    try {
        setReport(std::string());
        s.SurfaceAbort = 0;
        s.SurfaceAbortText.clear();
        s.SurfaceBusy = true;
        const long features = model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
        form.setProgress(0, 0, 4.0 * static_cast<double>(features));
        form.setStatus("Calculating Area and Volume Surface(s)");
        form.setProgressVisible(true);

        LoadSurfacePoints(layer, method, heightField, static_cast<int>(criteria), form);
        if (s.SurfaceAbort == 0) PrepareSurfacePoints(layer, method, form);
        if (s.SurfaceAbort == 0) BuildTinByMethod(layer, method, form);
        if (s.SurfaceAbort == 0) {
            // Written before the loop, so a listener has the heights while the triangles are still
            // being summed.
            setReport(AreaVolumeReportLine("Min Height   ", s.SurfaceMinZ));
            setReport(report + AreaVolumeReportLine("Max Height   ", s.SurfaceMaxZ));
            double area2D = 0, area3D = 0, volume = 0;
            for (long i = 1; i <= s.SurfaceTriangleCount; ++i) {
                TrianglePartMeasures(i, plane, side);
                area2D += s.TriangleMeasures.Area2D;
                area3D += s.TriangleMeasures.Area3D;
                volume += s.TriangleMeasures.Volume;
                // Lets a stop click be handled between triangles; on a stop the sums so far are
                // still reported below.
                platform::DoEvents();
                if (s.SurfaceStop) break;
                form.advance(0.2);
            }
            setReport(report + AreaVolumeReportLine("2D Area    ", area2D));
            setReport(report + AreaVolumeReportLine("3D Surface ", area3D));
            setReport(report + AreaVolumeReportLine("Volume     ", volume));
            // The answer is not needed here, only the log line: the sums have been written
            // already.
            CheckAreaVolumeStop(layer);
            reported = s.SurfaceTriangleCount;
        }
    } catch (...) {
        // The closing steps below show the count 0; report lines already written stay.
        reported = 0;
    }
    // Looked up again, because events ran during the measure and the layer may have gone.
    const std::string name = model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
    // An abort text takes the place of the count line.
    form.setStatus(s.SurfaceAbortText.empty()
                       ? std::to_string(reported) +
                             " Area and Volume Surface(s) have been Calculated Successfully in Layer " + name
                       : s.SurfaceAbortText);
    ReleaseSurfaceLists();
    form.LstSort.clear();
    form.setProgressVisible(false);
    if (model::IsLayerSlot(layer)) model::SetLayerBusy(layer, false, std::string());
    // Cleared last, when the shared lists are already released.
    s.SurfaceBusy = false;
}

} // namespace terrain
