#pragma once
// "Convert Shape Layer to Google KML File": the layer (image layers are not listed), the criteria
// and the output path, and the export run on the tool-window frame. The export never marks its
// layer busy, so Terminate asks whenever the window's own export runs and stops the chosen layer;
// a close during the run does the same and hides the window until the export has returned.
#include "analysis/tool_window_frame_qt.h"

class QComboBox;
class QLineEdit;

namespace exchange {

class FrmShpKml : public analysis::ToolWindowFrame {
public:
    explicit FrmShpKml(QWidget* owner);

    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QLineEdit* ToKML = nullptr;

    void FrmcmbLyr_Click();
    void ToKML_Change();
    // Browse, Convert, Terminate.
    void Cmd_Click(int index);
    // With "None": no Convert and no criteria; otherwise Convert once a path is typed.
    void ApplyEnablingRule() override;

private:
    void browse();
    void convert();
    void terminate();
};

// The Terminate question of the KML and web-map windows about layer: "  Would you like to
// Terminate ..." titled layer name + " : " + titleWord + " Message Box "; Yes sets the layer's stop
// request and yields once.
void AskToTerminateLayer(long layer, const std::string& titleWord);

} // namespace exchange
