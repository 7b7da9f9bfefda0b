#pragma once
// "Convert 2D to 3D Surface(s) Analysis": the height layer with the source and features of its
// heights, the 2D layer and its features, the triangulation method and the output shapefile;
// Convert makes the empty Z-type files and drapes the 2D layer over the height layer's surface,
// Terminate stops the run.
#include "terrain/surface_window_qt.h"

class QComboBox;
class QLineEdit;

namespace terrain {

class frm2Dto3D : public SurfaceToolWindow {
public:
    explicit frm2Dto3D(QWidget* owner);

    QComboBox* HcmbLyr = nullptr;
    QComboBox* HcmdCrt = nullptr;
    QComboBox* F2DcmbLyr = nullptr;
    QComboBox* f2DcmdCrt = nullptr;
    QLineEdit* ToShpLyr = nullptr;

    void HcmbLyr_Click();
    void F2DcmbLyr_Click();
    void ToShpLyr_Change();
    // Browse, Convert, Terminate.
    void Cmd_Click(int index);
    // Convert needs both layers (in any order), a height source and an output name.
    void ApplyEnablingRule() override;

private:
    void convert();
};

} // namespace terrain
