#pragma once
// "Building Shortest Path NetWork": a polyline layer and an optional tolerance; Build writes the
// layer's network files (network_files.h) while the bar and txtFunc follow it, Terminate stops it.
// Stands on the tool-window frame. Build refuses while the shortest-path window is open, since that
// window holds a loaded network.
#include "analysis/tool_window_frame_qt.h"

class QComboBox;

namespace terrain {

class FrmBuildNet : public analysis::ToolWindowFrame {
public:
    explicit FrmBuildNet(QWidget* owner);

    QComboBox* FrmcmbLyr = nullptr;

    // Build, Terminate.
    void Cmd_Click(int index);

private:
    void build();
    void terminate();
};

} // namespace terrain
