#pragma once
// "Combine Parts Into One Part": the layer-wide combine (CombineLayerParts) on the tool-window frame,
// with one layer combo of polyline and polygon layers, the criteria and the tolerance. Terminate and
// a close during the run stop the chosen layer.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

namespace editing {

class frmCombine : public analysis::ToolWindowFrame {
public:
    explicit frmCombine(QWidget* owner);

    QGroupBox* frmLayerFrame = nullptr;
    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Combine: the engine over the chosen layer, then every open attribute table refreshed.
    void Cmd1_Click();
};

} // namespace editing
