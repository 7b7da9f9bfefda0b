#pragma once
// "Calculate Area and Volume of Surface(s)": the height layer, the source of its heights, the
// features taken, the triangulation method, the height of a horizontal plane and the side measured;
// Calculate writes the five-line report into ToOutTxt, Terminate stops the run.
#include "platform/controls/widget_classes.h"
#include "terrain/surface_window_qt.h"

#include <array>

namespace terrain {

class frmAreaVol : public SurfaceToolWindow {
public:
    explicit frmAreaVol(QWidget* owner);

    QComboBox* HcmbLyr = nullptr;
    QComboBox* HcmdCrt = nullptr;
    std::array<QRadioButton*, 2> UpDwn{}; // (0) above, (1) below the plane
    QLineEdit* HghtPlan = nullptr;
    QPlainTextEdit* ToOutTxt = nullptr;

    void HcmbLyr_Click();
    // Calculate, Terminate (1 and 2).
    void Cmd_Click(int index);
    // Calculate needs a height layer and a height source.
    void ApplyEnablingRule() override;

private:
    void calculate();
};

} // namespace terrain
