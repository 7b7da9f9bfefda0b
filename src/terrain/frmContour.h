#pragma once
// "Contour Surface(s) Analysis": the height layer, the source of its heights, the features taken,
// the triangulation method, the contour interval and base and the output shapefile; Build makes the
// empty contour files and runs the contour builder, Terminate stops the run.
#include "terrain/surface_window_qt.h"

class QComboBox;
class QLineEdit;

namespace terrain {

class frmContour : public SurfaceToolWindow {
public:
    explicit frmContour(QWidget* owner);

    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QLineEdit* ContInterval = nullptr;
    QLineEdit* BaseContour = nullptr;
    QLineEdit* ToShpLyr = nullptr;

    void FrmcmbLyr_Click();
    void ToShpLyr_Change();
    void ContInterval_Change();
    // Browse, Build, Terminate.
    void Cmd_Click(int index);
    // Build needs a height layer, a height source, an output name and an interval that is not 0.
    void ApplyEnablingRule() override;

private:
    void build();
};

} // namespace terrain
