#pragma once
// The Move window: moves the feature the Edit menu was opened on, to typed coordinates ("Move to
// X,Y", MoveMode 2) or by a typed distance ("Move Distance", MoveMode 1): one vertex, one part, the
// feature, or with "Apply Move Settings on this movement" the move-settings scope. The work is done
// by ExecuteMove (move_command.h); the window reads and rewrites its boxes and closes after a move.
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

namespace view {
class NumberBoxes;
}

namespace editing {

class frmMove : public platform::Form<QWidget> {
    Q_OBJECT
public:
    explicit frmMove(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;
    // The caption from MoveMode and MoveTarget (after a layer was renamed).
    void RefMove();
    void Cmd1_Click();
    void Cmd2_Click();
    void Cmd3_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Xlbl = nullptr;
    QLineEdit* Xtxt = nullptr;
    QLabel* Ylbl = nullptr;
    QLineEdit* Ytxt = nullptr;
    QLabel* Mlbl = nullptr;
    QLineEdit* Mtxt = nullptr;
    QLabel* Zlbl = nullptr;
    QLineEdit* Ztxt = nullptr;
    QCheckBox* ApplymoveSettings = nullptr;
    QPushButton* Cmd1 = nullptr;
    QPushButton* Cmd2 = nullptr;
    QPushButton* Cmd3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

private:
    view::NumberBoxes* boxes_ = nullptr;
};

} // namespace editing
