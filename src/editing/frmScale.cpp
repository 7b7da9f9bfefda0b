/*
 * Shows the current map scale in one number box and, on confirmation, zooms to the number typed.
 * ScaleFormOpen is true from Form_Load to Form_Unload and gates the command, which both the button
 * and the number box's callback reach.
 */
#include "editing/frmScale.h"

#include "editing/custom_scale.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/number_box_qt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editing {

frmScale::frmScale(QWidget* parent) : Form(parent) {
    setObjectName("frmScale");
    setWindowTitle("Custom Scale");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* row = new QHBoxLayout(Frame1);
    Xlbl = new QLabel("Scale", Frame1);
    Xlbl->setObjectName("Xlbl");
    ScaleText = new QLineEdit("0", Frame1);
    ScaleText->setObjectName("ScaleText");
    Cmd = new QPushButton("OK", Frame1);
    Cmd->setObjectName("Cmd");
    // Enter is the box's own: the button must not take it as the dialog's default.
    Cmd->setAutoDefault(false);
    row->addWidget(Xlbl);
    row->addWidget(ScaleText, 1);
    row->addWidget(Cmd);
    layout->addWidget(Frame1);
    auto* help = new QHBoxLayout;
    lbl0 = new QLabel("Help : ", this);
    lbl0->setObjectName("lbl(0)");
    lbl1 = new QLabel("To Undo Scale, Press Zoom Previous", this);
    lbl1->setObjectName("lbl(1)");
    help->addWidget(lbl0);
    help->addWidget(lbl1, 1);
    layout->addLayout(help);
    connect(Cmd, &QPushButton::clicked, this, [this] { Cmd_Click(); });
    boxes_ = new view::NumberBoxes(this, [this] { Cmd_Click(); });
    boxes_->watchBox(ScaleText);
}

// The box opens with the present MapScale selected and focused, so typing replaces it at once.
void frmScale::Form_Load() {
    ScaleFormOpen = true;
    view::setSelectedText(ScaleText, platform::GeneralNumberText(view::MapViewState.MapScale));
    ScaleText->setFocus();
}

void frmScale::Form_Unload() {
    ScaleFormOpen = false;
}

// The flag test drops a call that comes while the window is not loaded, since the button and the
// box share this handler and the first call through closes the dialog. The text is read and the
// zoom done before accept ends the dialog.
void frmScale::Cmd_Click() {
    if (!ScaleFormOpen) return;
    ZoomToCustomScale(platform::ParseLocaleNumberLenient(ScaleText->text().toStdString()));
    accept();
}

} // namespace editing
