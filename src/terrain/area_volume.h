#pragma once
// Area and volume of a surface against a horizontal plane: the surface of a height layer is built in
// memory as for a TIN layer, and a five-line report gives the lowest and highest height and the
// sums over the triangles of the 2D area, the 3D surface area and the volume of the part above
// (side 1) or below (side -1) the plane. Nothing is written to disk.
//
// Areas are in the layer's coordinate unit squared (square degrees for a geographic layer), the
// volume in that times the height unit. Each report line is the label, TAB "=" TAB, the value under
// "###,###,###,##0.000" in the user's locale, and CR LF.
#include "terrain/surface_state.h"

#include <functional>
#include <string>

namespace terrain {

// One report line.
std::string AreaVolumeReportLine(const std::string& label, double value);
// Runs the measure on layer. report receives the report text (emptied first); showReport, when
// given, is told the text after every change. The outcome line goes to form.
void CalcSurfaceAreaVolume(long layer, long criteria, long heightField, float plane, std::string& report,
                           int side, int method, SurfaceForm& form,
                           const std::function<void(const std::string&)>& showReport = {});
// Logs the stop notice naming the layer and answers true when SurfaceStop is set.
bool CheckAreaVolumeStop(long layer);

} // namespace terrain
