#pragma once
// "Custom Scale": the user types the denominator N of a map scale 1 : N; OK (or Enter in the box)
// zooms the map to it about the current centre and closes the window. Shown modally.
#include "platform/controls/widget_classes.h"

#include <QDialog>

namespace view {
class NumberBoxes;
}

namespace editing {

class frmScale : public QDialog {
    Q_OBJECT
public:
    explicit frmScale(QWidget* parent = nullptr);

    void Form_Load();
    void Form_Unload();
    void Cmd_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Xlbl = nullptr;
    QLineEdit* ScaleText = nullptr;
    QPushButton* Cmd = nullptr;
    QLabel* lbl0 = nullptr;
    QLabel* lbl1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    view::NumberBoxes* boxes_ = nullptr;
};

} // namespace editing
