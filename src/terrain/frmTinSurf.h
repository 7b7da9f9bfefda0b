#pragma once
// "Build Tin Surface(s)": the height layer, the source of its heights, the features taken, the
// triangulation method and the output shapefile; Build makes the empty TIN files and runs the TIN
// builder, Terminate stops the run. Stands on the tool-window frame (open flag, close during a run,
// UnloadTimer); the builder's stop is SurfaceStop, set only while this window's own run is on.
#include "analysis/tool_window_frame_qt.h"
#include "terrain/surface_state.h"

#include <array>

class QCloseEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace terrain {

class frmTinSurf : public analysis::ToolWindowFrame {
public:
    explicit frmTinSurf(QWidget* owner);

    QComboBox* HcmbLyr = nullptr;
    QComboBox* HeightField = nullptr;
    QComboBox* HcmdCrt = nullptr;
    QGroupBox* SurfOptionFrame = nullptr;
    std::array<QRadioButton*, 3> SurfOption{}; // 1..2
    QLineEdit* ToShpLyr = nullptr;
    QFrame* frmLayerFrame = nullptr;
    QFrame* toLayerFrame = nullptr;

    void HcmbLyr_Click();
    void HeightField_Click();
    void ToShpLyr_Change();
    void SurfOption_Click(int index);
    // Browse, Build, Terminate.
    void Cmd_Click(int index);
    // Build needs a height layer, a height source and an output name.
    void ApplyEnablingRule() override;

    // The SurfaceMethod of the chosen option (1 Delaunay, 2 matrix).
    int chosenMethod() const { return method_; }
    // What the builder drives: the progress panel and the sorter.
    SurfaceForm& surfaceForm() { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void browse();
    void build();
    void terminate();

    int method_ = 1;
    SurfaceForm form_;
};

} // namespace terrain
