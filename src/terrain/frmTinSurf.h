#pragma once
// "Build Tin Surface(s)": the height layer, the source of its heights, the features taken, the
// triangulation method and the output shapefile; Build makes the empty TIN files and runs the TIN
// builder, Terminate stops the run. Stands on the surface windows' frame (open flag, close during a
// run, UnloadTimer); the builder's stop is SurfaceStop, set only while this window's own run is on.
#include "terrain/surface_window_qt.h"

class QComboBox;
class QLineEdit;

namespace terrain {

class frmTinSurf : public SurfaceToolWindow {
public:
    explicit frmTinSurf(QWidget* owner);

    QComboBox* HcmbLyr = nullptr;
    QComboBox* HcmdCrt = nullptr;
    QLineEdit* ToShpLyr = nullptr;

    void HcmbLyr_Click();
    void ToShpLyr_Change();
    // Browse, Build, Terminate.
    void Cmd_Click(int index);
    // Build needs a height layer, a height source and an output name.
    void ApplyEnablingRule() override;

private:
    void build();
};

} // namespace terrain
