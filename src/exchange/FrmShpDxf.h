#pragma once
// "Convert Shape Layer to Autocad Dxf File": the layer, the criteria, the label choice and the output
// path, and the export run on the tool-window frame (Terminate and a close during the run stop the
// chosen layer; an idle close stops nothing).
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

namespace exchange {

class FrmShpDxf : public analysis::ToolWindowFrame {
public:
    explicit FrmShpDxf(QWidget* owner);

    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QCheckBox* IsLabeled = nullptr;
    QLineEdit* ToDxf = nullptr;

    void FrmcmbLyr_Click();
    void ToDxf_Change();
    // Browse, Convert, Terminate.
    void Cmd_Click(int index);
    // With "None": no Convert and no criteria; otherwise Convert once a path is typed.
    void ApplyEnablingRule() override;

private:
    void browse();
    void convert();
};

} // namespace exchange
