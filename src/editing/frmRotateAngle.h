#pragma once
// "Rotate-Scale Feature": rotates or scales the feature the Edit menu was opened on (RotateTarget)
// by a typed angle and percentages about the stored pivot; with "Apply Move Settings on Rotate-Scale
// movement" the move-settings scope widens the edit. Pivot, angle and factors live in
// RotateScaleState, shared with the canvas's Rotate-Scale command, which shows its values here
// through the public setters while the window is open.
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace view {
class NumberBoxes;
}

namespace editing {

class frmRotateAngle : public platform::Form<QWidget> {
    Q_OBJECT
public:
    explicit frmRotateAngle(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;
    // The caption from RotateTarget (after a layer was renamed).
    void RefRotateAngle();
    void cmd1_Click(); // Rotate
    void cmd2_Click(); // Scale
    void cmd3_Click(); // Set Pivot Point
    void Cmd4_Click(); // Move Settings
    void Cmd5_Click(); // Cancel

    // What the canvas shows here: the angle in degrees, the factors as percentages and the pivot.
    void SetAngleText(double degrees);
    void SetScaleTexts(double sX, double sY);
    void SetPivotTexts(double x, double y);

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Albl = nullptr;
    QLineEdit* AngleText = nullptr;
    QLabel* AngleNote = nullptr;
    QLabel* Xlbl = nullptr;
    QLineEdit* XPivotText = nullptr;
    QLabel* Ylbl = nullptr;
    QLineEdit* YPivotText = nullptr;
    QLabel* Xslbl = nullptr;
    QLineEdit* XScaleText = nullptr;
    QLabel* Xcent = nullptr;
    QLabel* Yslbl = nullptr;
    QLineEdit* YScaleText = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* ApplymoveSettings = nullptr;
    QPushButton* cmd1 = nullptr;
    QPushButton* cmd2 = nullptr;
    QPushButton* cmd3 = nullptr;
    QPushButton* Cmd4 = nullptr;
    QPushButton* Cmd5 = nullptr;
    std::array<QLabel*, 2> lbl{};

private:
    view::NumberBoxes* boxes_ = nullptr;
};

} // namespace editing
