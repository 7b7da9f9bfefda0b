#pragma once
// "Custom Scale": the user types the denominator N of a map scale 1 : N; OK (or Enter in the box)
// zooms the map to it about the current centre and closes the window. Shown modally.
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

namespace view {
class NumberBoxes;
}

namespace editing {

class frmScale : public platform::Form<QDialog> {
    Q_OBJECT
public:
    explicit frmScale(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;
    void Cmd_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Xlbl = nullptr;
    QLineEdit* ScaleText = nullptr;
    QPushButton* Cmd = nullptr;
    QLabel* lbl0 = nullptr;
    QLabel* lbl1 = nullptr;

private:
    view::NumberBoxes* boxes_ = nullptr;
};

} // namespace editing
