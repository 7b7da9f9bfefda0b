#pragma once
// "Snap Vertexes To": the snap engine (SnapLayerVertexes) on the tool-window frame. The snapped
// layer and the target layer (whose selected features the vertices snap onto) may be any layers,
// the same one included; the criteria, the vertex choice, the relation and the tolerance complete
// the choice. Terminate and a close during the run stop the snapped layer and the target layer.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

namespace editing {

class frmSnap : public analysis::ToolWindowFrame {
public:
    explicit frmSnap(QWidget* owner);

    QGroupBox* frmLayerFrame = nullptr;
    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QComboBox* cmdVert = nullptr;
    QGroupBox* toLayerFrame = nullptr;
    QComboBox* tocmbLyr = nullptr;
    QComboBox* cmdRel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Snap: the engine over the two chosen layers.
    void Cmd1_Click();
    // Terminate: the frame's question and stop requests; "Snap" is usable again at once, while the
    // engine finishes the source feature it is on.
    void Cmd2_Click();
};

} // namespace editing
